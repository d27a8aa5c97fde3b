// What a console line over HTTP costs, and how soon it is answered.
//
//   command_round_trip/hostsim_idle
//   command_round_trip/brawlkeeper_120_updates
//                        POST /command of "bwk_add blue goals 1", one every
//                        millisecond on one kept-alive loopback connection,
//                        each timed from its first byte written to the whole
//                        answer read (p50_us, p90_us, p99_us, max_us):
//                        through the real hostsim with nothing else to do,
//                        and through the real brawlkeeper while a fake game
//                        sends it 120 UpdateStates of a 4v4 match a second.
//                        Target: p99_us at most 2,000 for both.
//   command_cost         what taking a line costs the game thread beyond
//                        running it (the queue, the said lines caught, the
//                        answer handed back): "bwk_add blue goals 1" sent
//                        over one kept-alive connection and run from the
//                        host's queue, in turns with the same line run at
//                        the console, the feed on and one page reading it
//                        either way (cost_ns, the difference of medians;
//                        median_ns the queued line's, console_ns the typed one's)
//   send_process         `brawlkeeper --port PORT --send bwk_add blue goals 1`
//                        as a whole process, from its start to its exit,
//                        against the idle hostsim (median_ms, p90_ms,
//                        max_ms). Target: median_ms at most 50.
//
// A brief pass (bench/ci.sh) sends 100 lines (50 for the cost) and runs 3
// processes, only to keep them working.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_host.h"
#include "brawlkeeper_process.h"
#include "child_process.h"
#include "console.h"
#include "fake_game.h"
#include "feed_client.h"
#include "stats_api_samples.h"

extern char** environ;

namespace bwkbench {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kLine = "bwk_add blue goals 1";

bool briefPass() {
    return minTime() < 0.1;
}

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// The fraction's value of sorted values.
double at(const std::vector<double>& sorted, double fraction) {
    return sorted[static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1))];
}

// Waits until something accepts connections on the port.
void waitForListener(std::uint16_t port, const std::string& what) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (!bwktest::connectionRefused(port)) return;
        std::this_thread::sleep_for(25ms);
    }
    throw std::runtime_error(what + " serves no live page");
}

// One kept-alive connection to the feed, a line at a time, as a Stream Deck
// plugin or Companion keeps one.
class CommandConnection {
  public:
    explicit CommandConnection(std::uint16_t port) : socket_(io_) {
        socket_.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
        socket_.set_option(tcp::no_delay(true));
        request_ = {http::verb::post, "/command", 11};
        request_.set(http::field::host, "127.0.0.1:" + std::to_string(port));
        request_.keep_alive(true);
    }

    // Sends the line and reads the whole answer; throws unless the line ran.
    void send(const std::string& line) {
        request_.body() = line;
        request_.prepare_payload();
        http::write(socket_, request_);
        http::response<http::string_body> response;
        http::read(socket_, buffer_, response);
        if (response.result() != http::status::ok ||
            response.body().find("\"line\":\"" + line + "\"") == std::string::npos) {
            throw std::runtime_error("POST /command of " + line + " was answered " +
                                     std::to_string(response.result_int()) + ": " +
                                     response.body());
        }
    }

  private:
    asio::io_context io_;
    tcp::socket socket_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> request_;
};

// The lines paced one a millisecond; the round trip of each, sorted, in µs.
std::vector<double> pacedRoundTrips(std::uint16_t port) {
    const int lines = briefPass() ? 100 : 5000;
    CommandConnection connection(port);
    // The first lines warm the connection and the files up.
    for (int i = 0; i < 10; ++i) connection.send(kLine);
    std::vector<double> trips;
    const auto start = Clock::now();
    for (int i = 0; i < lines; ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(i));
        const auto sent = Clock::now();
        connection.send(kLine);
        trips.push_back(microseconds(Clock::now() - sent));
    }
    std::sort(trips.begin(), trips.end());
    return trips;
}

void reportTrips(benchmark::State& state, const std::vector<double>& trips, Clock::duration run) {
    state.SetIterationTime(std::chrono::duration<double>(run).count());
    state.counters["p50_us"] = at(trips, 0.50);
    state.counters["p90_us"] = at(trips, 0.90);
    state.counters["p99_us"] = at(trips, 0.99);
    state.counters["max_us"] = trips.back();
}

// The real hostsim over a scratch root, its console a pipe, the board on and
// its page on a free port, doing nothing but what it is sent.
class IdleHostsim {
  public:
    IdleHostsim()
        : port_(bwktest::freePort()),
          process_({BWK_HOSTSIM_PATH, "--no-config", "--root", (scratch_.path() / "root").string()},
                   scratch_.path() / "hostsim.out", true) {
        process_.type("bwk_enable 1\nbwk_feed_port " + std::to_string(port_) + "\n");
        waitForListener(port_, "hostsim");
    }
    std::uint16_t port() const { return port_; }

  private:
    bwktest::TempDir scratch_;
    const std::uint16_t port_;
    ChildProcess process_;
};

void roundTripHostsimIdle(benchmark::State& state) {
    IdleHostsim hostsim;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::vector<double> trips = pacedRoundTrips(hostsim.port());
        reportTrips(state, trips, Clock::now() - start);
    }
}

void roundTripBesideGame(benchmark::State& state) {
    namespace samples = bwktest::stats_api_samples;
    bwktest::TempDir scratch;
    bwktest::FakeGame game{bwktest::GameTransport::Tcp};
    const std::uint16_t port = bwktest::freePort();
    BrawlkeeperProcess program(scratch.path() / "root", game.address(), port);
    if (!game.waitForConnections(1, 10s)) {
        throw std::runtime_error("brawlkeeper did not connect to the game:\n" + program.output());
    }
    waitForListener(port, "brawlkeeper");

    // The game's 120 UpdateStates a second, its clock counting down, for as
    // long as the lines go.
    const std::string guid = samples::matchGuid(5);
    std::vector<std::string> updates;
    for (int second = 0; second < 60; ++second) {
        updates.push_back(samples::updateState4v4(guid, 300 - second));
    }
    std::atomic<bool> stopGame{false}, gameFailed{false};
    std::thread sender([&] {
        const auto start = Clock::now();
        for (long i = 0; !stopGame; ++i) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000 / 120));
            if (!game.serve({updates[static_cast<std::size_t>(i / 120) % updates.size()]})) {
                gameFailed = true;
                return;
            }
        }
    });
    // A second of the game's messages before the first line.
    std::this_thread::sleep_for(1s);
    for (auto _ : state) {
        const auto start = Clock::now();
        std::vector<double> trips = pacedRoundTrips(port);
        reportTrips(state, trips, Clock::now() - start);
    }
    stopGame = true;
    sender.join();
    if (gameFailed) throw std::runtime_error("brawlkeeper did not take an UpdateState");
    program.stop();
}

void commandCost(benchmark::State& state) {
    const int lines = briefPass() ? 50 : 5000;
    BenchHost bench;
    hostsim::Host& host = bench.host();
    const std::uint16_t port = bwktest::freePort();
    bench.run("bwk_feed_port " + std::to_string(port));
    bwktest::FeedSocket page(port);
    if (!page.next()) throw std::logic_error("the feed sent no state on connect");
    std::atomic<bool> stopReading{false};
    std::thread reader([&] {
        while (!stopReading) page.next(std::chrono::milliseconds(50));
    });
    // This thread is the game thread, its work run when asked; the waker
    // only notes the last line's number, so that one run takes that line
    // alone and never the next, which its answer lets the client send.
    std::atomic<std::uint64_t> lastPosted{0};
    host.postedWork().setWaker([&](std::uint64_t number) { lastPosted = number; });
    std::atomic<bool> clientFailed{false};
    std::thread client([&] {
        try {
            CommandConnection connection(port);
            for (int i = 0; i < lines + 10; ++i) connection.send(kLine);
        } catch (const std::exception&) {
            clientFailed = true;
        }
    });
    std::vector<double> queued, typed;
    for (auto _ : state) {
        for (int i = 0; i < lines + 10; ++i) {
            // Both run once the line has come, by turns first, so that
            // neither always finds the thread just woken or the caches warm.
            if (!host.postedWork().waitFor(5s)) throw std::runtime_error("no line came over HTTP");
            double typedNs = 0, queuedNs = 0;
            auto typeLine = [&] {
                auto start = Clock::now();
                if (host.console().execute(kLine)) throw std::logic_error("the line did not run");
                typedNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
            };
            auto runQueued = [&] {
                auto start = Clock::now();
                if (host.postedWork().run(lastPosted) != 1) {
                    throw std::logic_error("not one line waited");
                }
                queuedNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
            };
            if (i % 2 == 0) {
                typeLine();
                runQueued();
            } else {
                runQueued();
                typeLine();
            }
            // The first lines warm the connection and the files up.
            if (i < 10) continue;
            typed.push_back(typedNs);
            queued.push_back(queuedNs);
        }
        state.SetIterationTime(median(queued) * 1e-9 * static_cast<double>(lines));
    }
    client.join();
    host.postedWork().setWaker(nullptr);
    stopReading = true;
    reader.join();
    if (clientFailed) throw std::runtime_error("a line over HTTP was not answered 200");
    bench.run("bwk_feed_port 0");
    const double queuedMedian = median(queued), typedMedian = median(typed);
    state.counters["median_ns"] = queuedMedian;
    state.counters["console_ns"] = typedMedian;
    state.counters["cost_ns"] = queuedMedian - typedMedian;
}

// One `brawlkeeper --send` from its start to its exit, in ms; throws unless
// it ends with status 0.
double timedSend(std::uint16_t port) {
    std::vector<std::string> args = {BWK_BRAWLKEEPER_PATH, "--port", std::to_string(port), "--send",
                                     kLine};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start brawlkeeper --send");
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("brawlkeeper --send did not end with status 0");
    }
    return ms;
}

void sendProcess(benchmark::State& state) {
    const int runs = briefPass() ? 3 : 50;
    IdleHostsim hostsim;
    timedSend(hostsim.port());
    for (auto _ : state) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) times.push_back(timedSend(hostsim.port()));
        std::sort(times.begin(), times.end());
        state.SetIterationTime(at(times, 0.5) * 1e-3);
        state.counters["median_ms"] = at(times, 0.5);
        state.counters["p90_ms"] = at(times, 0.9);
        state.counters["max_ms"] = times.back();
    }
}

}  // namespace

void registerCommandBenchmarks() {
    // Each run is seconds of paced lines; it is not repeated for time.
    benchmark::RegisterBenchmark("command_round_trip/hostsim_idle", roundTripHostsimIdle)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("command_round_trip/brawlkeeper_120_updates", roundTripBesideGame)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("command_cost", commandCost)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("send_process", sendProcess)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

}  // namespace bwkbench
