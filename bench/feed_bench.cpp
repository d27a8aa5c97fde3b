// What the live feed costs the game and how soon a change reaches a client.
//
//   stat_event_feed_on   one counted stat event with the feed listening and
//                        no client, beside the same event with the feed off
//                        (ratio_to_feed_off)
//   feed_publish         what publishing one change adds to the game thread:
//                        a setting flipped with the feed on, less the same
//                        with it off (publish_ns, the difference of medians)
//   feed_latency         10,000 stat events paced one a millisecond, each
//                        timed from the game thread's call to the moment a
//                        local WebSocket client has the state it made
//                        (p50_us, p90_us, p99_us, max_us)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_host.h"
#include "console.h"
#include "feed_client.h"

namespace bwkbench {
namespace {

using Clock = std::chrono::steady_clock;

std::string portLine(std::uint16_t port) {
    return "bwk_feed_port " + std::to_string(port);
}

double nanoseconds(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

// Times batches of op with the feed on and with it off, in turns. The
// listener is opened or closed between batches, outside the timed part, and
// each side warms up before it is timed.
template <typename Op>
void timeOnBesideOff(benchmark::State& state, BenchHost& bench, int batch, Op&& op,
                     const char* ratioName, const char* differenceName) {
    const std::uint16_t port = bwktest::freePort();
    std::vector<double> on, off;
    for (auto _ : state) {
        for (bool feedOn : {true, false}) {
            bench.run(portLine(feedOn ? port : 0));
            for (int i = 0; i < batch / 10; ++i) op();
            auto start = Clock::now();
            for (int i = 0; i < batch; ++i) op();
            double perOp = nanoseconds(Clock::now() - start) / batch;
            (feedOn ? on : off).push_back(perOp);
            if (feedOn) state.SetIterationTime(perOp * 1e-9);
        }
    }
    bench.run(portLine(0));
    double onMedian = median(on), offMedian = median(off);
    state.counters["median_ns"] = onMedian;
    state.counters["feed_off_ns"] = offMedian;
    if (ratioName) state.counters[ratioName] = offMedian > 0 ? onMedian / offMedian : 0.0;
    if (differenceName) state.counters[differenceName] = onMedian - offMedian;
}

void statEventFeedOn(benchmark::State& state) {
    BenchHost bench;
    OrangeDemolition event(bench);
    event();
    if (readFile(bench.streamFile(bwktest::statFile("orangeDemolitions"))) != "1") {
        throw std::logic_error("the stat event was not counted");
    }
    timeOnBesideOff(state, bench, 500, event, "ratio_to_feed_off", nullptr);
}

void feedPublish(benchmark::State& state) {
    BenchHost bench;
    hostsim::Console& console = bench.host().console();
    hostsim::CVarRecord* background = console.findVariable("bwk_enable_bg");
    if (background == nullptr) throw std::logic_error("no bwk_enable_bg");
    bool on = false;
    // Every flip is a change a viewer sees, so every one is published.
    auto flip = [&] {
        on = !on;
        console.setVariable(*background, on ? "1" : "0");
    };
    timeOnBesideOff(state, bench, 5000, flip, nullptr, "publish_ns");
}

void feedLatency(benchmark::State& state) {
    constexpr int kEvents = 10000;
    BenchHost bench;
    OrangeDemolition event(bench);
    const std::uint16_t port = bwktest::freePort();
    bench.run(portLine(port));

    for (auto _ : state) {
        bwktest::FeedSocket client(port);
        std::optional<std::string> first = client.next();
        if (!first) throw std::logic_error("the feed sent no state on connect");
        const std::uint64_t firstSeq = nlohmann::json::parse(*first)["seq"];
        // sent[i]: when event i was made; arrived[i]: when a state at least
        // as new as the one it made reached the client.
        std::vector<Clock::time_point> sent(kEvents), arrived(kEvents);
        std::atomic<bool> failed{false};
        std::thread reader([&] {
            int next = 0;
            while (next < kEvents) {
                std::optional<std::string> text = client.next(std::chrono::seconds(5));
                if (!text) {
                    failed = true;
                    return;
                }
                auto now = Clock::now();
                std::uint64_t seq = nlohmann::json::parse(*text)["seq"];
                while (next < kEvents && firstSeq + 1 + next <= seq) arrived[next++] = now;
            }
        });
        auto start = Clock::now();
        for (int i = 0; i < kEvents && !failed; ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(i));
            sent[i] = Clock::now();
            event();
        }
        reader.join();
        if (failed) throw std::logic_error("a state did not reach the client");
        std::vector<double> micros(kEvents);
        for (int i = 0; i < kEvents; ++i) micros[i] = nanoseconds(arrived[i] - sent[i]) / 1000;
        std::sort(micros.begin(), micros.end());
        auto at = [&](double fraction) {
            return micros[static_cast<std::size_t>(fraction * (kEvents - 1))];
        };
        state.SetIterationTime(nanoseconds(Clock::now() - start) * 1e-9);
        state.counters["p50_us"] = at(0.50);
        state.counters["p90_us"] = at(0.90);
        state.counters["p99_us"] = at(0.99);
        state.counters["max_us"] = micros.back();
    }
    bench.run(portLine(0));
}

}  // namespace

void registerFeedBenchmarks() {
    // Opening and closing the listener between batches costs more than the
    // batches: a fixed count of them keeps the run short.
    benchmark::RegisterBenchmark("stat_event_feed_on", statEventFeedOn)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(40);
    benchmark::RegisterBenchmark("feed_publish", feedPublish)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(40);
    // One run is ten seconds of paced events; it is not repeated for time.
    benchmark::RegisterBenchmark("feed_latency", feedLatency)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

}  // namespace bwkbench
