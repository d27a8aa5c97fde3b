// What the live feed costs the game and how soon a change reaches a client.
//
//   stat_event_feed_on   one counted stat event with the feed listening and
//                        one client connected, beside the same event with
//                        the feed off (ratio_to_feed_off)
//   feed_publish         what publishing one change adds to the game thread,
//                        the wake of the feed's thread included: a setting
//                        flipped with the feed on and one client, less the
//                        same with it off (publish_ns, the difference of
//                        medians)
//   feed_latency         10,000 stat events paced one a millisecond, each
//                        timed from the game thread's call to the moment a
//                        local WebSocket client has the state it made
//                        (p50_us, p90_us, p99_us, max_us)
//   feed_idle            the process's processor time while three WebSocket
//                        clients and the control page (its page read, its
//                        own feed connected from its own origin) are
//                        connected and nothing changes, for ten seconds
//                        (half a second in a brief pass), as a share of one
//                        core (cpu_percent)
#include <algorithm>
#include <atomic>
#include <boost/json.hpp>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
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

// A page on the feed, read on a thread of its own as fast as states come,
// as a browser source reads them.
class ReadingClient {
  public:
    explicit ReadingClient(std::uint16_t port) : socket_(port) {
        if (!socket_.next()) throw std::logic_error("the feed sent no state on connect");
        reader_ = std::thread([this] {
            while (!stop_) socket_.next(std::chrono::milliseconds(50));
        });
    }
    ~ReadingClient() {
        stop_ = true;
        reader_.join();
    }

  private:
    bwktest::FeedSocket socket_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

// Times batches of op with the feed on and one client reading it, and with
// the feed off, in turns. The listener is opened or closed and the client
// connected between batches, outside the timed part, and each side warms up
// before it is timed.
template <typename Op>
void timeOnBesideOff(benchmark::State& state, BenchHost& bench, int batch, Op&& op,
                     const char* ratioName, const char* differenceName) {
    const std::uint16_t port = bwktest::freePort();
    std::vector<double> on, off;
    for (auto _ : state) {
        for (bool feedOn : {true, false}) {
            bench.run(portLine(feedOn ? port : 0));
            std::optional<ReadingClient> client;
            if (feedOn) client.emplace(port);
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

// A state's number.
std::uint64_t seqOf(const std::string& state) {
    return boost::json::value_to<std::uint64_t>(boost::json::parse(state).at("seq"));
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
        const std::uint64_t firstSeq = seqOf(*first);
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
                std::uint64_t seq = seqOf(*text);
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

double seconds(const timespec& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return seconds(now);
}

void feedIdle(benchmark::State& state) {
    // A brief pass (bench/ci.sh) only keeps the benchmark working.
    const auto window = minTime() < 0.1 ? std::chrono::milliseconds(500) : std::chrono::seconds(10);
    BenchHost bench;
    const std::uint16_t port = bwktest::freePort();
    bench.run(portLine(port));
    for (auto _ : state) {
        // Connected, and read no more: a reader would wake on its own times.
        // The fourth is the control page's, from the page's own origin.
        if (bwktest::httpRequest(port, "GET", "/control").status != 200) {
            throw std::logic_error("the feed served no control page");
        }
        std::vector<std::unique_ptr<bwktest::FeedSocket>> clients;
        for (int i = 0; i < 4; ++i) {
            const std::string origin = i == 3 ? "http://127.0.0.1:" + std::to_string(port) : "";
            clients.push_back(std::make_unique<bwktest::FeedSocket>(port, "/feed", 0, origin));
            if (!clients.back()->next())
                throw std::logic_error("the feed sent no state on connect");
        }
        // Settled: the connections' work is done before the window opens.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double cpuBefore = processCpuSeconds();
        const auto start = Clock::now();
        std::this_thread::sleep_for(window);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = processCpuSeconds() - cpuBefore;
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100 * cpu / wall;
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
    // One run is ten seconds of nothing happening.
    benchmark::RegisterBenchmark("feed_idle", feedIdle)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

}  // namespace bwkbench
