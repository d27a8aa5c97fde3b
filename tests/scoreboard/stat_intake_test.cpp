// Stat-ticker messages as the game shows them, through the real hook.
#include <gtest/gtest.h>

#include "host_fixture.h"

namespace {

using namespace bwktest;
using Cells = std::vector<std::string>;

// Sends simulated stat messages to the enabled plugin and reads the outcome from its stream files
// and its log. A message counts if its name is listed and its receiver is on a team; while the
// player spectates, a toggle also lets through only every other such message. The toggle outlives
// a match, so the order of the commands within a test matters.
class StatIntake : public EnabledPluginFixture {};

TEST_F(StatIntake, NamesPickTheCounterAndTheReceiverPicksTheRow) {
    struct Case {
        const char* line;
        Cells cells;
    } cases[] = {
        {"sim_stat Demolish orange", {"0", "0", "0", "0", "1", "0", "0", "1"}},
        {"sim_stat Demolition blue", {"0", "1", "0", "3", "1", "0", "0", "1"}},
        {"sim_stat Goal orange", {"0", "1", "0", "3", "1", "0", "1", "6"}},
        {"sim_stat goal blue", {"0", "1", "0", "3", "1", "0", "1", "6"}},
        {"sim_stat Goals blue", {"0", "1", "0", "3", "1", "0", "1", "6"}},
        {"sim_stat \"Demolish \" blue", {"0", "1", "0", "3", "1", "0", "1", "6"}},
        {"sim_stat \"\" blue", {"0", "1", "0", "3", "1", "0", "1", "6"}},
        {"sim_stat Goal 1", {"0", "1", "0", "3", "1", "0", "2", "11"}},
    };
    // The board is not cleared between rows, so each row's cells include the earlier ones, blue's
    // four before orange's. Demolish adds 1 point, Demolition 3 and Goal 5: orange goes 1, 6, 11.
    // Names must match exactly, case and spaces included.
    for (const auto& c : cases) {
        run(c.line);
        EXPECT_EQ(statFiles(), c.cells) << c.line;
    }
}

TEST_F(StatIntake, UnlistedNamesWriteNothing) {
    for (int i = 0; i < 8; ++i) writeFile(streamFile("bluePoints.txt"), "marker");
    // Any rewrite would replace the marker, even one with an unchanged value.
    run("sim_stat Assist blue");
    expectStream("bluePoints.txt", "marker");
}

TEST_F(StatIntake, WhileSpectatingEverySecondMatchingMessageIsDropped) {
    run("sim_player spectator");
    runAll({"sim_stat Goal blue", "sim_stat Goal blue"});
    EXPECT_EQ(stat("blueGoals"), "1");
    run("sim_stat Goal blue");
    EXPECT_EQ(stat("blueGoals"), "2");
    // The toggle is shared across kinds and teams; other names do not move it.
    runAll({"sim_stat Demolish blue", "sim_stat Assist blue", "sim_stat Goal orange",
            "sim_stat Goal orange"});
    // The third goal left the toggle set, so Demolish is dropped, Assist ignored, the first orange
    // goal counted and the second dropped.
    EXPECT_EQ(statFiles(), (Cells{"0", "0", "2", "10", "0", "0", "1", "5"}));
}

TEST_F(StatIntake, TheToggleCarriesOverToTheNextSpectatedMatch) {
    runAll({"sim_player 2", "sim_stat Goal blue"});  // counted; the next one would drop
    // The match start clears the board but not the toggle: the count is 0 + 2, not 3.
    runAll({"sim_player orange", "sim_match_start", "sim_stat Goal blue", "sim_stat Goal blue"});
    EXPECT_EQ(stat("blueGoals"), "2") << "on a team every message counts";
    runAll({"sim_player spectator", "sim_stat Goal blue"});
    EXPECT_EQ(stat("blueGoals"), "2") << "left true by the earlier match: dropped";
    run("sim_stat Goal blue");
    EXPECT_EQ(stat("blueGoals"), "3");
}

TEST_F(StatIntake, WithoutAPlayerControllerEveryMessageCounts) {
    runAll({"sim_player none", "sim_stat Goal blue", "sim_stat Goal blue", "sim_stat Goal blue"});
    EXPECT_EQ(stat("blueGoals"), "3");
}

TEST_F(StatIntake, ANullReceiverIsLoggedAndDropped) {
    // Both lines are logged, so the receiver is checked whether or not the name is listed.
    runAll({"sim_player spectator", "sim_stat Goal null", "sim_stat Assist null"});
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] null receiver\n[Brawlkeeper] null receiver\n");
    EXPECT_EQ(statFiles(), (Cells{"0", "0", "0", "0", "0", "0", "0", "0"}));
    // The alternation did not move: the next message while spectating counts.
    run("sim_stat Goal orange");
    EXPECT_EQ(stat("orangeGoals"), "1");
}

TEST_F(StatIntake, AReceiverOnNeitherTeamChangesNothing) {
    run("sim_player spectator");
    writeFile(streamFile("orangePoints.txt"), "marker");
    for (const char* line : {"sim_stat Goal 2", "sim_stat Demolish 255", "sim_stat Demolition 8"}) {
        run(line);
    }
    // The marker shows that orange's points were not even rewritten.
    EXPECT_EQ(statFiles(), (Cells{"0", "0", "0", "0", "0", "0", "0", "marker"}));
    EXPECT_EQ(takeOutput(), "");
    run("sim_stat Goal blue");
    EXPECT_EQ(stat("blueGoals"), "1") << "the toggle was untouched";
}

TEST_F(StatIntake, NothingIsCountedWhileSwitchedOff) {
    // What arrives while switched off is not saved for later: after switching on, only the new
    // goal counts.
    runAll({"bwk_enable 0", "sim_stat Goal blue", "sim_match local", "sim_clock 12",
            "sim_match_start"});
    EXPECT_EQ(stat("blueGoals"), "0");
    expectStream("time.txt", "5:00");
    runAll({"bwk_enable 1", "sim_stat Goal blue"});
    EXPECT_EQ(stat("blueGoals"), "1");
}

}  // namespace
