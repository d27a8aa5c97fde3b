// brawlkeeper stopped by a signal, where signals are sent: the run ends with
// the signal's status and its settings saved, with or without a console.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "brawlkeeper_fixture.h"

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
// closed standard input is an input that has ended.
TEST_F(ProgramSignals, AClosedStandardStreamIsTheNullDeviceAndAClosedInputHasEnded) {
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char* name;
        StandardStreams streams;
    } cases[] = {
        {"standard input", {.closedInput = true}},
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
    std::string block(1024 * 1024, 'y');
    ASSERT_TRUE(program().send("bwk_add "));
    for (std::size_t sent = 8; sent < kLineBytes; sent += block.size()) {
        ASSERT_TRUE(program().send(block));
    }
    type("\nbwk_add blue goals 1\n");
    ASSERT_TRUE(waitForStreams({0, 0, 1, 6, 0, 0, 0, 0}, "5:00")) << program().output();
    std::size_t peak = peakMemoryBytes(program().processId());
    EXPECT_GT(peak, 0u);
    EXPECT_LT(peak, kLineBytes / 2) << "the long line was held";
    ProcessResult end = stop();
    EXPECT_EQ(end.exitCode, 0) << end.err.substr(0, 300);
    EXPECT_EQ(end.err,
              "brawlkeeper: -:2: line 2 is longer than 1 MiB: skipped (it starts \"bwk_add " +
                  std::string(32, 'y') + "\")\n");
}
