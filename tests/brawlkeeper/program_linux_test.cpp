// brawlkeeper where only POSIX systems can do it to the program: signals
// (the run ends with the signal's status and its settings saved, with or
// without a console), standard streams closed at the start or a console
// nobody reads, and its memory read while it runs.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <thread>

#include "brawlkeeper_fixture.h"
#include "stats_api_samples.h"

namespace {

using namespace bwktest;

class ProgramSignals : public BrawlkeeperFixture {};

TEST_F(ProgramSignals, ASignalEndsTheRunWithItsStatusAndTheSettingsSaved) {
    struct Case {
        const char* name;
        int signal;
        bool console;
        int status;
    } cases[] = {
        {"SIGTERM without a console", SIGTERM, false, 143},
        {"SIGTERM", SIGTERM, true, 143},
        {"SIGINT", SIGINT, true, 130},
        {"SIGHUP", SIGHUP, true, 129},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saveSettings();
        startGame(GameTransport::Tcp);
        startProgram(c.console ? std::vector<std::string>{}
                               : std::vector<std::string>{"--no-console"});
        waitConnected();
        if (c.console) {
            // The second line's answer says the first one ran.
            type("bwk_goal_value 8\nbwk_goal_value\n");
            ASSERT_TRUE(program().waitForOutput("bwk_goal_value = \"8\"\n")) << program().output();
        } else {
            // Its input ends at once; only the signal ends the run.
            program().closeInput();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ASSERT_TRUE(program().running());
        }
        program().signal(c.signal);
        ProcessResult end = program().finish();
        EXPECT_EQ(end.exitCode, c.status) << end.err;
        std::string saved = readFile(root() / "cfg" / "config.cfg").value_or("");
        if (c.console) {
            EXPECT_NE(saved.find("bwk_goal_value \"8\"\n"), std::string::npos) << saved;
        } else {
            // Nothing could change them: they are left as they were.
            EXPECT_EQ(saved,
                      "bwk_enable \"1\"\nbwk_feed_port \"" + std::to_string(pagePort()) + "\"\n");
        }
    }
}

}  // namespace

// Some launchers and services start a program with a standard descriptor
// closed: the program's own descriptors must not take its place (the stop
// pipe read as the console, the console written into the stop pipe), and a
// closed standard input is an input that has ended (alone, on every
// platform: program_test.cpp).
TEST_F(ProgramSignals, AClosedStandardStreamIsTheNullDeviceAndAClosedInputHasEnded) {
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char* name;
        StandardStreams streams;
    } cases[] = {
        {"standard output", {.closedOutput = true}},
        {"standard input and output", {.closedInput = true, .closedOutput = true}},
        {"all three", {.closedInput = true, .closedOutput = true, .closedErrors = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saveSettings();
        startGame(GameTransport::Tcp);
        startProgram({}, {}, c.streams);
        auto started = Clock::now();
        if (!c.streams.closedInput) {
            type("bwk_goal_value 6\n");
            program().closeInput();
        }
        ProcessResult end = program().finish(std::chrono::seconds(5));
        EXPECT_EQ(end.exitCode, 0) << end.err;
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
        if (!c.streams.closedErrors) {
            EXPECT_EQ(end.err, "");
        }
        std::string saved = readFile(root() / "cfg" / "config.cfg").value_or("");
        if (c.streams.closedInput) {
            EXPECT_EQ(saved,
                      "bwk_enable \"1\"\nbwk_feed_port \"" + std::to_string(pagePort()) + "\"\n");
        } else {
            EXPECT_NE(saved.find("bwk_goal_value \"6\"\n"), std::string::npos) << saved;
        }
    }
}

TEST_F(ProgramSignals, ASignalEndsTheRunWhileTheGamesNameIsStillLookedUp) {
    using Clock = std::chrono::steady_clock;
    saveSettings();
    startGame(GameTransport::WebSocket);
    const std::string byName = "ws://localhost:" + std::to_string(game().port());
    startProgram({"--stats-api", byName, "--no-console"}, {{"BWK_TEST_LOOKUP_DELAY_MS", "30000"}});
    ASSERT_TRUE(program().waitForOutput("stats api: waiting for the game at " + byName))
        << program().output();
    auto signalled = Clock::now();
    program().signal(SIGTERM);
    ProcessResult end = program().finish(std::chrono::seconds(5));
    EXPECT_EQ(end.exitCode, 143) << end.err;
    EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(2));
}

// The peak of the process's resident memory, from /proc; 0 when unknown.
std::size_t peakMemoryBytes(long pid) {
    std::string status = readFile("/proc/" + std::to_string(pid) + "/status").value_or("");
    std::size_t at = status.find("VmHWM:");
    if (at == std::string::npos) return 0;
    return std::stoul(status.substr(at + 6)) * 1024;
}

// A stray file piped into the console is skipped line by line as it comes,
// never held: the line is named by its start, and the run goes on.
TEST_F(ProgramSignals, AConsoleLineOfHundredsOfMegabytesIsSkippedWithoutBeingHeld) {
    constexpr std::size_t kLineBytes = 200 * 1024 * 1024;
    saveSettings();
    startGame(GameTransport::Tcp);
    startProgram();
    waitConnected();
    type("bwk_goal_value 6\n");
    // Measured from what the run holds before the line, which a sanitizer's
    // shadow memory alone takes to about a hundred megabytes.
    const std::size_t before = peakMemoryBytes(program().processId());
    std::string block(1024 * 1024, 'y');
    ASSERT_TRUE(program().send("bwk_add "));
    for (std::size_t sent = 8; sent < kLineBytes; sent += block.size()) {
        ASSERT_TRUE(program().send(block));
    }
    type("\nbwk_add blue goals 1\n");
    ASSERT_TRUE(waitForStreams({0, 0, 1, 6, 0, 0, 0, 0}, "5:00")) << program().output();
    std::size_t peak = peakMemoryBytes(program().processId());
    EXPECT_GT(peak, 0u);
    EXPECT_LT(peak - before, kLineBytes / 2) << "the long line was held";
    ProcessResult end = stop();
    EXPECT_EQ(end.exitCode, 0) << end.err.substr(0, 300);
    EXPECT_EQ(end.err,
              "brawlkeeper: -:2: line 2 is longer than 1 MiB: skipped (it starts \"bwk_add " +
                  std::string(32, 'y') + "\")\n");
}

// A console nobody reads (standard output a pipe whose reader stalls) while
// the plugin says a line for every message of the game: the board goes on,
// a signal ends the run, and once the console is read again it hears how
// many lines it missed.
TEST_F(ProgramSignals, AConsoleNobodyReadsHoldsNeitherTheBoardNorTheStop) {
    namespace samples = stats_api_samples;
    using Clock = std::chrono::steady_clock;
    const std::string guid = samples::matchGuid(3);
    // Far more than a pipe and the waiting lines hold: 40 bytes a line.
    std::vector<std::string> messages = {samples::guidOnly("MatchCreated", guid)};
    messages.insert(messages.end(), 60000, samples::statfeedEvent(guid, "Demolish", std::nullopt));
    messages.push_back(samples::statfeedEvent(guid, "Goal", 0));
    for (bool readAgain : {false, true}) {
        SCOPED_TRACE(readAgain ? "read again" : "never read");
        saveSettings();
        startGame(GameTransport::Tcp);
        startProgram({}, {}, {.outputPipe = true});
        ASSERT_TRUE(game().waitForConnections(1));
        ASSERT_TRUE(game().serve(messages, Delivery::allAtOnce()));
        auto counted = Clock::now() + std::chrono::seconds(20);
        while (readFile(outputFolder() / "blueGoals.txt").value_or("") != "1") {
            ASSERT_LT(Clock::now(), counted) << "the board froze";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!readAgain) {
            auto signalled = Clock::now();
            program().signal(SIGTERM);
            ProcessResult end = program().finish(std::chrono::seconds(5));
            EXPECT_EQ(end.exitCode, 143) << end.err;
            EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(2));
            continue;
        }
        const std::regex dropped(
            "\nbrawlkeeper: ([0-9]+) console lines were dropped: nothing read the console\n");
        std::smatch found;
        std::string output;
        // Generous: under a sanitizer, beside other tests, the queue's
        // megabyte takes seconds to write out.
        auto heard = Clock::now() + std::chrono::seconds(30);
        while (!std::regex_search(output = program().output(), found, dropped)) {
            ASSERT_LT(Clock::now(), heard) << output.substr(0, 300);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_GT(std::stoul(found[1].str()), 10000u);
        // Whole lines only, none torn where the dropping began.
        for (const std::string& line : splitLines(output)) {
            if (line.starts_with("stats api: ") || line.starts_with("brawlkeeper: ")) continue;
            EXPECT_TRUE(line == "[Brawlkeeper] null receiver" ||
                        line.starts_with("[Brawlkeeper] feed: "))
                << line;
        }
        type("bwk_goal_value\n");
        EXPECT_TRUE(program().waitForOutput("bwk_goal_value = \"5\"\n"));
        ProcessResult end = stop();
        EXPECT_EQ(end.exitCode, 0) << end.err;
    }
}
