#include "bench_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <streambuf>

namespace bwkbench {

namespace {

// Swallows everything, so that console output costs the host as little as it can.
class NullBuffer : public std::streambuf {
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

class NullStream : public std::ostream {
  public:
    NullStream() : std::ostream(&buffer_) {}

  private:
    NullBuffer buffer_;
};

}  // namespace

ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "bwk-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code error;
    fs::remove_all(path_, error);
}

BenchHost::BenchHost() : sink_(std::make_unique<NullStream>()) {
    host_ = hostsim::hostOverRoot({scratch_.path(), std::nullopt, sink_.get(), sink_.get()});
    if (!host_->loadPlugin(BWK_PLUGIN_PATH)) throw std::runtime_error("the plugin did not load");
    run("bwk_enable 1");
}

BenchHost::~BenchHost() {
    host_.reset();
}

void BenchHost::run(std::string_view line) {
    if (auto error = host_->console().execute(line)) {
        throw std::runtime_error(std::string(line) + ": " + *error);
    }
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double median(std::vector<double>& values) {
    if (values.empty()) return 0;
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void posixRewrite(const char* path, std::string_view content) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return;
    ssize_t written = write(fd, content.data(), content.size());
    benchmark::DoNotOptimize(written);
    close(fd);
}

}  // namespace bwkbench
