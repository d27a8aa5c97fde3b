// The score operations as a user reaches them: counted events and the
// console's corrections, seen in the stream files and the overlay lines.
#include <gtest/gtest.h>

#include "host_fixture.h"

namespace {

using namespace bwktest;
using Cells = std::vector<std::string>;

class ScoreOps : public EnabledPluginFixture {};

TEST_F(ScoreOps, EachEventAddsOneAndItsPointValue) {
    runAll({"sim_stat Demolish blue", "sim_stat Demolition blue", "sim_stat Goal blue"});
    EXPECT_EQ(statFiles(), (Cells{"1", "1", "1", "9", "0", "0", "0", "0"}));
    // A new point value counts from the next event on; nothing is recomputed.
    run("bwk_goal_value 10");
    EXPECT_EQ(stat("bluePoints"), "9");
    run("sim_stat Goal blue");
    EXPECT_EQ(statFiles(), (Cells{"1", "1", "2", "19", "0", "0", "0", "0"}));
    EXPECT_EQ(overlayLines(),
              (std::vector<std::string>{"Blue Team", "Demolitions: 1", "Exterminations: 1",
                                        "Points: 19", "Orange Team", "Demolitions: 0",
                                        "Exterminations: 0", "Points: 0"}));
}

TEST_F(ScoreOps, CorrectionsMovePointsByTheChangeAgainstTheTable) {
    run("sim_stat Demolition blue");
    run("bwk_blue_set_exterms 4");
    EXPECT_EQ(stat("blueExterminations"), "4");
    EXPECT_EQ(stat("bluePoints"), "12");
    run("bwk_blue_set_exterms 1");
    EXPECT_EQ(stat("bluePoints"), "3");
    // Events since the variable was last set do not matter: the table does.
    runAll({"sim_stat Demolition blue", "sim_stat Demolition blue", "bwk_blue_set_exterms 1"});
    EXPECT_EQ(stat("blueExterminations"), "1");
    EXPECT_EQ(stat("bluePoints"), "3");
}

TEST_F(ScoreOps, LoweringAfterARaisedValueTakesOffMore) {
    runAll({"sim_stat Demolish orange", "bwk_demolition_value 4", "bwk_orange_set_demos 0"});
    EXPECT_EQ(stat("orangeDemolitions"), "0");
    EXPECT_EQ(stat("orangePoints"), "-3");
    EXPECT_EQ(overlayLines()[7], "Points: -3");
}

TEST_F(ScoreOps, SettingPointsOverwritesAndTheCountersStay) {
    runAll({"sim_stat Goal orange", "bwk_orange_set_points 50"});
    EXPECT_EQ(statFiles(), (Cells{"0", "0", "0", "0", "0", "0", "1", "50"}));
    run("sim_stat Goal orange");
    EXPECT_EQ(stat("orangePoints"), "55");
}

TEST_F(ScoreOps, NegativePointValuesLowerPoints) {
    runAll({"bwk_goal_value -4", "sim_stat Goal orange"});
    EXPECT_EQ(stat("orangePoints"), "-4");
}

TEST_F(ScoreOps, SettingACounterToItsValueStillRewritesBothFiles) {
    run("sim_stat Goal blue");
    writeFile(streamFile("blueGoals.txt"), "stale");
    writeFile(streamFile("bluePoints.txt"), "stale");
    writeFile(streamFile("blueDemolitions.txt"), "untouched");
    run("bwk_blue_set_goals 1");
    expectStream("blueGoals.txt", "1");
    expectStream("bluePoints.txt", "5");
    expectStream("blueDemolitions.txt", "untouched");
}

TEST_F(ScoreOps, CountersAndPointsStopAtTheThirtyTwoBitLimits) {
    // The goal value reads as 2147483647: the second goal would pass the top.
    runAll({"bwk_goal_value 99999999999", "sim_stat Goal blue", "sim_stat Goal blue"});
    expectStream("bluePoints.txt", "2147483647");
    runAll({"bwk_goal_value -99999999999", "sim_stat Goal orange", "sim_stat Goal orange"});
    expectStream("orangePoints.txt", "-2147483648");

    // The set-stat variables accept no negative text, but any large one.
    runAll({"bwk_goal_value 5", "bwk_orange_set_points 0", "bwk_orange_set_goals 2147483647"});
    // The correction's points stop at the top, and on the way down at the bottom.
    expectStream("orangePoints.txt", "2147483647");
    run("sim_stat Goal orange");
    expectStream("orangeGoals.txt", "2147483647");
    run("bwk_orange_set_goals 0");
    expectStream("orangePoints.txt", "-2147483648");
}

TEST_F(ScoreOps, ResetZeroesTheBoardAndKeepsValuesAndLabels) {
    runAll({"bwk_set_render_points \"Pts \"", "bwk_goal_value 2", "sim_stat Goal blue",
            "sim_stat Demolish orange", "sim_match local", "sim_clock 42"});
    expectStream("time.txt", "0:42");
    run("bwk_reset with some arguments");
    EXPECT_EQ(statFiles(), (Cells{"0", "0", "0", "0", "0", "0", "0", "0"}));
    expectStream("time.txt", "5:00");
    EXPECT_EQ(overlayLines()[3], "Pts 0");
    run("sim_stat Goal blue");
    EXPECT_EQ(stat("bluePoints"), "2");
}

}  // namespace
