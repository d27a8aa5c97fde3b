// The layer both host programs share, driven as brawlkeeper drives it: a run
// over a root without the sim_ commands, one console line at a time, named
// after its program; the arguments both programs take.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "console_runner.h"
#include "harness.h"
#include "host_run.h"
#include "platform.h"
#include "program_options.h"

namespace {

using namespace bwktest;
using namespace hostsim;

// Opens runs in-process through HostRun, feeds them single console lines and reads back their
// output, errors, exit status and saved settings. The fixture owns the folder and the two streams;
// a run gets pointers to the streams, so they have to outlive it, and it holds its root until
// destroyed. The remaining tests cover argument reading and the choice of the plugin file, and
// need no run.
class HostRunTest : public ::testing::Test {
  protected:
    std::unique_ptr<HostRun> open() {
        return HostRun::open({"brawlkeeper", temp.path() / "root", std::nullopt, &out, &err},
                             /*useConfig=*/true);
    }
    // The exchange empties the stream in place, so the pointer the run holds stays good and the
    // next call returns just what was written since this one.
    std::string takeOutput() { return std::exchange(out, {}).str(); }
    std::string takeErrors() { return std::exchange(err, {}).str(); }

    TempDir temp;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(HostRunTest, ARunWithoutSimCommandsNamesItsProgramAndKeepsItsSettings) {
    auto run = open();
    ASSERT_NE(run, nullptr) << takeErrors();
    ASSERT_TRUE(run->host().loadPlugin(pluginPath())) << takeErrors();
    struct Case {
        ConsoleLine line;
        bool runs;
        const char* errors;
    } cases[] = {
        {{"\xEF\xBB\xBF"
          "bwk_goal_value 9",
          1},
         true,
         ""},
        {{"sim_stat Goal blue", 2},
         false,
         "brawlkeeper: -:2: unknown command or variable: sim_stat\n"},
        {{"\xEF\xBB\xBF"
          "bwk_goal_value",
          3},
         false,
         "brawlkeeper: -:3: unknown command or variable: \xEF\xBB\xBF"
         "bwk_goal_value\n"},
        {{"bwk_goal_value", 4}, true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runConsoleLine(run->host(), "-", c.line), c.runs) << c.line.text;
        EXPECT_EQ(takeErrors(), c.errors) << c.line.text;
    }
    EXPECT_EQ(takeOutput(), "bwk_goal_value = \"9\"\n");
    // Two lines failed above, yet the status is 0: finish learns of failed lines through
    // runFailed.
    EXPECT_EQ(run->finish(/*runFailed=*/false), 0);
    EXPECT_NE(readFile(temp.path() / "root" / "cfg" / "config.cfg")->find("bwk_goal_value \"9\""),
              std::string::npos);

    // Needed before the next open(): in a bare run = open() the old run would still hold the root
    // while the new one asks for it, and the result would be null.
    run.reset();  // the lock goes with the run
    run = open();
    ASSERT_NE(run, nullptr) << takeErrors();
    ASSERT_TRUE(run->host().loadPlugin(pluginPath())) << takeErrors();
    EXPECT_TRUE(runConsoleLine(run->host(), "-", {"bwk_goal_value", 1}));
    EXPECT_EQ(takeOutput(), "bwk_goal_value = \"9\"\n");
    EXPECT_EQ(run->finish(/*runFailed=*/false), 0);

    run.reset();  // the lock goes with the run
    run = open();
    ASSERT_NE(run, nullptr) << takeErrors();
    EXPECT_FALSE(run->host().loadPlugin(temp.path() / "missing.so"));
    EXPECT_EQ(takeErrors().rfind("brawlkeeper: cannot load plugin ", 0), 0u);
    // A failed load is remembered by the run itself, so the status is 1 even with runFailed false.
    EXPECT_EQ(run->finish(/*runFailed=*/false), 1);
}

TEST_F(HostRunTest, EitherProgramHoldingARootKeepsTheOtherOut) {
    {
        auto held = open();
        ASSERT_NE(held, nullptr) << takeErrors();
        EXPECT_EQ(open(), nullptr);
        EXPECT_EQ(takeErrors(), "brawlkeeper: " + (temp.path() / "root").generic_string() +
                                    " is in use by another brawlkeeper\n");
        // A second process started in temp.path(), so its relative root is the same folder as the
        // one held here.
        ProcessResult hostsim = runHostsim({"--root", "root"}, temp.path(), "bwk_goal_value\n");
        EXPECT_EQ(hostsim.exitCode, 2);
        EXPECT_EQ(hostsim.err, "hostsim: root is in use by another hostsim\n");
    }
    auto again = open();
    EXPECT_NE(again, nullptr) << takeErrors();
}

TEST(ProgramOptions, TheCommonOptionsAndTheProblemsOfAValue) {
    struct Case {
        std::vector<std::string> args;
        const char* problem;  // "" for none
        const char* plugin;
        const char* root;
        bool useConfig;
        std::vector<std::string> others;
    } cases[] = {
        {{"p"}, "", "", "default", true, {}},
        {{"p", "--root", "r", "x", "--no-config", "--plugin", "lib.so", "-"},
         "",
         "lib.so",
         "r",
         false,
         {"x", "-"}},
        {{"p", "--root"}, "--root needs a value", "", "default", true, {}},
        {{"p", "--plugin", "", "x"},
         "--plugin needs a file or folder name, not an empty one",
         "",
         "default",
         true,
         {}},
    };
    for (const Case& c : cases) {
        Arguments arguments(c.args);
        CommonOptions options{{}, "default", true};
        std::vector<std::string> others;
        // A common option takes its own value off arguments, so r and lib.so do not reach others.
        // After a problem next() yields nothing more: in the last row x is not handed on.
        while (auto argument = arguments.next()) {
            if (!readCommonOption(arguments, *argument, options)) others.push_back(*argument);
        }
        EXPECT_EQ(arguments.problem().value_or(""), c.problem) << c.args.size();
        EXPECT_EQ(options.plugin, c.plugin);
        EXPECT_EQ(options.root, c.root);
        EXPECT_EQ(options.useConfig, c.useConfig);
        EXPECT_EQ(others, c.others);
    }
    // A folder in front of a bare name keeps the system's loader from looking along the library
    // search path.
    EXPECT_EQ(pluginToLoad("lib.so", "p"), fs::path("./") / "lib.so");
    EXPECT_EQ(pluginToLoad("", "p").filename(), kPluginFileName);
}

}  // namespace

// The Linux download puts the program in bin/ and the plugin in
// lib/brawlkeeper/; a build folder and the Windows download put them side
// by side. The one beside the program wins.
TEST(DefaultPlugin, BesideTheProgramFirstThenTheInstalledLibraryFolder) {
    struct Case {
        bool beside;
        bool installed;
        const char* expected;
    };
    const Case cases[] = {
        {true, true, "bin"},
        {true, false, "bin"},
        {false, true, "lib/brawlkeeper"},
        {false, false, "bin"},
    };
    for (const Case& c : cases) {
        TempDir temp;
        fs::create_directories(temp.path() / "bin");
        fs::create_directories(temp.path() / "lib" / "brawlkeeper");
        // The unnamed stream creates an empty file and closes it at once; being there is all that
        // counts.
        if (c.beside) std::ofstream(temp.path() / "bin" / kPluginFileName);
        if (c.installed) std::ofstream(temp.path() / "lib" / "brawlkeeper" / kPluginFileName);
        EXPECT_EQ(pluginNear(temp.path() / "bin"),
                  temp.path() / fs::path(c.expected) / kPluginFileName)
            << c.beside << c.installed;
    }
}
