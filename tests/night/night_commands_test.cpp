// bwk_add and bwk_undo as a person running a brawl night uses them, bound to
// keys: through the real library in the host, seen in the stream files, the
// console and the overlay.
#include <gtest/gtest.h>

#include "host_fixture.h"

namespace {

using namespace bwktest;
using Cells = std::vector<std::string>;

// Drives bwk_add and bwk_undo through console lines and compares the eight stat files, the console
// text and the overlay before and after. The fixture loads the plugin without enabling it, so a
// test that reads the overlay first runs bwk_enable. Reading the output with takeOutput also
// empties it, so the tests call it just before the line under test to drop what the set-up
// printed. Undo works on a history of changes to the stat cells, and several checks depend on
// exactly which lines entered that history.
const char* const kAddUsage =
    "[Brawlkeeper] bwk_add: usage: bwk_add blue|orange demolitions|exterminations|goals|points "
    "[N]\n";

// Loaded and left switched off: corrections work either way.
class NightCommands : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        // A fatal failure in SetUp keeps gtest from running the test body, so a failed load is
        // reported here with the host's errors.
        ASSERT_TRUE(load()) << takeErrors();
        takeOutput();
    }
};

// The cells are blue's demolitions, exterminations, goals and points, then orange's same four. A
// demolition adds 1 point and an extermination 3; a goal adds whatever bwk_goal_value holds, 5
// unless a case changes it.
TEST_F(NightCommands, AddMovesACellAsACorrectionDoes) {
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::string line;
        Cells after;  // the eight stat files
    } cases[] = {
        {"one goal by default", {}, "bwk_add blue goals", {"0", "0", "1", "5", "0", "0", "0", "0"}},
        {"the short kind words",
         {},
         "bwk_add orange demos 3",
         {"0", "0", "0", "0", "3", "0", "0", "3"}},
        {"exterminations, taken away",
         {"bwk_blue_set_exterms 2"},
         "bwk_add blue exterms -1",
         {"0", "1", "0", "3", "0", "0", "0", "0"}},
        {"a counter stops at 0 and its points move by what it moved",
         {"bwk_blue_set_goals 1", "bwk_blue_set_demos 2"},
         "bwk_add blue goals -3",
         {"2", "0", "0", "2", "0", "0", "0", "0"}},
        {"points alone, with a sign",
         {},
         "bwk_add orange points +7",
         {"0", "0", "0", "0", "0", "0", "0", "7"}},
        {"points alone stop at 0",
         {"bwk_blue_set_points 10"},
         "bwk_add blue points -15",
         {"0", "0", "0", "0", "0", "0", "0", "0"}},
        {"points below 0 go no lower",
         {"bwk_goal_value -2", "bwk_blue_set_goals 2"},
         "bwk_add blue points -1",
         {"0", "0", "2", "-4", "0", "0", "0", "0"}},
        {"a negative point value through a counter",
         {"bwk_goal_value -2", "bwk_blue_set_goals 3"},
         "bwk_add blue goals -1",
         {"0", "0", "2", "-4", "0", "0", "0", "0"}},
        {"points stop at the top",
         {"bwk_orange_set_points 2147483000"},
         "bwk_add orange points 1000",
         {"0", "0", "0", "0", "0", "0", "0", "2147483647"}},
        {"a counter stops at the top",
         {"bwk_orange_set_goals 2147483645"},
         "bwk_add orange goals 5",
         {"0", "0", "0", "0", "0", "0", "2147483647", "2147483647"}},
        {"0 changes nothing",
         {"bwk_blue_set_goals 1"},
         "bwk_add blue goals 0",
         {"0", "0", "1", "5", "0", "0", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run("bwk_reset");
        // Two cases set the goal value to -2, so each pass puts 5 back before its own lines run.
        run("bwk_goal_value 5");
        for (const std::string& line : c.before) run(line);
        takeOutput();
        // Points follow the real movement of the counter, not the number asked for. One goal and
        // two demolitions make 7 points; -3 can take away just the one goal, so 5 points go and 2
        // stay. With goals worth -2, taking one of three moves the points from -6 up to -4.
        run(c.line);
        EXPECT_EQ(statFiles(), c.after);
        EXPECT_EQ(takeOutput(), "");
    }
    // The overlay follows, and the set variables keep their own texts.
    run("bwk_reset");
    run("bwk_add orange demolitions 4");
    run("bwk_enable 1");
    EXPECT_EQ(overlayLines().at(5), "Demolitions: 4");
    takeOutput();
    // A variable named without a value prints its text, which is still 0 although the cell now
    // holds 4.
    run("bwk_orange_set_demos");
    EXPECT_EQ(takeOutput(), "bwk_orange_set_demos = \"0\"\n");
}

// Kinds are case-sensitive, and N must be a whole decimal number that fits a 32-bit int:
// 2147483648 and -2147483649 are each one step outside. A refused line prints the usage and leaves
// all eight cells as they were.
TEST_F(NightCommands, AnythingButAnAddIsItsUsageAndChangesNothing) {
    run("bwk_blue_set_goals 2");
    const Cells before = statFiles();
    takeOutput();
    for (const char* line :
         {"bwk_add", "bwk_add blue", "bwk_add green goals", "bwk_add blue saves",
          "bwk_add blue Goals", "bwk_add blue goals 1.5", "bwk_add blue goals 2147483648",
          "bwk_add blue goals -2147483649", "bwk_add blue goals +-1", "bwk_add blue goals 0x10",
          "bwk_add blue goals ''", "bwk_add blue goals 1 2"}) {
        SCOPED_TRACE(line);
        run(line);
        EXPECT_EQ(takeOutput(), kAddUsage);
        EXPECT_EQ(statFiles(), before);
    }
    // Twelve refused lines stand between the set and this undo, so naming the set proves that none
    // of them entered the history. The totals in brackets are the points after the undo.
    run("bwk_undo");
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] undone: bwk_blue_set_goals 2 (blue 0, orange 0)\n")
        << "a usage is not a change";
}

// The message names the change taken back, then both teams' points once it is gone. An add is
// named in its full form, so exterms +2 reads exterminations 2.
TEST_F(NightCommands, UndoTakesEachKindOfChangeBack) {
    run("bwk_enable 1");
    runAll({"sim_match local", "sim_clock 250"});
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string undone;
    } cases[] = {
        {"a stat message", {"sim_stat Goal blue"}, "Goal for blue (blue 12, orange 3)"},
        {"a demolition", {"sim_stat Demolish orange"}, "Demolish for orange (blue 12, orange 3)"},
        {"a set variable", {"bwk_blue_set_goals 7"}, "bwk_blue_set_goals 7 (blue 12, orange 3)"},
        {"a points variable",
         {"bwk_orange_set_points 40"},
         "bwk_orange_set_points 40 (blue 12, orange 3)"},
        {"an add, in canonical form",
         {"bwk_add orange exterms +2"},
         "bwk_add orange exterminations 2 (blue 12, orange 3)"},
        {"a reset", {"bwk_reset"}, "reset (blue 12, orange 3)"},
        {"a match start", {"sim_match_start"}, "match start (blue 12, orange 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two goals and two demolitions give blue 10 + 2 = 12 points, and one extermination gives
        // orange 3, the totals each message must end with.
        runAll({"bwk_reset", "bwk_blue_set_goals 2", "bwk_blue_set_demos 2",
                "bwk_orange_set_exterms 1"});
        run("sim_clock 250");
        const Cells before = statFiles();
        for (const std::string& line : c.lines) run(line);
        // The line has to move a cell, or bwk_undo would take back the last set-up line instead.
        ASSERT_NE(statFiles(), before);
        takeOutput();
        run("bwk_undo");
        EXPECT_EQ(takeOutput(), "[Brawlkeeper] undone: " + c.undone + "\n");
        EXPECT_EQ(statFiles(), before);
        EXPECT_EQ(overlayLines().at(3), "Points: 12");
    }
    // The clock stays as the last write left it: a reset's 5:00.
    expectStream("time.txt", "5:00");
}

TEST_F(NightCommands, UndoStepsBackThroughTheLastHundredChangesOnly) {
    // Steps that change no cell are no changes.
    runAll({"bwk_reset", "bwk_blue_set_goals 0", "bwk_add blue goals 0", "bwk_add blue goals -1"});
    run("bwk_undo");
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] bwk_undo: nothing to undo\n");

    // The history holds 100 changes, so the first two of these 102 adds drop out. A hundred undos
    // then leave 2 goals, worth 10 points, and the next undo finds nothing.
    for (int i = 0; i < 102; ++i) run("bwk_add orange goals");
    EXPECT_EQ(stat("orangeGoals"), "102");
    takeOutput();
    for (int i = 0; i < 100; ++i) run("bwk_undo");
    EXPECT_EQ(splitLines(takeOutput()).back(),
              "[Brawlkeeper] undone: bwk_add orange goals 1 (blue 0, orange 10)");
    EXPECT_EQ(stat("orangeGoals"), "2");
    run("bwk_undo");
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] bwk_undo: nothing to undo\n");
    EXPECT_EQ(stat("orangeGoals"), "2");
    // An extra word gets the usage, even when the history is empty.
    run("bwk_undo again");
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] bwk_undo: usage: bwk_undo\n");
}

TEST_F(NightCommands, UndoLeavesValuesLabelsVariablesAndTheSpectatorTurnAlone) {
    runAll({"bwk_enable 1", "sim_match local", "sim_player spectator"});
    // Spectating counts every other message: the first counts, the second does not.
    runAll({"sim_stat Goal blue", "sim_stat Goal blue", "bwk_goal_value 9",
            "bwk_set_render_points \"Pts: \"", "bwk_blue_set_demos 3"});
    // Two undos are enough, because just two of the five lines moved a cell: the first goal and
    // the demolitions set to 3. The skipped message, the goal value and the label are not in the
    // history.
    run("bwk_undo");
    run("bwk_undo");
    EXPECT_EQ(statFiles(), (Cells{"0", "0", "0", "0", "0", "0", "0", "0"}));
    takeOutput();
    runAll({"bwk_goal_value", "bwk_blue_set_demos"});
    EXPECT_EQ(takeOutput(), "bwk_goal_value = \"9\"\nbwk_blue_set_demos = \"3\"\n");
    EXPECT_EQ(overlayLines().at(3), "Pts: 0");
    // The turn goes on from where it was: this message counts, the next not.
    runAll({"sim_stat Goal blue", "sim_stat Goal blue"});
    // One goal at the kept value of 9 makes 9 points; counting both messages would give 18.
    EXPECT_EQ(stat("bluePoints"), "9");

    // A load starts with nothing to undo.
    run("sim_unload");
    // The goal just counted was never undone, so the empty history below comes from the load.
    run("sim_load");
    takeOutput();
    run("bwk_undo");
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] bwk_undo: nothing to undo\n");
}

}  // namespace
