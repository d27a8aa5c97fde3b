// Stop signals end a hostsim run on Linux, and the variables are saved all
// the same.
#include <gtest/gtest.h>

#include <csignal>

#include "host_fixture.h"

namespace {

using namespace bwktest;

class SavedSettingsSignals : public ::testing::Test {
  protected:
    fs::path config() const { return temp.path() / "root" / "cfg" / "config.cfg"; }
    TempDir temp;
};

TEST_F(SavedSettingsSignals, ASignalEndsTheRunAfterTheRunningLineAndTheSettingsAreSaved) {
    struct Case {
        int signal;
        int exitCode;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        fs::remove_all(temp.path() / "root");
        HostsimProcess process({"--root", "root"}, temp.path());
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

}  // namespace
