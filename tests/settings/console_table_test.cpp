// What the plugin registers with the host's console, read back from the host.
#include <gtest/gtest.h>

#include "host_fixture.h"

namespace {

using namespace bwktest;

// A variable's registration, or a command's (defaultValue null, the rest unused).
struct Registration {
    const char* name;
    const char* defaultValue;
    const char* description;
    // Where this is false the table holds 0 as the bound, and that 0 is compared too, so an
    // unbounded variable must also report a minimum of 0. The maximum works the same way.
    bool hasMin;
    float min;
    bool hasMax;
    float max;
    // True for the settings and false for the eight set variables that correct the board.
    bool save;
};

// The one-letter names keep each row of the table on one line. Each stands before the bound it
// switches on or off, so "B, 0, N, 0" means a minimum of 0 and no maximum.
constexpr bool N = false;  // no bound
constexpr bool B = true;   // bounded

// clang-format off
const Registration kExpected[] = {
    {"bwk_enable", "0", "enables brawlkeeper scoreboard", N, 0, N, 0, true},
    {"bwk_enable_overlay", "1", "enables brawlkeeper in-game overlay", N, 0, N, 0, true},
    {"bwk_enable_bg", "0", "enables brawlkeeper background", N, 0, N, 0, true},
    {"bwk_demolition_value", "1", "set demolition point value", N, 0, N, 0, true},
    {"bwk_extermination_value", "3", "set extermination point value", N, 0, N, 0, true},
    {"bwk_goal_value", "5", "set goal point value", N, 0, N, 0, true},
    {"bwk_font_size", "2.0", "set font size", N, 0, N, 0, true},
    {"bwk_blue_x_location", "0.86", "set location of blue scoreboard X in % of screen", B, 0, B, 1, true},
    {"bwk_blue_y_location", "0.0", "set location of blue scoreboard Y in % of screen", B, 0, B, 1, true},
    {"bwk_orange_x_location", "0.86", "set location of orange scoreboard X in % of screen", B, 0, B, 1, true},
    {"bwk_orange_y_location", "0.12", "set location of orange scoreboard Y in % of screen", B, 0, B, 1, true},
    {"bwk_blue_color", "#00b5ff", "color of blue overlay", N, 0, N, 0, true},
    {"bwk_blue_color_bg", "#0000008C", "color of blue overlay bakcground", N, 0, N, 0, true},
    {"bwk_orange_color", "#ff6200", "color of orange overlay", N, 0, N, 0, true},
    {"bwk_orange_color_bg", "#0000008C", "color of orange overlay bakcground", N, 0, N, 0, true},
    {"bwk_reset", nullptr, "Resets all stats", N, 0, N, 0, false},
    {"bwk_orange_set_demos", "0", "set orange team demos", B, 0, N, 0, false},
    {"bwk_orange_set_exterms", "0", "set orange team exterms", B, 0, N, 0, false},
    {"bwk_orange_set_goals", "0", "set orange team goals", B, 0, N, 0, false},
    {"bwk_orange_set_points", "0", "set orange team points", B, 0, N, 0, false},
    {"bwk_blue_set_demos", "0", "set blue team demos", B, 0, N, 0, false},
    {"bwk_blue_set_exterms", "0", "set blue team exterms", B, 0, N, 0, false},
    {"bwk_blue_set_goals", "0", "set blue team goals", B, 0, N, 0, false},
    {"bwk_blue_set_points", "0", "set blue team points", B, 0, N, 0, false},
    {"bwk_set_render_blue_team", "Blue Team", "set blue team render string, default Blue Team", N, 0, N, 0, true},
    {"bwk_set_render_demolitions", "Demolitions: ", "set demolition render string, default Demolitons: ", N, 0, N, 0, true},
    {"bwk_set_render_exterminations", "Exterminations: ", "set extermination render string, default Exterminations: ", N, 0, N, 0, true},
    {"bwk_set_render_points", "Points: ", "set points render string, default Points: ", N, 0, N, 0, true},
    {"bwk_set_render_orange_team", "Orange Team", "set orange team render string", N, 0, N, 0, true},
    // The night's commands after the scoreboard's own entries, the live
    // feed's port after them.
    {"bwk_add", nullptr, "adds N (default 1, may be negative) to a team's count: bwk_add blue goals 1", N, 0, N, 0, false},
    {"bwk_undo", nullptr, "takes the last change of the board back", N, 0, N, 0, false},
    {"bwk_new_night", nullptr, "starts a new night: history.csv marks its start, the standings start empty", N, 0, N, 0, false},
    {"bwk_feed_port", "0", "port of the live scoreboard page on 127.0.0.1, 0 for off", B, 0, B, 65535, true},
};
// clang-format on

class ConsoleTable : public HostFixture {};

// The pointers lead into kExpected, which lives as long as the program, so they stay valid after
// the return. The table's order is kept, because the caller compares row by row.
std::vector<const Registration*> expectedVariables() {
    std::vector<const Registration*> variables;
    for (const Registration& e : kExpected) {
        if (e.defaultValue != nullptr) variables.push_back(&e);
    }
    return variables;
}

TEST_F(ConsoleTable, EveryVariableInRegistrationOrder) {
    ASSERT_TRUE(load()) << takeErrors();
    const auto& variables = host().console().variables();
    const std::vector<const Registration*> expected = expectedVariables();
    // This has to stop the test when the counts differ, since the loop below uses one index for
    // both lists.
    ASSERT_EQ(variables.size(), expected.size());
    for (std::size_t i = 0; i < variables.size(); ++i) {
        // The index counts variables only. bwk_reset is the sixteenth entry of the table but a
        // command, so index 15 is already bwk_orange_set_demos.
        const Registration& e = *expected[i];
        const hostsim::CVarRecord& v = *variables[i];
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + ": " + e.name);
        EXPECT_EQ(v.name, e.name);
        EXPECT_EQ(v.defaultValue, e.defaultValue);
        // Values are compared as text, so a fresh load must leave "2.0" as it was registered and
        // not turn it into "2". Nothing may have changed a variable between its registration and
        // this check.
        EXPECT_EQ(v.value, e.defaultValue);
        // Descriptions are compared letter for letter, so a new wording in the plugin needs the
        // same change in the table.
        EXPECT_EQ(v.description, e.description);
        EXPECT_TRUE(v.searchable);
        EXPECT_EQ(v.hasMin, e.hasMin);
        // Exact comparison of floats is fine here, because 0, 1 and 65535 all have exact float
        // values.
        EXPECT_EQ(v.min, e.min);
        EXPECT_EQ(v.hasMax, e.hasMax);
        EXPECT_EQ(v.max, e.max);
        EXPECT_EQ(v.save, e.save);
        // A second handler would run the same change twice, and none would leave the variable
        // without effect.
        EXPECT_EQ(v.handlers.size(), 1u) << "one change handler each";
    }
}

TEST_F(ConsoleTable, CommandsAreNoVariablesAndEveryEntryComesInOrder) {
    ASSERT_TRUE(load());
    std::vector<std::string> order;
    for (const Registration& e : kExpected) {
        // The name is noted before variables are skipped, so the list holds commands and variables
        // together in table order. The variables' own test cannot see where a command stands among
        // them.
        order.push_back(e.name);
        if (e.defaultValue != nullptr) continue;
        SCOPED_TRACE(e.name);
        // A command must not be found under its name as a variable as well.
        EXPECT_EQ(host().console().findVariable(e.name), nullptr);
        const hostsim::CommandRecord* command = host().console().findCommand(e.name);
        // The checks below follow this pointer, so a command that is not there has to end the test
        // here.
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->description, e.description);
        EXPECT_EQ(command->permissions, 0);
    }
    EXPECT_EQ(host().console().registrations(), order);
    // Two goals put 2 and 10 into blue's files, which gives the reset something to clear; without
    // them the zeros below would prove nothing.
    run("bwk_blue_set_goals 2");
    EXPECT_EQ(tryRun("bwk_reset"), std::nullopt);
    EXPECT_EQ(statFiles(), std::vector<std::string>(8, "0"));
}

}  // namespace
