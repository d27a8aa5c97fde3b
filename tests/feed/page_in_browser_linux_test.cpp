// The scoreboard page in a real browser: a headless Chromium loads it from
// the plugin in the host, and the test reads the page's live DOM over the
// browser's debugging socket while the game goes on, while the page is
// reloaded and while the plugin is unloaded and loaded again. A screenshot
// of the last state is left beside the test (feed_page.png) for a person to
// look at. Linux only: it runs the system's Chromium.
#include <gtest/gtest.h>

#include "headless_browser.h"
#include "host_fixture.h"

namespace {

using namespace bwktest;
namespace json = boost::json;

// The text of every line of both boxes and the clock, and whether the page
// says it is live.
const char* const kShown = R"((() => {
  const line = (team, field) => document.querySelector('#' + team + ' .' + field).textContent;
  const fields = ['name', 'demolitions', 'exterminations', 'goals', 'points'];
  return [document.body.dataset.status, document.querySelector('#clock').textContent]
      .concat(fields.map(f => line('blue', f)), fields.map(f => line('orange', f)));
})())";

json::value shown(const char* status, const char* clock, std::vector<std::string> blue,
                  std::vector<std::string> orange) {
    json::array lines = {status, clock};
    for (auto* box : {&blue, &orange}) {
        for (const std::string& line : *box) lines.emplace_back(line);
    }
    return lines;
}

class PageInBrowser : public EnabledPluginFixture {};

TEST_F(PageInBrowser, ShowsTheBoardLiveThroughReloadsOfThePageAndThePlugin) {
    std::string program = chromiumProgram();
    ASSERT_FALSE(program.empty()) << "no chromium on PATH (scripts/setup.sh installs it)";
    std::uint16_t port = freePort();
    run("bwk_feed_port " + std::to_string(port));
    run("sim_match local");
    run("sim_stat Goal blue");
    const std::string page = "http://127.0.0.1:" + std::to_string(port) + "/";

    TempDir profile;
    Browser browser(program, page, profile.path());
    ASSERT_TRUE(browser.attach()) << "Chromium's page did not come up";
    // The size of the browser source the page is made for.
    browser.command("Emulation.setDeviceMetricsOverride",
                    {{"width", 400}, {"height", 300}, {"deviceScaleFactor", 1}, {"mobile", false}});
    const std::vector<std::string> orangeNone = {"Orange Team", "Demolitions: 0",
                                                 "Exterminations: 0", "Goals: 0", "Points: 0"};
    EXPECT_TRUE(browser.waitFor(
        kShown, shown("live", "5:00",
                      {"Blue Team", "Demolitions: 0", "Exterminations: 0", "Goals: 1", "Points: 5"},
                      orangeNone)))
        << browser.evaluate(kShown);

    // Pushed as the game goes on, without a reload.
    browser.evaluate("window.notReloaded = true");
    run("sim_stat Demolish blue");
    run("sim_stat Demolition blue");
    run("sim_clock 254");
    run("bwk_set_render_blue_team \"<b>Home</b>\"");
    const std::vector<std::string> blueNow = {"<b>Home</b>", "Demolitions: 1", "Exterminations: 1",
                                              "Goals: 1", "Points: 9"};
    EXPECT_TRUE(browser.waitFor(kShown, shown("live", "4:14", blueNow, orangeNone)))
        << browser.evaluate(kShown);
    EXPECT_EQ(browser.evaluate("window.notReloaded === true"), true);

    // A reload of the page finds the same board.
    browser.evaluate("location.reload()");
    EXPECT_TRUE(browser.waitFor("window.notReloaded === undefined", true));
    EXPECT_TRUE(browser.waitFor(kShown, shown("live", "4:14", blueNow, orangeNone)))
        << browser.evaluate(kShown);

    // The plugin goes: the page says so rather than showing the old numbers
    // as live, and comes back by itself with the next load's board.
    run("sim_unload");
    EXPECT_TRUE(browser.waitFor("document.body.dataset.status", "disconnected"));
    run("sim_load");
    run("sim_stat Goal orange");
    EXPECT_TRUE(browser.waitFor(
        kShown,
        shown("live", "5:00",
              {"<b>Home</b>", "Demolitions: 0", "Exterminations: 0", "Goals: 0", "Points: 0"},
              {"Orange Team", "Demolitions: 0", "Exterminations: 0", "Goals: 1", "Points: 5"})))
        << browser.evaluate(kShown);

    std::string shot = browser.screenshot();
    ASSERT_FALSE(shot.empty());
    writeFile(fs::path(BWK_ARTIFACTS) / "feed_page.png", shot);

    // One box alone, for a source of its own.
    browser.command("Page.navigate", {{"url", page + "?team=orange&clock=0"}});
    EXPECT_TRUE(browser.waitFor(
        "['#blue', '#orange', '#clock'].map(piece => document.querySelector(piece).hidden)"
        ".concat(document.body.dataset.status)",
        json::array{true, false, true, "live"}));
}

TEST_F(PageInBrowser, TitlesTheBoxesWithTheGamesNamesOnlyWhenAskedAndGiven) {
    std::string program = chromiumProgram();
    ASSERT_FALSE(program.empty()) << "no chromium on PATH (scripts/setup.sh installs it)";
    std::uint16_t port = freePort();
    run("bwk_feed_port " + std::to_string(port));
    runAll({"sim_team blue Red Devils", "sim_match local", "sim_clock 100"});
    const std::string page = "http://127.0.0.1:" + std::to_string(port) + "/";
    const char* const kNames =
        "[document.body.dataset.status].concat(['blue', 'orange'].map("
        "t => document.querySelector('#' + t + ' .name').textContent))";

    TempDir profile;
    Browser browser(program, page + "?names=game", profile.path());
    ASSERT_TRUE(browser.attach()) << "Chromium's page did not come up";
    // Orange has no name of the game's: its label stands.
    EXPECT_TRUE(browser.waitFor(kNames, json::array{"live", "Red Devils", "Orange Team"}))
        << browser.evaluate(kNames);
    runAll({"sim_team orange Night Owls", "sim_stat Goal orange"});
    EXPECT_TRUE(browser.waitFor(kNames, json::array{"live", "Red Devils", "Night Owls"}))
        << browser.evaluate(kNames);
    // No match: the labels again.
    run("sim_call Function TAGame.GameEvent_Soccar_TA.Destroyed");
    EXPECT_TRUE(browser.waitFor(kNames, json::array{"live", "Blue Team", "Orange Team"}))
        << browser.evaluate(kNames);

    // Without the option the labels title the boxes, whatever the game says.
    run("sim_clock 90");
    browser.command("Page.navigate", {{"url", page}});
    EXPECT_TRUE(browser.waitFor(kNames, json::array{"live", "Blue Team", "Orange Team"}))
        << browser.evaluate(kNames);
}

// The standings rows and the matches as the night page shows them.
const char* const kNight = R"((() => {
  const row = team => Array.from(document.querySelectorAll('#' + team + ' td'), td => td.textContent);
  const matches = Array.from(document.querySelectorAll('#matches tr'),
      tr => Array.from(tr.querySelectorAll('td')).slice(1).map(td => td.textContent).join(' '));
  return [document.body.dataset.status, row('blue'), row('orange'), matches,
          document.querySelector('#empty').hidden];
})())";

TEST_F(PageInBrowser, TheNightPageShowsTheStandingsAndTheMatchesLiveAt1280x720) {
    std::string program = chromiumProgram();
    ASSERT_FALSE(program.empty()) << "no chromium on PATH (scripts/setup.sh installs it)";
    std::uint16_t port = freePort();
    run("bwk_feed_port " + std::to_string(port));
    run("bwk_set_render_orange_team Night Owls");
    runAll({"sim_stat Goal blue", "sim_stat Demolish blue", "sim_match_start"});
    runAll({"sim_stat Goal blue", "sim_stat Goal orange", "bwk_reset"});
    const std::string page = "http://127.0.0.1:" + std::to_string(port) + "/night";

    TempDir profile;
    Browser browser(program, page, profile.path());
    ASSERT_TRUE(browser.attach()) << "Chromium's page did not come up";
    browser.command(
        "Emulation.setDeviceMetricsOverride",
        {{"width", 1280}, {"height", 720}, {"deviceScaleFactor", 1}, {"mobile", false}});
    using Row = json::array;
    EXPECT_TRUE(browser.waitFor(
        kNight,
        Row{"live", Row{"Blue Team", "1", "1", "0", "1", "0", "2", "11"},
            Row{"Night Owls", "0", "1", "1", "0", "0", "1", "5"},
            Row{"Blue Team 5 : 5 Night Owls draw", "Blue Team 6 : 0 Night Owls Blue Team won"},
            true}))
        << browser.evaluate(kNight);

    // Live: a third match, and the board's colour on its team.
    runAll({"bwk_orange_color #00ff00", "sim_stat Goal orange", "sim_match_start"});
    EXPECT_TRUE(browser.waitFor(
        kNight,
        Row{"live", Row{"Blue Team", "1", "1", "1", "1", "0", "2", "11"},
            Row{"Night Owls", "1", "1", "1", "0", "0", "2", "10"},
            Row{"Blue Team 0 : 5 Night Owls Night Owls won", "Blue Team 5 : 5 Night Owls draw",
                "Blue Team 6 : 0 Night Owls Blue Team won"},
            true}))
        << browser.evaluate(kNight);
    EXPECT_EQ(browser.evaluate("getComputedStyle(document.querySelector('#orange')).color"),
              "rgb(0, 255, 0)");

    // A long night still fits the scene, without scrolling.
    for (int match = 0; match < 12; ++match) runAll({"sim_stat Goal blue", "bwk_reset"});
    EXPECT_TRUE(browser.waitFor("document.querySelectorAll('#matches tr').length", 8));
    EXPECT_EQ(
        browser.evaluate("(() => { const last = document.querySelector('#matches tr:last-child')"
                         ".getBoundingClientRect(); return [last.bottom <= 720,"
                         " document.querySelector('#standings').getBoundingClientRect()"
                         ".right <= 1280]; })()"),
        (json::array{true, true}));
    json::value shot = browser.command("Page.captureScreenshot", {{"format", "png"}});
    ASSERT_TRUE(member(shot, "data").is_string());
    writeFile(fs::path(BWK_ARTIFACTS) / "night_page.png", decodeBase64(memberText(shot, "data")));

    // A new night empties it.
    run("bwk_new_night");
    EXPECT_TRUE(browser.waitFor(
        kNight, Row{"live", Row{"Blue Team", "0", "0", "0", "0", "0", "0", "0"},
                    Row{"Night Owls", "0", "0", "0", "0", "0", "0", "0"}, Row{}, false}))
        << browser.evaluate(kNight);
}

}  // namespace
