// brawlkeeper as a player runs it, beside a fake game on loopback: the real
// program (build/brawlkeeper) as a child process with the real plugin, a
// root of its own and its saved settings, reading the fake game over TCP.
//
//   stats_api_latency  10,000 StatfeedEvents (an orange demolition each),
//                      one a millisecond, each timed from the moment the fake
//                      game wrote its last byte to the moment the stat file
//                      held the new count (file_p50_us, file_p90_us,
//                      file_p99_us, file_max_us; the file watched with
//                      inotify, so the watch sleeps until the file changes)
//                      and to the moment a WebSocket client of the live page
//                      held it (feed_p50_us ... feed_max_us). Targets:
//                      file_p99_us at most 1,000, feed_p99_us at most 5,000.
//   stats_api_cpu      120 UpdateStates a second of a 4v4 match (8 to 12 KB
//                      each, its clock counting down), one page reading the
//                      live feed, against its floor, bwk_bare_reader: a program
//                      of its own that reads the same messages from a second
//                      fake game as the program's link does (Asio's
//                      async_read_some into a 64 KB buffer) and nothing else,
//                      what only receiving them costs a program beside the game
//                      on this machine. (A reader in this process was cheaper
//                      by about a quarter: the sender's wake of a thread of its
//                      own process switches no address space.) The two are
//                      measured alternately, each alone, twice each in windows
//                      of 7.5 s after a second to settle, 15 s of each in all:
//                      the processor time of every thread of each, user and
//                      system, in the scheduler's nanoseconds
//                      (/proc/PID/task/*/schedstat). Counters: cpu_percent, the
//                      program's share of one core, main_thread_percent, its
//                      main thread's share of that (the thread that reads the
//                      game and makes every plugin call; the rest is the live
//                      page's), receive_floor_percent, the bare reader's share,
//                      ratio_to_receive_floor, the program's share over the
//                      bare reader's, and messages_per_second, the rate the
//                      program really got. Target: ratio_to_receive_floor at
//                      most 3. A share of a core does not travel between
//                      machines; the ratio to the same messages only received
//                      does, and the alternation keeps a machine's change of
//                      speed out of it.
//
// A brief pass (bench/ci.sh) sends 200 stat messages and measures windows of
// half a second, to keep them working; it holds stats_api_cpu's ratio only
// to twice its target.
#include <algorithm>
#include <atomic>
#include <boost/json.hpp>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bench_host.h"
#include "brawlkeeper_process.h"
#include "child_process.h"
#include "fake_game.h"
#include "feed_client.h"
#include "stat_file_watch.h"
#include "stats_api_samples.h"

namespace bwkbench {
namespace {

namespace samples = bwktest::stats_api_samples;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

bool briefPass() {
    return minTime() < 0.1;
}

// The orange demolitions a state of the live page shows.
long orangeDemolitions(const std::string& stateText) {
    return boost::json::parse(stateText).at("orange").at("demolitions").to_number<long>();
}

// A fake game, brawlkeeper connected to it, and a client of its live page.
class ProgramBesideGame {
  public:
    ProgramBesideGame()
        : feedPort_(bwktest::freePort()),
          program_(scratch_.path() / "root", game_.address(), feedPort_) {
        if (!game_.waitForConnections(1, 10s)) fail("did not connect to the game");
        // The page's listener opens on the feed's own thread, a moment after the load.
        for (int attempt = 0; attempt < 100 && !page_; ++attempt) {
            page_.emplace(feedPort_);
            if (!page_->connected() || !page_->next()) {
                page_.reset();
                std::this_thread::sleep_for(50ms);
            }
        }
        if (!page_) fail("serves no live page");
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("brawlkeeper " + what + ":\n" + program_.output());
    }

    bwktest::FakeGame& game() { return game_; }
    BrawlkeeperProcess& program() { return program_; }
    bwktest::FeedSocket& page() { return *page_; }
    fs::path statFile(std::string_view cell) const {
        return scratch_.path() / "root" / "data" / "Brawlkeeper" / bwktest::statFile(cell);
    }

  private:
    bwktest::TempDir scratch_;
    bwktest::FakeGame game_{bwktest::GameTransport::Tcp};
    const std::uint16_t feedPort_;
    BrawlkeeperProcess program_;
    std::optional<bwktest::FeedSocket> page_;
};

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// p50, p90, p99 and the largest of DELAYS, as counters named PREFIX_p50_us ...
void reportDelays(benchmark::State& state, const std::string& prefix, std::vector<double> delays) {
    std::sort(delays.begin(), delays.end());
    auto at = [&](double fraction) {
        return delays[static_cast<std::size_t>(fraction * static_cast<double>(delays.size() - 1))];
    };
    state.counters[prefix + "_p50_us"] = at(0.50);
    state.counters[prefix + "_p90_us"] = at(0.90);
    state.counters[prefix + "_p99_us"] = at(0.99);
    state.counters[prefix + "_max_us"] = delays.back();
}

void statsApiLatency(benchmark::State& state) {
    const long messages = briefPass() ? 200 : 10000;
    ProgramBesideGame beside;
    const std::string guid = samples::matchGuid(3);
    const std::string demolition = samples::statfeedEvent(guid, "Demolish", 1, 0);
    // The count the first timed message makes; the one before it warms up.
    const long first = 2;
    StatFileWatch file(beside.statFile("orangeDemolitions"), first + messages - 1);

    for (auto _ : state) {
        if (!beside.game().serve({samples::guidOnly("MatchCreated", guid), demolition})) {
            beside.fail("did not take the first messages");
        }
        if (!file.waitFor(first - 1, 5s)) beside.fail("did not count the first demolition");
        for (;;) {
            std::optional<std::string> text = beside.page().next();
            if (!text) beside.fail("sent its page no state");
            if (orangeDemolitions(*text) >= first - 1) break;
        }

        // arrived[i]: when a state showing message i's count reached the page.
        std::vector<Clock::time_point> arrived(static_cast<std::size_t>(messages));
        std::atomic<bool> pageFailed{false};
        std::thread reader([&] {
            long next = 0;
            while (next < messages) {
                std::optional<std::string> text = beside.page().next();
                if (!text) {
                    pageFailed = true;
                    return;
                }
                auto now = Clock::now();
                long shown = orangeDemolitions(*text);
                while (next < messages && first + next <= shown) {
                    arrived[static_cast<std::size_t>(next++)] = now;
                }
            }
        });
        std::vector<std::string> paced(static_cast<std::size_t>(messages), demolition);
        auto start = Clock::now();
        bool served = beside.game().serve(paced, bwktest::Delivery::eachMessage(1ms),
                                          std::chrono::milliseconds(messages * 5 + 5000));
        reader.join();
        if (!served) beside.fail("did not take the stat messages");
        if (pageFailed) beside.fail("stopped sending its page states");
        if (!file.waitFor(first + messages - 1, 5s)) beside.fail("did not count every message");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());

        std::vector<Clock::time_point> written = beside.game().lastByteTimes();
        std::vector<double> toFile, toPage;
        for (long i = 0; i < messages; ++i) {
            auto sent = written.at(static_cast<std::size_t>(i));
            toFile.push_back(microseconds(file.firstHeld(first + i) - sent));
            toPage.push_back(microseconds(arrived[static_cast<std::size_t>(i)] - sent));
        }
        reportDelays(state, "file", std::move(toFile));
        reportDelays(state, "feed", std::move(toPage));
    }
    beside.program().stop();
}

// Sends UPDATES through SEND at 120 a second, from the one for second
// FIRST on, for a second to settle and then the window, and returns what
// each of the processor times READ gives grew by over the window, in
// seconds, and the window's length and messages.
struct PacedRun {
    std::vector<double> seconds;
    double wall = 0;
    long messages = 0;
};

std::chrono::milliseconds settleTime() {
    return briefPass() ? 200ms : 1000ms;
}
std::chrono::milliseconds windowTime() {
    return briefPass() ? 500ms : 7500ms;
}
// The windows each of the program and its floor is measured in, in turn.
constexpr int kWindowsEach = 2;

template <typename Send, typename Read>
PacedRun runPaced(const std::vector<std::string>& updates, long first, const Send& send,
                  const Read& read) {
    constexpr int kPerSecond = 120;
    const auto settle = settleTime();
    const auto window = windowTime();
    const auto start = Clock::now();
    const auto end = start + settle + window;
    std::optional<std::vector<double>> before;
    Clock::time_point windowStart;
    PacedRun run;
    for (long i = 0;; ++i) {
        const auto due = start + std::chrono::microseconds(i * 1000000 / kPerSecond);
        if (due >= end) break;
        std::this_thread::sleep_until(due);
        if (!before && due >= start + settle) {
            windowStart = Clock::now();
            before = read();
        }
        send(updates.at(static_cast<std::size_t>(first + i / kPerSecond) % updates.size()));
        if (before) ++run.messages;
    }
    std::this_thread::sleep_until(end);
    const std::vector<double> after = read();
    run.wall = std::chrono::duration<double>(Clock::now() - windowStart).count();
    for (std::size_t i = 0; i < after.size(); ++i) run.seconds.push_back(after[i] - (*before)[i]);
    return run;
}

// The seconds of paced messages one run sends, settling included.
long runSeconds() {
    return static_cast<long>(
        std::chrono::ceil<std::chrono::seconds>(settleTime() + windowTime()).count());
}

void statsApiCpu(benchmark::State& state) {
    ProgramBesideGame beside;
    // The floor: the bare reader, over a fake game of its own, idle while
    // the program is measured.
    bwktest::FakeGame floorGame{bwktest::GameTransport::Tcp};
    ChildProcess bareReader({BWK_BARE_READER_PATH, std::to_string(floorGame.port())}, std::nullopt);
    if (!floorGame.waitForConnections(1, 10s)) throw std::runtime_error("no bare reader");

    const std::string guid = samples::matchGuid(4);
    // One UpdateState for each second of the clock the program's runs show
    // one after the other, counting down.
    std::vector<std::string> updates;
    for (long second = 0; second <= runSeconds() * kWindowsEach; ++second) {
        updates.push_back(samples::updateState4v4(guid, static_cast<int>(300 - second)));
    }
    const auto toProgram = [&](const std::string& update) {
        if (!beside.game().serve({update})) beside.fail("did not take an UpdateState");
    };
    const auto toFloor = [&](const std::string& update) {
        if (!floorGame.serve({update})) throw std::runtime_error("the bare reader took nothing");
    };
    const auto programTimes = [&] {
        return std::vector<double>{beside.program().cpuSeconds(),
                                   beside.program().mainThreadCpuSeconds()};
    };
    const auto floorTimes = [&] { return std::vector<double>{bareReader.cpuSeconds()}; };

    // The page reads every state as it comes, as a browser source does.
    std::atomic<bool> stopReading{false};
    std::thread reader([&] {
        while (!stopReading) beside.page().next(50ms);
    });
    for (auto _ : state) {
        double programSeconds = 0, mainSeconds = 0, programWall = 0, floorSeconds = 0,
               floorWall = 0;
        long messages = 0;
        // In turn, each alone, so that neither disturbs the other and a
        // change of the machine's speed reaches both.
        for (int window = 0; window < kWindowsEach; ++window) {
            PacedRun program = runPaced(updates, window * runSeconds(), toProgram, programTimes);
            programSeconds += program.seconds[0];
            mainSeconds += program.seconds[1];
            programWall += program.wall;
            messages += program.messages;
            PacedRun floor = runPaced(updates, window * runSeconds(), toFloor, floorTimes);
            floorSeconds += floor.seconds[0];
            floorWall += floor.wall;
        }
        if (programSeconds <= 0 || floorSeconds <= 0) {
            throw std::runtime_error("a processor time did not grow over its windows");
        }
        state.SetIterationTime(programWall + floorWall);
        const double programPercent = 100 * programSeconds / programWall;
        const double floorPercent = 100 * floorSeconds / floorWall;
        state.counters["cpu_percent"] = programPercent;
        state.counters["main_thread_percent"] = 100 * mainSeconds / programWall;
        state.counters["receive_floor_percent"] = floorPercent;
        state.counters["ratio_to_receive_floor"] = programPercent / floorPercent;
        state.counters["messages_per_second"] = static_cast<double>(messages) / programWall;
    }
    stopReading = true;
    reader.join();
    beside.program().stop();
}

}  // namespace

void registerBesideGameBenchmarks() {
    // Each run is seconds of paced messages to a program started for it; it
    // is not repeated for time.
    benchmark::RegisterBenchmark("stats_api_latency", statsApiLatency)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("stats_api_cpu", statsApiCpu)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

}  // namespace bwkbench
