// What the benchmarks share: a host with the plugin loaded and switched on,
// the floor's plain file rewrite, and the loop that times an operation and
// its floor side by side.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "game_world.h"
#include "harness.h"
#include "host.h"
#include "host_lists.h"

namespace bwkbench {

namespace fs = std::filesystem;

// A host over a scratch root under the system's temporary folder with the
// real plugin loaded and switched on, printing off; its console and
// diagnostics go nowhere. The plugin's files and the floor's files both live
// in the scratch folder, so both pay for the same file system. Throws when
// the plugin does not load.
class BenchHost {
  public:
    BenchHost();
    hostsim::Host& host() { return rooted_.host(); }
    // Runs one console line; throws when it cannot run.
    void run(std::string_view line) { rooted_.run(line); }
    fs::path outputFolder() const { return rooted_.outputFolder(); }
    fs::path streamFile(std::string_view name) const { return rooted_.streamFile(name); }

  private:
    bwktest::TempDir scratch_;
    bwktest::NullStream sink_;
    bwktest::RootedHost rooted_;
};

// A demolition for orange in an online match (which it starts), as the game
// reports it: each call sends it through the stat-ticker hooks.
class OrangeDemolition {
  public:
    explicit OrangeDemolition(BenchHost& bench);
    void operator()() { host_.callGameFunction(hostsim::kStatTicker, match_, &message_.params); }

  private:
    hostsim::Host& host_;
    hostsim::StatTickerMessage message_;
    std::uintptr_t match_;
};

// The whole content of a file; empty when it cannot be read.
inline std::string readFile(const fs::path& file) {
    return bwktest::readFile(file).value_or("");
}

// The least a rewrite that never leaves the file empty can cost: open without
// truncation, one write over the old bytes, cut to the new length, close. Every
// rewrite timed here is at least as long as the text before it, for which the
// plugin makes the same four calls, its cut before the write (where it also
// refuses anything but a regular file).
void posixRewrite(const char* path, std::string_view content);

// The middle value of a set of timings.
double median(std::vector<double>& values);

// Several runs of the operation, then as many of its floor, or the other way
// round on every other iteration so that neither always finds the caches warm.
// The benchmark's time is the operation's, per run. The ratio compares the
// medians of the two sides: on a shared machine a few iterations that lose the
// processor or wait for the disk would otherwise decide it.
template <typename Op, typename Floor>
void timeBesideFloor(benchmark::State& state, int batch, Op&& op, Floor&& floor) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> opTimes, floorTimes;
    bool floorFirst = false;
    for (auto _ : state) {
        Clock::duration opTime{}, floorTime{};
        auto timeOp = [&] {
            auto start = Clock::now();
            for (int i = 0; i < batch; ++i) op();
            opTime = Clock::now() - start;
        };
        auto timeFloor = [&] {
            auto start = Clock::now();
            for (int i = 0; i < batch; ++i) floor();
            floorTime = Clock::now() - start;
        };
        if (floorFirst) {
            timeFloor();
            timeOp();
        } else {
            timeOp();
            timeFloor();
        }
        floorFirst = !floorFirst;
        double opNs = std::chrono::duration<double, std::nano>(opTime).count() / batch;
        double floorNs = std::chrono::duration<double, std::nano>(floorTime).count() / batch;
        opTimes.push_back(opNs);
        floorTimes.push_back(floorNs);
        state.SetIterationTime(opNs * 1e-9);
    }
    double opMedian = median(opTimes);
    double floorMedian = median(floorTimes);
    state.counters["median_ns"] = opMedian;
    state.counters["floor_ns"] = floorMedian;
    state.counters["ratio_to_floor"] = floorMedian > 0 ? opMedian / floorMedian : 0.0;
}

// The minimum time, in seconds, each benchmark's own runs should add up to.
double minTime();

}  // namespace bwkbench
