// What a change of each variable does, seen in the stream files, the overlay
// lines and the next traced frame; and the twelve values taken at load.
#include <gtest/gtest.h>

#include <algorithm>

#include "host_fixture.h"

namespace {

using namespace bwktest;
using Cells = std::vector<std::string>;
using Lines = std::vector<std::string>;

// Compares whole trace lines, so a call has to be spelled with all its arguments. A part of a line
// is not enough.
bool contains(const Lines& trace, const std::string& call) {
    return std::find(trace.begin(), trace.end(), call) != trace.end();
}

// Blue has one goal (5 points), orange one demolition (1 point).
class Handlers : public EnabledPluginFixture {
  protected:
    // The base has to run first, since events count only once the plugin is loaded and enabled.
    // The check stops a test whose starting board is wrong, because the expected cells and lines
    // below are all worked out from that board.
    void SetUp() override {
        EnabledPluginFixture::SetUp();
        runAll({"sim_stat Goal blue", "sim_stat Demolish orange"});
        ASSERT_EQ(statFiles(), (Cells{"0", "0", "1", "5", "1", "0", "0", "1"}));
        takeOutput();
    }
};

TEST_F(Handlers, ScoreVariablesCorrectTheBoardAgainstTheTable) {
    struct Case {
        std::vector<std::string> lines;
        Cells cells;
    } cases[] = {
        // Point values only count from the next event on.
        {{"bwk_demolition_value 9"}, {"0", "0", "1", "5", "1", "0", "0", "1"}},
        {{"bwk_extermination_value 9"}, {"0", "0", "1", "5", "1", "0", "0", "1"}},
        {{"bwk_goal_value 9"}, {"0", "0", "1", "5", "1", "0", "0", "1"}},
        {{"bwk_goal_value 9", "sim_stat Goal blue"}, {"0", "0", "2", "14", "1", "0", "0", "1"}},
        {{"bwk_extermination_value 9", "sim_stat Demolition orange"},
         {"0", "0", "1", "5", "1", "1", "0", "10"}},
        // Counters move points by the change times the current point value.
        {{"bwk_blue_set_goals 3"}, {"0", "0", "3", "15", "1", "0", "0", "1"}},
        {{"bwk_blue_set_goals 0"}, {"0", "0", "0", "0", "1", "0", "0", "1"}},
        {{"bwk_blue_set_demos 2"}, {"2", "0", "1", "7", "1", "0", "0", "1"}},
        {{"bwk_blue_set_exterms 1"}, {"0", "1", "1", "8", "1", "0", "0", "1"}},
        {{"bwk_orange_set_demos 4"}, {"0", "0", "1", "5", "4", "0", "0", "4"}},
        {{"bwk_orange_set_exterms 2"}, {"0", "0", "1", "5", "1", "2", "0", "7"}},
        {{"bwk_orange_set_goals 1"}, {"0", "0", "1", "5", "1", "0", "1", "6"}},
        {{"bwk_goal_value 2", "bwk_blue_set_goals 3"}, {"0", "0", "3", "9", "1", "0", "0", "1"}},
        // The difference is taken against the table, not the variable's last value.
        {{"bwk_blue_set_goals 3", "sim_stat Goal blue", "bwk_blue_set_goals 3"},
         {"0", "0", "3", "15", "1", "0", "0", "1"}},
        // Points are set outright and the counters stay.
        {{"bwk_orange_set_points 7"}, {"0", "0", "1", "5", "1", "0", "0", "7"}},
        {{"bwk_blue_set_points 0"}, {"0", "0", "1", "0", "1", "0", "0", "1"}},
        {{"bwk_blue_set_points 0", "sim_stat Goal blue"}, {"0", "0", "2", "5", "1", "0", "0", "1"}},
        // Arguments to the reset command change nothing.
        {{"bwk_reset"}, Cells(8, "0")},
        {{"bwk_reset now please"}, Cells(8, "0")},
    };
    // The cases share one host, so each must end where the next begins. The point values go back
    // before the starting events are sent again: after "bwk_goal_value 9" the goal would otherwise
    // bring 9 points instead of 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        for (const auto& line : c.lines) run(line);
        // For example, setting 3 goals over 1 with a goal worth 2 adds 2 x 2 to the 5 points
        // already there, which makes 9; the first goal keeps its old worth. In the case with an
        // event in between, the table stands at 4 goals and 20 points, so setting 3 again takes
        // one goal and 5 points off.
        EXPECT_EQ(statFiles(), c.cells);
        // Back to the starting board and the default point values.
        runAll({"bwk_demolition_value 1", "bwk_extermination_value 3", "bwk_goal_value 5",
                "bwk_reset", "sim_stat Goal blue", "sim_stat Demolish orange"});
    }
}

TEST_F(Handlers, ResetWithArgumentsAlsoResetsTheClock) {
    // The clock stands at 1:40 before the reset, so the 5:00 below can only come from it.
    runAll({"sim_match local", "sim_clock 100", "bwk_reset 1 2 3"});
    expectStream("time.txt", "5:00");
    EXPECT_EQ(overlayLines()[3], "Points: 0");
}

TEST_F(Handlers, LabelsReplaceTheirPartOfTheDisplayLines) {
    struct Case {
        const char* line;
        Lines lines;
    } cases[] = {
        {"bwk_set_render_blue_team Bleus",
         {"Bleus", "Demolitions: 0", "Exterminations: 0", "Points: 5", "Orange Team",
          "Demolitions: 1", "Exterminations: 0", "Points: 1"}},
        {"bwk_set_render_orange_team \"The Oranges\"",
         {"Blue Team", "Demolitions: 0", "Exterminations: 0", "Points: 5", "The Oranges",
          "Demolitions: 1", "Exterminations: 0", "Points: 1"}},
        {"bwk_set_render_demolitions \"D: \"",
         {"Blue Team", "D: 0", "Exterminations: 0", "Points: 5", "Orange Team", "D: 1",
          "Exterminations: 0", "Points: 1"}},
        {"bwk_set_render_exterminations \"Exterms: \"",
         {"Blue Team", "Demolitions: 0", "Exterms: 0", "Points: 5", "Orange Team", "Demolitions: 1",
          "Exterms: 0", "Points: 1"}},
        {"bwk_set_render_points \"\"",
         {"Blue Team", "Demolitions: 0", "Exterminations: 0", "5", "Orange Team", "Demolitions: 1",
          "Exterminations: 0", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A label stays until it is changed, and each expected list has just one label replaced,
        // so every case starts the host again. The starting events are repeated because the board
        // starts empty too.
        startHost();
        ASSERT_TRUE(load());
        runAll({"bwk_enable 1", "sim_stat Goal blue", "sim_stat Demolish orange"});
        run(c.line);
        // A label is put in front of the number as it is, with its own trailing space. The empty
        // points label therefore leaves a bare "5" and "1".
        EXPECT_EQ(overlayLines(), c.lines);
    }
}

TEST_F(Handlers, StyleChangesShowInTheNextFrameAndDrawNothingThemselves) {
    struct Case {
        std::vector<std::string> lines;
        std::string call;  // a canvas call the next frame makes, and the one before did not
    } cases[] = {
        {{"bwk_enable_bg 1"}, "canvas FillBox 204 80"},
        {{"bwk_font_size 3"}, "canvas DrawString \"Blue Team\" 3 3 false false"},
        {{"bwk_blue_x_location 0.5"}, "canvas SetPosition 960 0"},
        {{"bwk_blue_y_location 0.5"}, "canvas SetPosition 1651 540"},
        {{"bwk_orange_x_location 0.25"}, "canvas SetPosition 480 129"},
        {{"bwk_orange_y_location 0.75"}, "canvas SetPosition 1651 810"},
        {{"bwk_blue_color #112233"}, "canvas SetColor 17 34 51 255"},
        {{"bwk_orange_color #44556677"}, "canvas SetColor 68 85 102 119"},
        {{"bwk_enable_bg 1", "bwk_blue_color_bg #01020304"}, "canvas SetColor 1 2 3 4"},
        {{"bwk_enable_bg 1", "bwk_orange_color_bg #05060708"}, "canvas SetColor 5 6 7 8"},
    };
    // One frame in the default style serves all cases, since each of them starts again from the
    // defaults.
    const Lines before = frameTrace();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        // Without this a case could pass on a call that the default style makes anyway.
        ASSERT_FALSE(contains(before, c.call));
        startHost();
        ASSERT_TRUE(load());
        runAll({"bwk_enable 1", "sim_stat Goal blue", "sim_stat Demolish orange"});
        takeOutput();
        for (const auto& line : c.lines) run(line);
        // The changes must have printed and drawn nothing by now. Taking the output here also
        // keeps it apart from the frame traced next.
        EXPECT_EQ(takeOutput(), "");
        // Positions are the fraction times a screen of 1920 by 1080 with the rest cut off: 0.5
        // gives 960, and the default 0.12 gives 129 from 129.6. Colours are read as pairs of hex
        // digits, so #112233 is 17 34 51, with an alpha of 255 when none is given.
        EXPECT_TRUE(contains(frameTrace(), c.call));
    }
}

TEST_F(Handlers, TheOverlaySwitchHidesBothBoxesUntilItIsOnAgain) {
    run("bwk_enable_overlay 0");
    // The trace has to be empty, so a hidden overlay may not even set a colour or a position.
    EXPECT_EQ(frameTrace(), Lines{});
    run("bwk_enable_overlay 1");
    EXPECT_EQ(overlayLines().size(), 8u);
}

// The twelve values taken at load: set while the plugin is away, they are in
// force after the next load just as if set while it was there.
class ValuesReadAtLoad : public HostFixture {};

TEST_F(ValuesReadAtLoad, AReloadedPluginUsesTheValuesTheHostKept) {
    // None of these equals its default, so a value the plugin failed to take at load would make
    // the last run differ from the one before it.
    const std::vector<std::string> values = {
        "bwk_demolition_value 2",    "bwk_extermination_value 7",
        "bwk_goal_value 11",         "bwk_font_size 3",
        "bwk_blue_x_location 0.1",   "bwk_blue_y_location 0.2",
        "bwk_orange_x_location 0.3", "bwk_orange_y_location 0.4",
        "bwk_blue_color #101112",    "bwk_blue_color_bg #20212223",
        "bwk_orange_color #303132",  "bwk_orange_color_bg #40414243",
    };
    // The background is switched on because its two colours would not show in the frame otherwise.
    // The three events use each point value once.
    const std::vector<std::string> match = {"bwk_enable 1", "bwk_enable_bg 1",
                                            "sim_stat Demolish blue", "sim_stat Goal blue",
                                            "sim_stat Demolition orange"};

    // Plays the same match and returns the files with the next frame. It expects a freshly loaded
    // plugin with an empty board, as counts left from an earlier match would be added in.
    auto playMatch = [&] {
        for (const auto& line : match) run(line);
        return std::make_pair(statFiles(), frameTrace());
    };

    // A run with nothing set, kept for the last comparison of the test.
    ASSERT_TRUE(load());
    const auto defaults = playMatch();

    startHost();
    ASSERT_TRUE(load());
    for (const auto& line : values) run(line);
    const auto setWhileLoaded = playMatch();
    // Blue has a demolition at 2 and a goal at 11, together 13; orange has one extermination at 7.
    EXPECT_EQ(setWhileLoaded.first, (Cells{"1", "0", "1", "13", "0", "1", "0", "7"}));

    startHost();
    ASSERT_TRUE(load());
    for (const auto& line : values) run(line);
    // The variables are set before the unload and not touched after the load, so the new instance
    // can know them only by reading them from the host. The match is played afterwards, on its
    // empty board.
    runAll({"sim_unload", "sim_load"});
    const auto setBeforeLoad = playMatch();

    EXPECT_EQ(setBeforeLoad.first, setWhileLoaded.first);
    EXPECT_EQ(setBeforeLoad.second, setWhileLoaded.second);
    // Guards the two comparisons above: they would also hold if the values had no effect in either
    // run.
    EXPECT_NE(setBeforeLoad.second, defaults.second);
}

TEST_F(ValuesReadAtLoad, TheSwitchesAreNotReadAtRegistration) {
    // Texts the host holds before the plugin ever loaded, replayed after its onLoad.
    host().keepTexts({{"bwk_enable_overlay", "0", "", ""}, {"bwk_enable_bg", "1", "", ""}});
    ASSERT_TRUE(load());
    // Sent before the plugin is enabled, so this goal must be lost.
    run("sim_stat Goal blue");
    EXPECT_EQ(statFiles(), Cells(8, "0")) << "loading never switches the plugin on";
    // The replayed switches took effect through their handlers, not at registration.
    run("bwk_enable 1");
    // The plugin is on now, but the overlay text the host kept is "0", so nothing is drawn.
    EXPECT_EQ(frameTrace(), Lines{});
    run("bwk_enable_overlay 1");
    const Lines trace = frameTrace();
    EXPECT_TRUE(contains(trace, "canvas DrawString \"Blue Team\" 2 2 false false"));
    // The test never runs bwk_enable_bg itself and its default is 0, so a filled box can only come
    // from the kept text "1".
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
                            [](const auto& call) { return call.starts_with("canvas FillBox"); }));
}

}  // namespace
