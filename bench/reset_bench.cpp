// A reset as a match start runs it: the host runs the match-start hook, the
// plugin clears the table, rewrites twelve stat files (each points file three
// times) and the clock file and rebuilds the overlay lines.
// Floor: the same thirteen rewrites with plain POSIX calls.
#include <array>
#include <stdexcept>

#include "bench_host.h"

namespace bwkbench {
namespace {

void reset(benchmark::State& state) {
    BenchHost bench;
    hostsim::Host& host = bench.host();

    // The plugin's order: for each counter kind, blue then orange, each
    // counter's file followed by its team's points file. The list of stream
    // files holds the stat files by team * 4 + kind, then the clock.
    using bwktest::kStreamFiles;
    std::array<std::string, 13> files;
    std::size_t n = 0;
    for (std::size_t kind = 0; kind < 3; ++kind) {
        for (std::size_t team = 0; team < 2; ++team) {
            files[n++] = bench.streamFile(kStreamFiles[team * 4 + kind]).string();
            files[n++] = bench.streamFile(kStreamFiles[team * 4 + 3]).string();
        }
    }
    files[n] = bench.streamFile(kStreamFiles[bwktest::kStatFileCount]).string();

    auto floor = [&] {
        for (std::size_t i = 0; i < 12; ++i) posixRewrite(files[i].c_str(), "0");
        posixRewrite(files[12].c_str(), "5:00");
    };
    auto resetStats = [&] { host.callGameFunction(hostsim::kWaitingForPlayers); };

    // The reset must really run, or the benchmark times nothing.
    bench.run("sim_match online");
    bench.run("sim_stat Goal blue");
    bench.run("sim_clock 17");
    if (readFile(files[8]) != "1" || readFile(files[12]) != "0:17") {
        throw std::logic_error("the board did not change before the reset");
    }
    resetStats();
    if (readFile(files[8]) != "0" || readFile(files[9]) != "0" || readFile(files[12]) != "5:00") {
        throw std::logic_error("the match start did not reset the board");
    }
    timeBesideFloor(state, 1, resetStats, floor);
}

}  // namespace

void registerResetBenchmark() {
    benchmark::RegisterBenchmark("reset", reset)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(minTime());
}

}  // namespace bwkbench
