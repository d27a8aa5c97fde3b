// The variables hostsim keeps between runs in ROOT/cfg/config.cfg.
#include <gtest/gtest.h>

#include "host_fixture.h"
#include "test_platform.h"

namespace {

using namespace bwktest;

class SavedSettings : public ::testing::Test {
  protected:
    ProcessResult hostsim(std::string_view script, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--root", "root", "--trace"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runHostsim(args, temp.path(), script);
    }
    fs::path config() const { return temp.path() / "root" / "cfg" / "config.cfg"; }
    TempDir temp;
};

const char* const kSaved =
    "bwk_enable \"1\"\n"
    "bwk_enable_overlay \"1\"\n"
    "bwk_enable_bg \"0\"\n"
    "bwk_demolition_value \"1\"\n"
    "bwk_extermination_value \"3\"\n"
    "bwk_goal_value \"8\"\n"
    "bwk_font_size \"2.0\"\n"
    "bwk_blue_x_location \"0.86\"\n"
    "bwk_blue_y_location \"0.0\"\n"
    "bwk_orange_x_location \"0.86\"\n"
    "bwk_orange_y_location \"0.12\"\n"
    "bwk_blue_color \"#00b5ff\"\n"
    "bwk_blue_color_bg \"#0000008C\"\n"
    "bwk_orange_color \"#ff6200\"\n"
    "bwk_orange_color_bg \"#0000008C\"\n"
    "bwk_set_render_blue_team \"Blue Team\"\n"
    "bwk_set_render_demolitions \"Demolitions: \"\n"
    "bwk_set_render_exterminations \"Exterminations: \"\n"
    "bwk_set_render_points \"Say \\\"pts\\\": \"\n"
    "bwk_set_render_orange_team \"Orange Team\"\n";

TEST_F(SavedSettings, FlaggedVariablesAreWrittenOnExitAndReplayedAfterTheNextLoad) {
    ProcessResult first = hostsim(
        "bwk_goal_value 8\nbwk_enable 1\nbwk_set_render_points \"Say \\\"pts\\\": \"\n"
        "bwk_blue_set_goals 3\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The set-stat variables carry no save flag.
    expectFileBytes(config(), asTextOnDisk(kSaved));

    ProcessResult second = hostsim("sim_stat Goal blue\nsim_files\nsim_frame\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.out.find("blueGoals.txt: \"1\"\nbluePoints.txt: \"8\"\n"), std::string::npos)
        << "switched on and scoring with the saved value:\n"
        << second.out;
    EXPECT_NE(second.out.find("canvas DrawString \"Say \\\"pts\\\": 8\" 2 2 false false"),
              std::string::npos)
        << second.out;
    expectFileBytes(config(), asTextOnDisk(kSaved));
}

TEST_F(SavedSettings, NoConfigNeitherReplaysNorWrites) {
    ProcessResult fresh = hostsim("bwk_goal_value 8\n", {"--no-config"});
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    EXPECT_FALSE(fs::exists(config().parent_path()));

    ASSERT_EQ(hostsim("bwk_goal_value 8\nbwk_enable 1\n").exitCode, 0);
    ProcessResult quiet =
        hostsim("sim_stat Goal blue\nsim_files\nbwk_goal_value 2\n", {"--no-config"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_NE(quiet.out.find("blueGoals.txt: \"0\"\nbluePoints.txt: \"0\"\n"), std::string::npos)
        << quiet.out;
    auto saved = readFile(config());
    ASSERT_TRUE(saved.has_value());
    EXPECT_NE(saved->find(asTextOnDisk("bwk_goal_value \"8\"\n")), std::string::npos);
}

}  // namespace
