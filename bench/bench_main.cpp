// brawlkeeper_bench: each benchmark reports its floor's time and the ratio
// of the two as counters (floor_ns, ratio_to_floor).
//
//   brawlkeeper_bench [--benchmark_min_time=SECONDS] [other benchmark options]
//
// The frame benchmark draws its frames in batches; its minimum time is scaled
// down by the batch so that every benchmark runs about as long.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace bwkbench {

void registerEventBenchmark();
void registerFeedBenchmarks();
void registerFrameBenchmark();
void registerResetBenchmark();
void registerStatsApiBenchmarks();
void registerBesideGameBenchmarks();
void registerCommandBenchmarks();

namespace {
double givenMinTime = 0.5;
}  // namespace

double minTime() {
    return givenMinTime;
}

}  // namespace bwkbench

int main(int argc, char** argv) {
    constexpr std::string_view kMinTime = "--benchmark_min_time=";
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.substr(0, kMinTime.size()) == kMinTime) {
            bwkbench::givenMinTime = std::strtod(argv[i] + kMinTime.size(), nullptr);
        }
    }
    bwkbench::registerEventBenchmark();
    bwkbench::registerFrameBenchmark();
    bwkbench::registerResetBenchmark();
    bwkbench::registerFeedBenchmarks();
    bwkbench::registerStatsApiBenchmarks();
    bwkbench::registerBesideGameBenchmarks();
    bwkbench::registerCommandBenchmarks();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
