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
