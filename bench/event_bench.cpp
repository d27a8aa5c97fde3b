// One counted stat event: the host runs the stat-ticker hook with a real
// parameter block, the plugin counts a demolition for orange, rewrites the
// counter's file and the points file and rebuilds the overlay lines.
// Floor: the same two files rewritten with plain POSIX calls.
#include <charconv>
#include <stdexcept>

#include "bench_host.h"

namespace bwkbench {
namespace {

void statEvent(benchmark::State& state) {
    BenchHost bench;
    OrangeDemolition event(bench);

    const std::string counterFile =
        bench.streamFile(bwktest::statFile("orangeDemolitions")).string();
    const std::string pointsFile = bench.streamFile(bwktest::statFile("orangePoints")).string();
    std::int32_t floorCount = 0;
    auto floor = [&] {
        ++floorCount;
        char text[12];
        auto end = std::to_chars(text, text + sizeof text, floorCount).ptr;
        posixRewrite(counterFile.c_str(), {text, static_cast<std::size_t>(end - text)});
        posixRewrite(pointsFile.c_str(), {text, static_cast<std::size_t>(end - text)});
    };

    // The event must really be counted, or the benchmark times nothing.
    event();
    if (readFile(counterFile) != "1" || readFile(pointsFile) != "1") {
        throw std::logic_error("the stat event was not counted");
    }
    timeBesideFloor(state, 1, event, floor);
}

}  // namespace

void registerEventBenchmark() {
    benchmark::RegisterBenchmark("stat_event", statEvent)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(minTime());
}

}  // namespace bwkbench
