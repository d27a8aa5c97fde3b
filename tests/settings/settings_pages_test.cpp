// The host's settings pages: built from the .set files on a refresh and
// printed by sim_settings with the bound variables' current values.
#include <gtest/gtest.h>

#include <algorithm>

#include "host_fixture.h"
#include "utf8_path.h"

namespace {

using namespace bwktest;

// What sim_settings prints for the plugin's file, up to the credit line. Each row's code picks the
// form: 1 checkbox, 0 button, 8 separator, 9 text, 4 slider, 13 colour, 7 same line. For example
// "4|Text scale|bwk_font_size|0.0|10.0" becomes a slider from 0.0 to 10.0, with the variable's
// current value at the end. The values combine those the test sets with those the load leaves, so
// a changed default has to be changed here too.
const char* const kPluginPage =
    "Brawlkeeper Scoreboard Plugin  (Brawlkeeper.set)\n"
    "  checkbox [x] \"Enable plugin\"  bwk_enable = \"1\"\n"
    "  button \"Reset game\"  runs bwk_reset\n"
    "  separator\n"
    "  text: In game overlay\n"
    "  checkbox [ ] \"Enable in - game overlay\"  bwk_enable_overlay = \"0\"\n"
    "  slider 0.0 to 10.0 \"Text scale\"  bwk_font_size = \"2.5\"\n"
    "  checkbox [ ] \"Enable backgrounds\"  bwk_enable_bg = \"0\"\n"
    "  separator\n"
    "  slider 0.0 to 1.0 \"Blue team X - location(% of screen)\"  bwk_blue_x_location = \"1\"\n"
    "  slider 0.0 to 1.0 \"Blue team Y - location(% of screen)\"  bwk_blue_y_location = \"0.0\"\n"
    "  colour \"Blue team text color\"  bwk_blue_color = \"#123456\"\n"
    "  same line\n"
    "  colour \"Blue team background color\"  bwk_blue_color_bg = \"#0000008C\"\n"
    "  separator\n"
    "  slider 0.0 to 1.0 \"Orange team X - location(% of screen)\"  bwk_orange_x_location = "
    "\"0.86\"\n"
    "  slider 0.0 to 1.0 \"Orange team Y - location(% of screen)\"  bwk_orange_y_location = "
    "\"0.12\"\n"
    "  colour \"Orange team text color\"  bwk_orange_color = \"#ff6200\"\n"
    "  same line\n"
    "  colour \"Orange team background color\"  bwk_orange_color_bg = \"#0000008C\"\n"
    "  separator\n"
    "  text: If either team's stats are out of sync, hit f6 and type bwk_team_set_stat to reset\n"
    "  text: For example bwk_blue_set_demos 1 sets blue team to have 1 demo and changes the "
    "score accordingly\n"
    "  text: Set each line of the overlay to a custom string with bwk_set_render_\n"
    "  text: For example, bwk_set_render_exterminations \"Exterms: \" will shorten "
    "\"Exterminations: \"\n";

class SettingsPages : public HostFixture {
  protected:
    fs::path settingsFolder() const { return root() / "plugins" / "settings"; }
    std::string settingsOutput() {
        // Output left from the load or from earlier commands is thrown away first, so the returned
        // text is that of sim_settings alone and can be compared whole.
        takeOutput();
        run("sim_settings");
        return takeOutput();
    }
};

TEST_F(SettingsPages, ThePluginsPageShowsEachControlWithItsVariablesValue) {
    ASSERT_TRUE(load()) << takeErrors();
    // The location is set to 7, outside its range, and the page shows "1": the printed value is
    // what the variable holds, not what was typed. Variables not set here, such as
    // bwk_blue_y_location, show what they have after the load.
    runAll({"bwk_enable 1", "bwk_enable_overlay 0", "bwk_font_size 2.5", "bwk_blue_x_location 7",
            "bwk_blue_color #123456"});
    std::string page = settingsOutput();
    // The credit line is the plugin's to word; everything before it is fixed.
    ASSERT_TRUE(page.starts_with(kPluginPage)) << page;
    std::string credit = page.substr(std::string(kPluginPage).size());
    EXPECT_TRUE(credit.starts_with("  text: ")) << credit;
    // A single line end means that the credit is one line and that no other page or blank line
    // follows it.
    EXPECT_EQ(std::count(credit.begin(), credit.end(), '\n'), 1);
}

TEST_F(SettingsPages, PagesComeInFileNameOrderAndUnboundNamesAreShown) {
    // The three .set files must exist before the load, since the load's own refresh is what reads
    // them. Their names fix the order: an upper-case B sorts before a lower-case a, so
    // Brawlkeeper.set comes before aa.set, and zz.set is last.
    writeFile(settingsFolder() / "zz.set", "Last page\n1|Ghost|no_such_variable\n");
    writeFile(settingsFolder() / "aa.set", "First page\r\n7|\r\n");
    writeFile(settingsFolder() / "notes.txt", "Not a page\n");
    ASSERT_TRUE(load());
    EXPECT_EQ(takeErrors(), "") << "CR LF line ends are read as line ends";
    std::string pages = settingsOutput();
    auto brawlkeeper = pages.find("Brawlkeeper Scoreboard Plugin  (Brawlkeeper.set)\n");
    // The second line end is the blank line between two pages. The search for the last page begins
    // with that same blank line, and the final check shows that none follows the last page.
    auto first = pages.find("First page  (aa.set)\n  same line\n\n");
    auto last = pages.find(
        "\nLast page  (zz.set)\n  checkbox [ ] \"Ghost\"  no_such_variable (not registered)\n");
    ASSERT_NE(brawlkeeper, std::string::npos) << pages;
    ASSERT_NE(first, std::string::npos) << pages;
    ASSERT_NE(last, std::string::npos) << pages;
    EXPECT_LT(brawlkeeper, first);
    EXPECT_LT(first, last);
    EXPECT_EQ(pages.find("Not a page"), std::string::npos);
    EXPECT_TRUE(pages.ends_with("(not registered)\n"));
}

TEST_F(SettingsPages, NoPagesSaysSo) {
    // Nothing is loaded or refreshed in this test, so the host has no page to print.
    EXPECT_EQ(settingsOutput(), "no settings pages\n");
}

TEST_F(SettingsPages, AMalformedRowIsReportedWithItsLineAndTheRestStillBuilds) {
    // Each case is one bad line and the message it must give. A code must be digits alone, so "1 "
    // fails for its space, and a range end must be a number to its last character, so "1.0x"
    // fails. Too many fields are refused with the same message as too few, and an empty variable
    // or command has a message of its own.
    struct Case {
        const char* line;
        const char* what;
    } cases[] = {
        {"", "empty line"},
        {"x|Label|bwk_enable", "not a row code: \"x\""},
        {"1 |Label|bwk_enable", "not a row code: \"1 \""},
        {"3|Label|bwk_enable", "unknown row code 3"},
        {"1|Label", "row 1 takes label|variable"},
        {"1|Label|bwk_enable|extra", "row 1 takes label|variable"},
        {"1|Label|", "row 1 has no variable"},
        {"0|Reset", "row 0 takes label|command"},
        {"0|Reset|", "row 0 has no command"},
        {"13|Colour", "row 13 takes label|variable"},
        {"4|Scale|bwk_font_size|0.0", "row 4 takes label|variable|lowest|highest"},
        {"4|Scale|bwk_font_size|low|1.0", "slider range is not two numbers: \"low\" and \"1.0\""},
        {"4|Scale|bwk_font_size|0.0|1.0x", "slider range is not two numbers: \"0.0\" and \"1.0x\""},
        {"4|Scale|bwk_font_size|2.0|1.0", "slider range runs backwards: 2.0 to 1.0"},
        {"9", "row 9 takes a text"},
        {"8|more", "row 8 takes no fields"},
        {"7|x", "row 7 takes no fields"},
    };
    // Every case rewrites this one file, so each refresh must also replace the page built for the
    // case before.
    const fs::path file = settingsFolder() / "broken.set";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        writeFile(file, "Broken page\n1|Before|bwk_enable\n" + std::string(c.line) +
                            "\n9|After | with a bar\n8\n");
        run("cl_settings_refreshplugins");
        EXPECT_EQ(takeErrors(), "hostsim: " + hostsim::utf8Text(file) + ":3: " + c.what + "\n");
        // The plugin is never loaded here, so bwk_enable is unregistered and its box is printed
        // unticked. The bad line leaves no trace on the page.
        EXPECT_EQ(settingsOutput(),
                  "Broken page  (broken.set)\n"
                  "  checkbox [ ] \"Before\"  bwk_enable (not registered)\n"
                  "  text: After | with a bar\n"
                  "  separator\n");
    }
}

TEST_F(SettingsPages, AnEmptyFileHasNoTitleAndBuildsNoPage) {
    writeFile(settingsFolder() / "empty.set", "");
    run("cl_settings_refreshplugins");
    EXPECT_EQ(takeErrors(),
              "hostsim: " + hostsim::utf8Text(settingsFolder() / "empty.set") + ":1: no title\n");
    EXPECT_EQ(settingsOutput(), "no settings pages\n");
}

TEST_F(SettingsPages, ARefreshForgetsPagesWhoseFilesAreGone) {
    writeFile(settingsFolder() / "old.set", "Old page\n8|\n");
    run("cl_settings_refreshplugins");
    // Without this check the test could pass on a page that was never built.
    ASSERT_EQ(host().settingsPages().pages().size(), 1u);
    fs::remove(settingsFolder() / "old.set");
    run("cl_settings_refreshplugins");
    EXPECT_EQ(settingsOutput(), "no settings pages\n");
}

}  // namespace
