// The console never disagrees with the plugin: what a plugin registered
// exists only while it is loaded, and a reload acts on the texts the host kept.
#include <gtest/gtest.h>

#include "host_fixture.h"

namespace {

using namespace bwktest;

// A name left out here is not tried after the unload. For a variable the check on variables()
// would still notice it, but that check covers only what variables() lists.
const char* const kNames[] = {
    "bwk_enable",
    "bwk_enable_overlay",
    "bwk_enable_bg",
    "bwk_demolition_value",
    "bwk_extermination_value",
    "bwk_goal_value",
    "bwk_font_size",
    "bwk_blue_x_location",
    "bwk_blue_y_location",
    "bwk_orange_x_location",
    "bwk_orange_y_location",
    "bwk_blue_color",
    "bwk_blue_color_bg",
    "bwk_orange_color",
    "bwk_orange_color_bg",
    "bwk_reset",
    "bwk_orange_set_demos",
    "bwk_orange_set_exterms",
    "bwk_orange_set_goals",
    "bwk_orange_set_points",
    "bwk_blue_set_demos",
    "bwk_blue_set_exterms",
    "bwk_blue_set_goals",
    "bwk_blue_set_points",
    "bwk_set_render_blue_team",
    "bwk_set_render_demolitions",
    "bwk_set_render_exterminations",
    "bwk_set_render_points",
    "bwk_set_render_orange_team",
};

class UnloadReload : public EnabledPluginFixture {};

TEST_F(UnloadReload, AfterUnloadEveryNameOfThePluginIsUnknown) {
    run("sim_unload");
    for (const char* name : kNames) {
        EXPECT_EQ(tryRun(name), "unknown command or variable: " + std::string(name));
        // With a word after it the line would set a value instead of asking for one. Both forms
        // must be refused, and the message names the first word alone.
        EXPECT_EQ(tryRun(std::string(name) + " 1"),
                  "unknown command or variable: " + std::string(name));
    }
    EXPECT_TRUE(host().console().variables().empty());
    EXPECT_EQ(takeOutput(), "");
}

TEST_F(UnloadReload, AfterLoadThePluginActsOnWhatTheConsoleShows) {
    runAll({"bwk_goal_value 8", "bwk_set_render_blue_team Red Devils", "bwk_enable_bg 1",
            "bwk_blue_x_location 7", "sim_stat Goal blue", "bwk_blue_set_goals 4"});
    runAll({"sim_unload", "sim_load"});
    // Drops what the set-up and the reload printed, so that the comparison below holds just the
    // five answers.
    takeOutput();
    for (const char* name : {"bwk_enable", "bwk_goal_value", "bwk_set_render_blue_team",
                             "bwk_blue_x_location", "bwk_blue_set_goals"}) {
        run(name);
    }
    // The location was given as 7 and is kept as its bounded text 1. The goals were counted and
    // then set to 4, yet start again at 0.
    EXPECT_EQ(takeOutput(),
              "bwk_enable = \"1\"\n"
              "bwk_goal_value = \"8\"\n"
              "bwk_set_render_blue_team = \"Red Devils\"\n"
              "bwk_blue_x_location = \"1\"\n"
              "bwk_blue_set_goals = \"0\"\n")
        << "saved texts kept, the counter is not saved";
    // Switched on again by the kept text, counting with the kept value.
    run("sim_stat Goal blue");
    // One goal after the reload makes 1, not 5, and at the kept value of 8 it makes 8 points.
    expectStream("blueGoals.txt", "1");
    expectStream("bluePoints.txt", "8");
    // The background switch is not among the names asked above; a FillBox call in the trace is how
    // its kept text shows.
    std::vector<std::string> trace = frameTrace();
    EXPECT_EQ(overlayLines()[0], "Red Devils");
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
                            [](const auto& call) { return call.starts_with("canvas FillBox"); }));
    EXPECT_EQ(takeErrors(), "");
}

TEST_F(UnloadReload, AFailedLoadKeepsTheTextsItWasNeverGiven) {
    runAll({"bwk_goal_value 8", "sim_unload"});
    // The real folder is moved aside and a plain file takes its name, so the load cannot have its
    // folder and has to fail.
    fs::rename(outputFolder(), data() / "away");
    writeFile(outputFolder(), "not a folder");
    EXPECT_FALSE(load());
    // A load that fails halfway must leave nothing registered.
    EXPECT_TRUE(host().console().variables().empty());
    EXPECT_EQ(host().savedText("bwk_goal_value"), "8") << "not the default of the failed load";
    // Only the blocking file goes. The real folder stays under its other name, so this load has to
    // succeed without finding one.
    fs::remove(outputFolder());
    ASSERT_TRUE(load()) << takeErrors();
    takeOutput();
    run("bwk_goal_value");
    EXPECT_EQ(takeOutput(), "bwk_goal_value = \"8\"\n");
}

class UnloadReloadInHostsim : public ::testing::Test {
  protected:
    TempDir temp;
};

TEST_F(UnloadReloadInHostsim, ANameOfTheUnloadedPluginEndsTheScript) {
    // The third script line is refused, so its 0 must not reach the text kept from the first line;
    // the saved file still says 1.
    ProcessResult result =
        runHostsim({"--root", "root"}, temp.path(), "bwk_enable 1\nsim_unload\nbwk_enable 0\n");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "hostsim: -:3: unknown command or variable: bwk_enable\n");
    // The kept text is what the run saves.
    auto saved = readFile(temp.path() / "root" / "cfg" / "config.cfg");
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->starts_with("bwk_enable \"1\"\n")) << *saved;
}

TEST_F(UnloadReloadInHostsim, TheSavedConfigIsTheFirstKeptTextAndNoConfigStillKeeps) {
    fs::create_directories(temp.path() / "root" / "cfg");
    // The second line names something that is not a setting. It is reported with its line number,
    // but the run goes on and ends with 0.
    writeFile(temp.path() / "root" / "cfg" / "config.cfg",
              "bwk_set_render_points Pts:\nbwk_reset\n");
    const std::string script = "sim_unload\nsim_load\nbwk_set_render_points\n";
    ProcessResult result = runHostsim({"--root", "root"}, temp.path(), script);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "bwk_set_render_points = \"Pts:\"\n");
    EXPECT_EQ(result.err, "hostsim: root/cfg/config.cfg:2: not a saved setting: bwk_reset\n")
        << "reported once, not at every load";

    // Without the file, the host still keeps what the run set.
    result = runHostsim({"--root", "bare", "--no-config"}, temp.path(),
                        "bwk_goal_value 8\nsim_unload\nsim_load\nbwk_goal_value\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "bwk_goal_value = \"8\"\n");
    // Keeping texts across a reload needs no file: this run must not even create the folder for
    // one.
    EXPECT_FALSE(fs::exists(temp.path() / "bare" / "cfg"));
}

}  // namespace
