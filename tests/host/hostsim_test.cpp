// hostsim as a user runs it: folders, scripts, diagnostics and exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "host_fixture.h"
#include "utf8_path.h"

namespace {

using namespace bwktest;

class Hostsim : public HostsimScriptFixture {};

TEST_F(Hostsim, CreatesItsDefaultFoldersAndLoadsThePluginBesideIt) {
    ProcessResult result = runScript("bwk_goal_value\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "bwk_goal_value = \"5\"\n");
    EXPECT_TRUE(fs::is_directory(temp.path() / "hostsim-root" / "plugins" / "settings"));
    EXPECT_TRUE(fs::is_directory(temp.path() / "hostsim-root" / "data" / "Brawlkeeper"));
}

TEST_F(Hostsim, ABadLineStopsTheScriptWithStatusTwo) {
    struct Case {
        const char* badLine;
        const char* message;
    } cases[] = {
        {"no_such_name 1", "unknown command or variable: no_such_name"},
        {"sim_player purple", "sim_player: not a team: purple"},
        {"sim_stat Goal", "sim_stat: usage: sim_stat EVENT blue|orange|null|N"},
        {"sim_stat Goal 256", "sim_stat: not a team: 256"},
        {"sim_clock soon", "sim_clock: not a 32-bit count of seconds: soon"},
        {"sim_clock 2147483648", "sim_clock: not a 32-bit count of seconds: 2147483648"},
        {"sim_match later", "sim_match: not a kind of match: later"},
        {"sim_frame 10x", "sim_frame: usage"},
        {"sim_load", "sim_load: the plugin is already loaded"},
        {"bwk_set_render_points \"open", "unterminated quote"},
    };
    for (const auto& c : cases) {
        std::string script =
            "# comment\n\nbwk_goal_value\n" + std::string(c.badLine) + "\nbwk_demolition_value\n";
        ProcessResult result = runScript(script);
        EXPECT_EQ(result.exitCode, 2) << c.badLine;
        EXPECT_EQ(result.out, "bwk_goal_value = \"5\"\n") << "nothing after the bad line runs";
        EXPECT_NE(result.err.find("hostsim: script.txt:4: " + std::string(c.message)),
                  std::string::npos)
            << result.err;
    }
}

// A console line is at most 1 MiB: a longer one is named by its start and
// judged as a line that cannot run, in a script and on standard input alike.
TEST_F(Hostsim, ALineLongerThanAMebibyteIsSkippedAsALineThatCannotRun) {
    constexpr std::size_t kMebibyte = 1024 * 1024;
    // The start shows control bytes escaped.
    const std::string start =
        "\x01"
        "bwk_goal_value ";
    const std::string tooLong = start + std::string(kMebibyte + 1 - start.size(), 'x');
    const std::string shown = "\\x01bwk_goal_value " + std::string(40 - start.size(), 'x');
    struct Case {
        const char* name;
        bool onStandardInput;
        bool last;  // with no line end after it
        const char* input;
    } cases[] = {
        {"a script", false, false, "script.txt"},
        {"standard input", true, false, "-"},
        {"the last line, with no line end", true, true, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = "bwk_goal_value\n" + tooLong + (c.last ? "" : "\nbwk_goal_value 9\n");
        ProcessResult result;
        if (c.onStandardInput) {
            result = runHostsim({"--no-config"}, temp.path(), script);
        } else {
            result = runScript(script);
        }
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "bwk_goal_value = \"5\"\n") << "nothing after the long line runs";
        EXPECT_EQ(result.err, "hostsim: " + std::string(c.input) +
                                  ":2: line 2 is longer than 1 MiB: skipped (it starts \"" + shown +
                                  "\")\n");
    }

    // A line of exactly 1 MiB still runs: a blank one does nothing.
    ProcessResult longest =
        runScript("bwk_goal_value 7\n" + std::string(kMebibyte, ' ') + "\nbwk_goal_value\n");
    EXPECT_EQ(longest.exitCode, 0) << longest.err.substr(0, 200);
    EXPECT_EQ(longest.out, "bwk_goal_value = \"7\"\n");
}

TEST_F(Hostsim, APluginThatFailsToLoadGivesStatusOneAndTheRunGoesOn) {
    fs::create_directories(temp.path() / "root" / "data");
    writeFile(temp.path() / "root" / "data" / "Brawlkeeper", "not a folder");
    ProcessResult result = runScript("sim_match local\nsim_player none\n", {"--root", "root"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("plugin Brawlkeeper failed to load: "), std::string::npos);

    result = runScript("sim_match local\nsim_nope\n", {"--root", "root"});
    EXPECT_EQ(result.exitCode, 2) << "a bad line wins over a failed load";
}

TEST_F(Hostsim, AGivenDataFolderIsUsedAsItIsAndNeverCreated) {
    ProcessResult result = runScript("", {"--data", "nowhere"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(fs::exists(temp.path() / "nowhere"));
    EXPECT_TRUE(fs::is_directory(temp.path() / "hostsim-root" / "plugins" / "settings"));
    EXPECT_FALSE(fs::exists(temp.path() / "hostsim-root" / "data"));

    fs::create_directories(temp.path() / "elsewhere");
    result = runScript("sim_files\n", {"--data", "elsewhere"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(temp.path() / "elsewhere" / "Brawlkeeper" / "time.txt"));
    EXPECT_NE(result.out.find("time.txt: \"5:00\""), std::string::npos);
}

TEST_F(Hostsim, ReadsStandardInputAndUnloadsCleanly) {
    writeFile(temp.path() / "empty.txt", "");
    ProcessResult result = runHostsim({"--no-config", "empty.txt", "-"}, temp.path(),
                                      "bwk_enable 1\nsim_stat Goal orange\nsim_unload\n"
                                      "sim_unload\n");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("hostsim: -:4: sim_unload: no plugin is loaded"), std::string::npos)
        << result.err;
    EXPECT_EQ(readFile(temp.path() / "hostsim-root" / "data" / "Brawlkeeper" / "orangeGoals.txt"),
              "1");
}

TEST_F(Hostsim, RefusesUnknownOptionsAndAMissingPlugin) {
    EXPECT_EQ(runHostsim({"--colour"}, temp.path()).exitCode, 2);
    ProcessResult result = runScript("sim_match local\n", {"--plugin", "missing.so"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot load plugin ./missing.so"), std::string::npos);
}

TEST_F(Hostsim, AnEmptyFolderOptionIsRefused) {
    for (const char* option : {"--root", "--data", "--plugin"}) {
        ProcessResult result = runScript("bwk_goal_value\n", {option, ""});
        EXPECT_EQ(result.exitCode, 2) << option;
        EXPECT_EQ(result.out, "") << option;
        EXPECT_TRUE(result.err.starts_with("hostsim: " + std::string(option) +
                                           " needs a file or folder name, not an empty one\n"))
            << result.err;
    }
    EXPECT_FALSE(fs::exists(temp.path() / "hostsim-root"));
}

TEST_F(Hostsim, AScriptThatCannotBeReadStopsTheRunBeforeAnythingRuns) {
    writeFile(temp.path() / "first.txt", "bwk_goal_value\n");
    fs::create_directory(temp.path() / "folder.txt");
    struct Case {
        const char* script;
        const char* reason;
    } cases[] = {
        {"folder.txt", "Is a directory"},
        {"missing.txt", "No such file or directory"},
    };
    for (const auto& c : cases) {
        ProcessResult result = runHostsim({"first.txt", c.script, "first.txt"}, temp.path());
        EXPECT_EQ(result.exitCode, 2) << c.script;
        EXPECT_EQ(result.out, "") << c.script;
        EXPECT_EQ(result.err,
                  "hostsim: cannot read " + std::string(c.script) + ": " + c.reason + "\n");
        EXPECT_FALSE(fs::exists(temp.path() / "hostsim-root")) << "the plugin was loaded";
    }
}

TEST_F(Hostsim, FoldersAndFilesNamedOutsideAsciiWork) {
    // Letters outside any one code page, in the working folder, the root, the
    // data folder, the script and the plugin's name, all given as arguments.
    const fs::path dir = temp.path() / fs::path(u8"Ärbeit");
    const fs::path data = temp.path() / fs::path(u8"Zoë 日本");
    fs::create_directories(dir);
    fs::create_directories(data);
    writeFile(dir / fs::path(u8"Spiel ü.txt"), "bwk_enable 1\nsim_stat Goal blue\nsim_files\n");
    ProcessResult result =
        runHostsim({"--root", "Rööt ñ", "--data", hostsim::utf8Text(data), "Spiel ü.txt"}, dir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("blueGoals.txt: \"1\""), std::string::npos) << result.out;
    EXPECT_EQ(readFile(data / "Brawlkeeper" / "blueGoals.txt"), "1");
    EXPECT_EQ(readFile(data / "Brawlkeeper" / "time.txt"), "5:00");
    const fs::path root = dir / fs::path(u8"Rööt ñ");
    EXPECT_TRUE(fs::is_regular_file(root / "plugins" / "settings" / "Brawlkeeper.set"));
    EXPECT_TRUE(fs::is_regular_file(root / "cfg" / "config.cfg"));

    // Messages name such a path in UTF-8.
    result = runHostsim({"--no-config", "--plugin", "Plügin 日本.dll"}, dir, "");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("hostsim: cannot load plugin ./Plügin 日本.dll: "), std::string::npos)
        << result.err;
}

TEST_F(Hostsim, AByteOrderMarkAtTheStartIsSkipped) {
    const std::string mark = "\xEF\xBB\xBF";
    ProcessResult result = runScript(mark + "bwk_goal_value\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "bwk_goal_value = \"5\"\n");

    result = runHostsim({"--no-config"}, temp.path(), mark + "bwk_goal_value\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "bwk_goal_value = \"5\"\n");

    // Only at the very start: anywhere else it is part of a name.
    result = runScript("bwk_goal_value\n" + mark + "bwk_goal_value\n");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("script.txt:2: unknown command or variable"), std::string::npos);
}

// hostsim's output is its trace: a console that takes nothing is waited for
// and every line kept, but a stop signal still ends the run while it waits
// (on Windows a Ctrl+C, whose handler runs on a thread of its own while the
// write waits on the main one).
TEST_F(Hostsim, AConsoleNobodyReadsKeepsEveryLineAndASignalStillEndsTheRun) {
    using Clock = std::chrono::steady_clock;
    constexpr int kAnswers = 20000;  // far more than a pipe holds
    std::string script;
    for (int i = 0; i < kAnswers; ++i) script += "bwk_goal_value\n";
    writeFile(temp.path() / "answers.txt", script);
    const std::string answer = "bwk_goal_value = \"5\"\n";
    for (bool readAgain : {false, true}) {
        SCOPED_TRACE(readAgain ? "read again" : "never read");
        HostsimProcess hostsim({"--no-config", "answers.txt"}, temp.path(), {.outputPipe = true});
        if (!readAgain) {
            // Its first output comes after its handlers are in place, which a
            // loaded machine under Wine can take longer than a moment to reach:
            // a stop before them would end the process some other way. What was
            // taken to see it is far less than the script writes, so the pipe
            // is full again long before the stop.
            auto started = Clock::now() + std::chrono::seconds(10);
            while (hostsim.pipedOutput().empty() && Clock::now() < started) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_FALSE(hostsim.pipedOutput().empty()) << "hostsim never wrote";
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            auto signalled = Clock::now();
            hostsim.signal(SIGINT);
            ProcessResult end = hostsim.finish();
            EXPECT_EQ(end.exitCode, 130) << end.err;
            EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(2));
            continue;
        }
        std::string output;
        auto end = Clock::now() + std::chrono::seconds(20);
        while ((output = hostsim.pipedOutput()).size() < kAnswers * answer.size() &&
               Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ProcessResult result = hostsim.finish();
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::string all;
        for (int i = 0; i < kAnswers; ++i) all += answer;
        EXPECT_TRUE(hostsim.pipedOutput() == all) << "lines were lost";
    }
}

}  // namespace
