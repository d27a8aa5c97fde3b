/*
 * Sets up the plugin host and the demolition event, and supplies the median and the floor's file
 * rewrite used in timing.
 */
#include "bench_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace bwkbench {

BenchHost::BenchHost() : rooted_(scratch_.path(), sink_, sink_, /*trace=*/false) {
    if (!rooted_.loadPlugin()) throw std::runtime_error("the plugin did not load");
    run("bwk_enable 1");
}

OrangeDemolition::OrangeDemolition(BenchHost& bench) : host_(bench.host()) {
    bench.run("sim_match online");
    hostsim::GameWorld::fillStatTicker(message_, "Demolish", 1);
    match_ = host_.world().onlineMatch();
}

// Reorders the caller's values. An even count gives the upper middle one: 1, 2, 3, 4 yields 3.
double median(std::vector<double>& values) {
    if (values.empty()) return 0;
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void posixRewrite(const char* path, std::string_view content) {
    int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    ssize_t written = write(fd, content.data(), content.size());
    benchmark::DoNotOptimize(written);
    // Drops what is left of a longer old text: writing 45 over 123 leaves 453, cut to 45.
    int cut = ftruncate(fd, static_cast<off_t>(content.size()));
    benchmark::DoNotOptimize(cut);
    close(fd);
}

}  // namespace bwkbench
