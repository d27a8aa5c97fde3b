// Bounds and typed reads through the real library: a bounded variable never
// holds a text that a getter reads outside its bounds, and a getter that
// reads bad text says so on the error stream, once per set.
#include <gtest/gtest.h>

#include "cvar_wrapper.h"
#include "host_fixture.h"
#include "plugin_context.h"

namespace {

using namespace bwktest;

class TypedReads : public EnabledPluginFixture {
  protected:
    // Gives the raw text the console holds, not a typed reading of it. The name must be
    // registered, because findVariable returns null for an unknown one and the result is
    // dereferenced unchecked.
    std::string stored(const std::string& name) {
        return host().console().findVariable(name)->value;
    }
};

// Only a reading outside the bounds replaces the text; anything else is kept exactly as typed. For
// bwk_blue_x_location, "2abc" reads as 2 and becomes "1", while "1.9e-1" reads as 0.19 and stays.
// "abc" stays too, as bad text alone is no reason to replace it.
TEST_F(TypedReads, ATextReadOutsideTheBoundsIsStoredAsTheNearestBound) {
    struct Case {
        const char* line;
        const char* variable;
        const char* stored;
    } cases[] = {
        // The float reading is 0 (nothing finite) or -0; the int reading is -1.
        {"bwk_blue_set_demos -1e999", "bwk_blue_set_demos", "0"},
        {"bwk_blue_set_demos -1e-60", "bwk_blue_set_demos", "0"},
        {"bwk_blue_set_demos -0.5", "bwk_blue_set_demos", "0"},
        {"bwk_blue_set_demos \" -3\"", "bwk_blue_set_demos", "0"},
        {"bwk_blue_set_demos 2", "bwk_blue_set_demos", "2"},
        {"bwk_blue_set_demos 1e999", "bwk_blue_set_demos", "1e999"},
        {"bwk_blue_x_location 1e999", "bwk_blue_x_location", "1"},
        {"bwk_blue_x_location -1e999", "bwk_blue_x_location", "0"},
        {"bwk_blue_x_location 1e39", "bwk_blue_x_location", "1"},
        {"bwk_blue_x_location 1.5", "bwk_blue_x_location", "1"},
        {"bwk_blue_x_location 2abc", "bwk_blue_x_location", "1"},
        {"bwk_blue_x_location 1.9e-1", "bwk_blue_x_location", "1.9e-1"},
        {"bwk_blue_x_location abc", "bwk_blue_x_location", "abc"},
        {"bwk_blue_x_location -0.0", "bwk_blue_x_location", "-0.0"},
    };
    for (const auto& c : cases) {
        run(c.line);
        EXPECT_EQ(stored(c.variable), c.stored) << c.line;
    }
    // Empties the error stream of any reports the bad texts above caused; this test is about
    // stored values only.
    takeErrors();

    // What the plugin counts is what the console shows.
    run("bwk_blue_set_demos -1e999");
    // The text "-1e999" has an int reading of -1, so the file shows 0 because the bound was stored
    // in its place.
    expectStream("blueDemolitions.txt", "0");
    expectStream("bluePoints.txt", "0");
}

// A bad text still yields a value, often from its leading number: "2.5px" reads as 2.5 and "1e" as
// 1. The same kind of text can read differently by variable: "2.5" gives 1 for bwk_enable, "3.9"
// gives 3 for bwk_goal_value. A leading space is clean but a trailing one is reported, and
// 99999999999 passes as a whole number despite exceeding 32 bits.
TEST_F(TypedReads, BadTextIsReportedOnTheErrorStreamAndTheConsoleIsUnchanged) {
    struct Case {
        const char* line;
        const char* report;  // empty for a clean value
    } cases[] = {
        {"bwk_enable true", "hostsim: bwk_enable: \"true\" is not a whole number; read as 0\n"},
        {"bwk_enable on", "hostsim: bwk_enable: \"on\" is not a whole number; read as 0\n"},
        {"bwk_enable 2.5", "hostsim: bwk_enable: \"2.5\" is not a whole number; read as 1\n"},
        {"bwk_goal_value 3.9",
         "hostsim: bwk_goal_value: \"3.9\" is not a whole number; read as 3\n"},
        {"bwk_goal_value \"4 \"",
         "hostsim: bwk_goal_value: \"4 \" is not a whole number; read as 4\n"},
        {"bwk_blue_color red",
         "hostsim: bwk_blue_color: \"red\" is not a colour; read as 0 0 0 0\n"},
        {"bwk_blue_color #f00",
         "hostsim: bwk_blue_color: \"#f00\" is not a colour; read as 0 0 0 0\n"},
        {"bwk_font_size 2.5px", "hostsim: bwk_font_size: \"2.5px\" is not a number; read as 2.5\n"},
        {"bwk_font_size 1e999", "hostsim: bwk_font_size: \"1e999\" is not a number; read as 0\n"},
        {"bwk_font_size 1e", "hostsim: bwk_font_size: \"1e\" is not a number; read as 1\n"},
        {"bwk_enable 1", ""},
        {"bwk_enable \" -0\"", ""},
        {"bwk_goal_value +7", ""},
        {"bwk_goal_value 99999999999", ""},
        {"bwk_font_size 2.5", ""},
        {"bwk_font_size -.5e1", ""},
        {"bwk_font_size 5.", ""},
        {"bwk_blue_color #FF000080", ""},
        {"bwk_blue_color #00b5ff", ""},
        {"bwk_set_render_points \"not a number\"", ""},
    };
    // Both streams are drained first, so that the exact comparisons in the loop see only what each
    // line wrote.
    takeOutput();
    takeErrors();
    for (const auto& c : cases) {
        run(c.line);
        // The plugin reads the variable while the set is being run, so the report is already there
        // when run returns.
        EXPECT_EQ(takeErrors(), c.report) << c.line;
        EXPECT_EQ(takeOutput(), "") << c.line;
    }
}

TEST_F(TypedReads, OnlyTheFirstReadAfterASetReports) {
    run("bwk_blue_color red");
    const std::string report =
        "hostsim: bwk_blue_color: \"red\" is not a colour; read as 0 0 0 0\n";
    EXPECT_EQ(takeErrors(), report);

    // A second read of the same text, through the same getter the plugin uses.
    hostsim::PluginContext reader{&host(), "Reader"};
    // This wrapper is separate from the plugin's own and has a different context. Its silence
    // shows that the once-per-set rule holds across readers of the variable, not per wrapper.
    CVarWrapper colour(host().console().findVariable("bwk_blue_color"), &reader);
    EXPECT_EQ(colour.getColorValue().A, 0.0f);
    EXPECT_EQ(takeErrors(), "");

    run("bwk_blue_color red");
    EXPECT_EQ(takeErrors(), report) << "a new set of the same text reports again";
    run("bwk_blue_color #ff0000");
    // The wrapper made before this set sees the new text. A colour without alpha digits reads as
    // fully opaque, on a scale up to 255.
    EXPECT_EQ(colour.getColorValue().A, 255.0f);
    EXPECT_EQ(takeErrors(), "");
}

// The second script line prints the variable, showing the stored text "true" rather than the 0 it
// was read as, and adds no second report. A badly typed value does not fail the run: the exit code
// stays 0.
TEST_F(TypedReads, HostsimReportsOnStandardErrorOnly) {
    TempDir dir;
    writeFile(dir.path() / "script.txt", "bwk_enable true\nbwk_enable\n");
    ProcessResult result = runHostsim({"--no-config", "script.txt"}, dir.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "bwk_enable = \"true\"\n");
    EXPECT_EQ(result.err, "hostsim: bwk_enable: \"true\" is not a whole number; read as 0\n");
}

}  // namespace
