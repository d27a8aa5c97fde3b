// On Linux: stop signals end a hostsim run and the variables are saved all
// the same; a failing standard output is reported; a root stays in use for
// exactly as long as its hostsim lives.
#include <gtest/gtest.h>

#include <csignal>

#include "host_fixture.h"

namespace {

using namespace bwktest;

class SavedSettingsSignals : public ::testing::Test {
  protected:
    // Matches the relative "--root root" that each test passes, because the processes run with
    // temp.path() as their working folder.
    fs::path config() const { return temp.path() / "root" / "cfg" / "config.cfg"; }
    TempDir temp;
};

TEST_F(SavedSettingsSignals, ASignalEndsTheRunAfterTheRunningLineAndTheSettingsAreSaved) {
    // Each exit code is 128 plus the signal's number: SIGINT is 2 and gives 130, SIGTERM is 15 and
    // gives 143, SIGHUP is 1 and gives 129.
    struct Case {
        int signal;
        int exitCode;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        // Starts each case without a config, so a value saved by the case before cannot satisfy
        // this one.
        fs::remove_all(temp.path() / "root");
        HostsimProcess process({"--root", "root"}, temp.path());
        // Uses the expected exit code as the value too, so each case looks for a number of its own
        // in the output and in the file.
        process.send("bwk_goal_value " + std::to_string(c.exitCode) + "\nbwk_goal_value\n");
        // Once the value is printed, hostsim waits on a pipe that stays open.
        ASSERT_TRUE(process.waitForOutput("bwk_goal_value = \"" + std::to_string(c.exitCode)));
        process.signal(c.signal);
        ProcessResult result = process.finish();
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        auto saved = readFile(config());
        ASSERT_TRUE(saved.has_value());
        EXPECT_NE(saved->find("bwk_goal_value \"" + std::to_string(c.exitCode) + "\"\n"),
                  std::string::npos)
            << *saved;
    }
}

TEST_F(SavedSettingsSignals, AFullStandardOutputIsReportedOnceAndTheRunGoesOn) {
    // Two lines of the script print and both writes fail, yet one message is expected. The last
    // line comes after those failures, so finding its value in the file shows that the run went
    // on.
    ProcessResult run = runHostsim({"--root", "root"}, temp.path(),
                                   "bwk_goal_value 9\nbwk_goal_value\nbwk_goal_value\n"
                                   "bwk_demolition_value 7\n",
                                   StandardOutput::FullDevice);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "hostsim: cannot write standard output: No space left on device\n");
    auto saved = readFile(config());
    ASSERT_TRUE(saved.has_value());
    EXPECT_NE(saved->find("bwk_demolition_value \"7\"\n"), std::string::npos) << *saved;
}

TEST_F(SavedSettingsSignals, ARootIsInUseUntilItsHostsimEndsHoweverItEnds) {
    HostsimProcess first({"--root", "root"}, temp.path());
    first.send("bwk_goal_value 9\nbwk_goal_value\n");
    // The answer proves that the first process is up and has its root before the second one tries
    // for it. Without this wait the two would race.
    ASSERT_TRUE(first.waitForOutput("bwk_goal_value = \"9\""));
    ProcessResult second = runHostsim({"--root", "root", "--no-config"}, temp.path());
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_EQ(second.err, "hostsim: root is in use by another hostsim\n");

    // Killed outright, it saves nothing and leaves no lock behind.
    first.signal(SIGKILL);
    // SIGKILL is 9, so this is 137.
    EXPECT_EQ(first.finish().exitCode, 128 + SIGKILL);
    ProcessResult third = runHostsim({"--root", "root"}, temp.path(), "bwk_goal_value\n");
    EXPECT_EQ(third.exitCode, 0) << third.err;
    EXPECT_EQ(third.out, "bwk_goal_value = \"5\"\n") << "nothing was saved";
}

TEST_F(SavedSettingsSignals, ADanglingLinkKeepsItsPlaceAndItsTargetIsWritten) {
    fs::create_directories(config().parent_path());
    // A link's relative target is resolved from the folder the link is in, here root/cfg, so it
    // leads to root/saved/brawl.cfg. The folder saved is made next but the file is not, which
    // leaves the link dangling when the run starts.
    fs::create_symlink("../saved/brawl.cfg", config());
    fs::create_directories(temp.path() / "root" / "saved");
    ProcessResult run = runHostsim({"--root", "root"}, temp.path(), "bwk_goal_value 9\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(config()));
    auto saved = readFile(temp.path() / "root" / "saved" / "brawl.cfg");
    ASSERT_TRUE(saved.has_value());
    EXPECT_NE(saved->find("bwk_goal_value \"9\"\n"), std::string::npos) << *saved;
}

}  // namespace
