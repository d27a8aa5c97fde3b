// The settings-page file the plugin writes on every load, and the refresh
// that makes the host read it.
#include <gtest/gtest.h>

#include <algorithm>

#include "host_fixture.h"
#include "test_platform.h"

namespace {

using namespace bwktest;

// Every line but the last, which credits the authors in words of their own.
const char* const kFixedLines =
    "Brawlkeeper Scoreboard Plugin\n"
    "1|Enable plugin|bwk_enable\n"
    "0|Reset game|bwk_reset\n"
    "8|\n"
    "9|In game overlay\n"
    "1|Enable in - game overlay|bwk_enable_overlay\n"
    "4|Text scale|bwk_font_size|0.0|10.0\n"
    "1|Enable backgrounds|bwk_enable_bg\n"
    "8|\n"
    "4|Blue team X - location(% of screen)|bwk_blue_x_location|0.0|1.0\n"
    "4|Blue team Y - location(% of screen)|bwk_blue_y_location|0.0|1.0\n"
    "13|Blue team text color|bwk_blue_color\n"
    "7|\n"
    "13|Blue team background color|bwk_blue_color_bg\n"
    "8|\n"
    "4|Orange team X - location(% of screen)|bwk_orange_x_location|0.0|1.0\n"
    "4|Orange team Y - location(% of screen)|bwk_orange_y_location|0.0|1.0\n"
    "13|Orange team text color|bwk_orange_color\n"
    "7|\n"
    "13|Orange team background color|bwk_orange_color_bg\n"
    "8|\n"
    "9|If either team's stats are out of sync, hit f6 and type bwk_team_set_stat to reset\n"
    "9|For example bwk_blue_set_demos 1 sets blue team to have 1 demo and changes the score "
    "accordingly\n"
    "9|Set each line of the overlay to a custom string with bwk_set_render_\n"
    "9|For example, bwk_set_render_exterminations \"Exterms: \" will shorten "
    "\"Exterminations: \"\n";

// Both paths are only computed from the fixture's root. Neither call creates a folder, so a test
// can still ask for them after deleting the folder and see whether the load brings it back.
class SettingsFile : public HostFixture {
  protected:
    fs::path settingsFolder() const { return root() / "plugins" / "settings"; }
    fs::path settingsFile() const { return settingsFolder() / "Brawlkeeper.set"; }
};

// Written in text mode: LF line ends on Linux, CR LF on Windows.
TEST_F(SettingsFile, HoldsTheTwentySixLinesEachEndedByOneLineEnd) {
    ASSERT_TRUE(load()) << takeErrors();
    auto bytes = readFile(settingsFile());
    ASSERT_TRUE(bytes.has_value());
    const std::string content = fromTextOnDisk(*bytes);
    // The text is compared in LF form below, so this trip back to the on-disk form is what ties
    // the real bytes to the platform: a file mixing both kinds of line end would not come back the
    // same.
    EXPECT_EQ(asTextOnDisk(content), *bytes) << "every line end is the platform's own";
    const std::string fixed = kFixedLines;
    // This has to stop the test on failure: substr(fixed.size()) below throws when the content is
    // shorter than the fixed text, while substr(0, n) here merely returns what there is.
    ASSERT_EQ(content.substr(0, fixed.size()), fixed);

    std::string last = content.substr(fixed.size());
    ASSERT_TRUE(last.ends_with('\n')) << "the last line ends with a line end too";
    last.pop_back();
    EXPECT_TRUE(last.starts_with("9|")) << last;
    EXPECT_GT(last.size(), 2u) << "the credit says something";
    // The search starts at index 2 to step over the bar of "9|". From there on the credit may hold
    // neither a bar nor a line break, so it stays one field on one line.
    EXPECT_EQ(last.find_first_of("\r\n|", 2), std::string::npos) << last;
    // 25 fixed lines and the credit line make 26.
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 26);
    EXPECT_EQ(content.find('\r'), std::string::npos);
}

TEST_F(SettingsFile, EachLoadReplacesAnEditedCopy) {
    // The old copy is over 4000 characters on purpose. If the load wrote over its start without
    // truncating, the tail of x's and its line end would survive and the count below would be 27,
    // not 26.
    writeFile(settingsFile(), "My edited page\n9|a much longer page than the plugin's own" +
                                  std::string(4000, 'x') + "\n");
    ASSERT_TRUE(load());
    auto content = readFile(settingsFile());
    ASSERT_TRUE(content.has_value());
    EXPECT_TRUE(content->starts_with(asTextOnDisk(kFixedLines)));
    EXPECT_EQ(std::count(content->begin(), content->end(), '\n'), 26);
}

TEST_F(SettingsFile, TheHostReadsTheCompleteFileWhenTheLoadAsksForARefresh) {
    ASSERT_TRUE(load());
    EXPECT_EQ(takeErrors(), "");
    const auto& pages = host().settingsPages().pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].title, "Brawlkeeper Scoreboard Plugin");
    // The title is kept apart from the rows, so 26 lines in the file give 25 rows.
    ASSERT_EQ(pages[0].rows.size(), 25u);
    EXPECT_EQ(pages[0].rows.front().code, 1);
    EXPECT_EQ(pages[0].rows.front().fields,
              (std::vector<std::string>{"Enable plugin", "bwk_enable"}));
    // Just the code of the last row is checked, because the credit's wording is left free.
    EXPECT_EQ(pages[0].rows.back().code, 9);
}

TEST_F(SettingsFile, AMissingSettingsFolderLeavesNoFileAndTheRefreshStillRuns) {
    // A page from an earlier refresh: gone only if the load refreshes again.
    writeFile(settingsFolder() / "other.set", "Other plugin\n1|Other|other_enable\n");
    run("cl_settings_refreshplugins");
    ASSERT_EQ(host().settingsPages().pages().size(), 1u);
    fs::remove_all(settingsFolder());

    // The load has to succeed even though its settings file has nowhere to go.
    ASSERT_TRUE(load()) << takeErrors();
    EXPECT_FALSE(fs::exists(settingsFolder())) << "the plugin creates no settings folder";
    EXPECT_TRUE(host().settingsPages().pages().empty());
    EXPECT_EQ(statFiles(), std::vector<std::string>(8, "0")) << "the rest of the load ran";
}

}  // namespace
