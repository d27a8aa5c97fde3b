// The control page in a real browser, at a dock's width: a headless Chromium
// loads it from the plugin in the host and the test clicks its buttons as a
// streamer would, then reads the stream files, the overlay's lines, the
// state and the page itself. The test's thread is the game thread: it runs
// the lines the page sends between its looks at the page. A screenshot is
// left beside the test (control_page.png) for a person to look at.
#include <gtest/gtest.h>

#include <set>

#include "headless_browser.h"
#include "host_fixture.h"

namespace {

using namespace bwktest;
namespace json = boost::json;

// The counts the page shows, blue's four then orange's, and its status.
const char* const kCounts = R"((() => {
  const counts = [...document.querySelectorAll('.team .count')].map(c => c.textContent);
  return [document.body.dataset.status].concat(counts);
})())";

json::value counts(const char* status, std::vector<std::string> shown) {
    json::array values = {status};
    for (const std::string& value : shown) values.emplace_back(value);
    return values;
}

// A click on the button that sends this line.
std::string click(std::string_view line) {
    return "document.querySelector('button[data-line=\"" + std::string(line) +
           "\"]').click(), true";
}

// The text typed into a field, as a person types it, then Set clicked.
std::string typeAndSet(std::string_view form, std::string_view text) {
    return "(() => { const form = document.querySelector('" + std::string(form) +
           "'); const input = form.querySelector('input'); input.focus(); input.value = " +
           json::serialize(json::string(text)) +
           "; input.dispatchEvent(new Event('input')); form.querySelector('button').click(); "
           "input.blur(); return form.querySelector('button').dataset.line; })()";
}

class ControlPageInBrowser : public EnabledPluginFixture {
  protected:
    // The game thread's turn: the lines the page sent, run as the host runs them.
    void runSentLines() { host().postedWork().run(); }

    std::string blueTitle() { return overlayLines().at(0); }
    // history.csv's text, its line ends as LF (CR LF on Windows).
    std::string textOfRecord() {
        std::string text = readFile(outputFolder() / "history.csv").value_or("");
        std::erase(text, '\r');
        return text;
    }
};

TEST_F(ControlPageInBrowser, ItsButtonsRunTheNightThroughTheConsolesLines) {
    std::string program = chromiumProgram();
    ASSERT_FALSE(program.empty()) << "no chromium on PATH (scripts/setup.sh installs it)";
    std::uint16_t port = freePort();
    run("bwk_feed_port " + std::to_string(port));
    run("sim_match local");
    const std::string page = "http://127.0.0.1:" + std::to_string(port) + "/control";

    TempDir profile;
    Browser browser(program, page, profile.path(), 360, 900);
    ASSERT_TRUE(browser.attach()) << "Chromium's page did not come up";
    // A dock's width in a streaming program.
    browser.command("Emulation.setDeviceMetricsOverride",
                    {{"width", 360}, {"height", 900}, {"deviceScaleFactor", 1}, {"mobile", false}});
    auto pump = [this] { runSentLines(); };
    const std::vector<std::string> zeroes(8, "0");
    ASSERT_TRUE(browser.waitFor(kCounts, counts("live", zeroes), pump))
        << browser.evaluate(kCounts);

    // Every button that sends a line carries it, written out in full.
    std::set<std::string> expected = {"bwk_undo",
                                      "bwk_reset",
                                      "bwk_new_night",
                                      "bwk_enable 0",
                                      "bwk_enable 1",
                                      "bwk_set_render_blue_team \"Blue Team\"",
                                      "bwk_set_render_orange_team \"Orange Team\"",
                                      "bwk_demolition_value 1",
                                      "bwk_extermination_value 3",
                                      "bwk_goal_value 5"};
    for (const char* team : {"blue", "orange"}) {
        for (const char* kind : {"demolitions", "exterminations", "goals", "points"}) {
            for (const char* step : {"1", "-1"}) {
                expected.insert(std::string("bwk_add ") + team + " " + kind + " " + step);
            }
        }
    }
    json::value lines = browser.evaluate(
        "[...document.querySelectorAll('button[data-line]')].map(b => b.dataset.line)");
    std::set<std::string> found;
    for (const json::value& line : lines.as_array()) found.insert(std::string(line.as_string()));
    EXPECT_EQ(found, expected);
    EXPECT_EQ(lines.as_array().size(), expected.size());

    // Clicks change the stream files and the board the page shows, in the
    // order they were made.
    browser.evaluate(click("bwk_add blue goals 1"));
    browser.evaluate(click("bwk_add blue goals 1"));
    browser.evaluate(click("bwk_add orange demolitions 1"));
    browser.evaluate(click("bwk_add blue points -1"));
    EXPECT_TRUE(
        browser.waitFor(kCounts, counts("live", {"0", "0", "2", "9", "1", "0", "0", "1"}), pump))
        << browser.evaluate(kCounts);
    EXPECT_EQ(statFiles(), (std::vector<std::string>{"0", "0", "2", "9", "1", "0", "0", "1"}));

    // Undo shows what it took back, as the plugin said it.
    browser.evaluate(click("bwk_undo"));
    const std::string undone = "undone: bwk_add blue points -1 (blue 10, orange 1)";
    EXPECT_TRUE(browser.waitFor("document.querySelector('#undone').textContent",
                                json::value(undone), pump));
    EXPECT_EQ(browser.evaluate("document.querySelector('#said li').textContent"),
              json::value(undone));
    EXPECT_EQ(stat("bluePoints"), "10");

    // Reset asks first; only its second button resets.
    browser.evaluate("document.querySelector('#reset').click()");
    EXPECT_EQ(browser.evaluate("document.querySelector('#reset-ask').hidden"), false);
    runSentLines();
    EXPECT_EQ(stat("bluePoints"), "10");
    browser.evaluate(click("bwk_reset"));
    EXPECT_TRUE(browser.waitFor(kCounts, counts("live", zeroes), pump))
        << browser.evaluate(kCounts);
    EXPECT_EQ(statFiles(), zeroes);
    EXPECT_EQ(browser.evaluate("document.querySelector('#reset-ask').hidden"), true);

    // An edited name reaches the overlay's lines and the feed, blanks as typed.
    EXPECT_EQ(browser.evaluate(typeAndSet("#blue form", "Red  Devils")),
              "bwk_set_render_blue_team \"Red  Devils\"");
    EXPECT_TRUE(
        browser.waitFor("document.querySelector('#blue input').value === 'Red  Devils' && "
                        "fetch('/state.json').then(r => r.json()).then(s => s.blue.name)",
                        "Red  Devils", pump));
    EXPECT_EQ(blueTitle(), "Red  Devils");
    // A point value too, which the next click uses.
    browser.evaluate(typeAndSet("#values form[data-variable=bwk_goal_value]", "10"));
    browser.evaluate(click("bwk_add orange goals 1"));
    EXPECT_TRUE(
        browser.waitFor(kCounts, counts("live", {"0", "0", "0", "0", "0", "0", "1", "10"}), pump))
        << browser.evaluate(kCounts);

    // A line the feed refuses says why, and runs not at all.
    browser.evaluate(typeAndSet("#orange form", "A;B"));
    EXPECT_TRUE(browser.waitFor("document.querySelector('#problem').hidden", false, pump));
    EXPECT_EQ(browser.evaluate("document.querySelector('#problem').textContent.startsWith("
                               "'bwk_set_render_orange_team \"A;B\": ')"),
              true);
    EXPECT_NE(overlayLines().at(4), "A;B");

    // The scoreboard's switch.
    browser.evaluate(click("bwk_enable 0"));
    EXPECT_TRUE(browser.waitFor(
        "document.querySelector('button[data-line=\"bwk_enable 0\"]').ariaPressed", "true", pump));
    run("sim_stat Goal blue");
    EXPECT_EQ(stat("blueGoals"), "0");
    browser.evaluate(click("bwk_enable 1"));
    EXPECT_TRUE(browser.waitFor(
        "document.querySelector('button[data-line=\"bwk_enable 1\"]').ariaPressed", "true", pump));

    std::string shot = browser.screenshot();
    ASSERT_FALSE(shot.empty());
    writeFile(fs::path(BWK_ARTIFACTS) / "control_page.png", shot);

    // The feed lost: the page says so and holds its buttons until it is back.
    run("sim_unload");
    EXPECT_TRUE(browser.waitFor(
        "[document.body.dataset.status, document.querySelector('#status').textContent, "
        "document.querySelector('button[data-line=\"bwk_undo\"]').matches(':disabled'), "
        "getComputedStyle(document.querySelector('#lost')).display !== 'none']",
        json::array{"disconnected", "feed lost", true, true}));
    run("sim_load");
    run("sim_stat Goal orange");
    EXPECT_TRUE(
        browser.waitFor(kCounts, counts("live", {"0", "0", "0", "0", "0", "0", "1", "10"}), pump))
        << browser.evaluate(kCounts);
    EXPECT_EQ(browser.evaluate("document.querySelector('button[data-line=\"bwk_undo\"]')"
                               ".matches(':disabled')"),
              false);
}

// What to do next, at the page's top: the addresses to copy, the game's
// state, until dismissed, and again from its link, through a reload.
TEST_F(ControlPageInBrowser, WhatToDoNextShowsTheAddressesUntilDismissed) {
    std::string program = chromiumProgram();
    ASSERT_FALSE(program.empty()) << "no chromium on PATH (scripts/setup.sh installs it)";
    std::uint16_t port = freePort();
    run("bwk_feed_port " + std::to_string(port));
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    TempDir profile;
    Browser browser(program, origin + "/control", profile.path(), 360, 900);
    ASSERT_TRUE(browser.attach()) << "Chromium's page did not come up";
    auto pump = [this] { runSentLines(); };
    const char* const kNext =
        "[document.querySelector('#next').hidden, document.querySelector('#next-open').hidden, "
        "...[...document.querySelectorAll('#next input')].map(i => i.value), "
        "document.querySelector('#next-game').textContent]";
    const std::string noGame =
        "no match from the game yet: is its Stats API on? (brawlkeeper --switch-on-stats-api, "
        "then restart the game)";
    auto next = [&](bool shown, const std::string& game) {
        return json::array{!shown,
                           shown,
                           origin + "/",
                           origin + "/?team=blue",
                           origin + "/?clock=0",
                           origin + "/control",
                           game};
    };
    EXPECT_TRUE(browser.waitFor(kNext, next(true, noGame), pump)) << browser.evaluate(kNext);
    run("sim_match local");
    run("sim_match_start");
    const std::string inMatch = "connected, a match is on";
    EXPECT_TRUE(browser.waitFor(kNext, next(true, inMatch), pump)) << browser.evaluate(kNext);

    browser.evaluate("document.querySelector('#next-close').click()");
    EXPECT_EQ(browser.evaluate(kNext), next(false, inMatch));
    browser.evaluate("window.notReloaded = true; location.reload()");
    EXPECT_TRUE(browser.waitFor("window.notReloaded === undefined", true));
    EXPECT_TRUE(browser.waitFor(kNext, next(false, inMatch), pump)) << browser.evaluate(kNext);
    browser.evaluate("document.querySelector('#next-open').click()");
    EXPECT_EQ(browser.evaluate(kNext), next(true, inMatch));
}

}  // namespace

namespace {

// The game's name beside blue's label, its button's line, the match as the
// page says it, and blue's standing (won drawn lost points).
const char* const kGameView = R"((() => {
  const row = document.querySelector('#blue .game-name');
  const button = row.querySelector('button');
  const standing = [...document.querySelectorAll('#standings tr[data-team="blue"] td')]
      .slice(1).map(td => td.textContent).join(' ');
  return [row.hidden ? '' : row.querySelector('.game-name-text').textContent,
          button.dataset.line || '', document.querySelector('#match-text').textContent, standing];
})())";

TEST_F(ControlPageInBrowser,
       ShowsTheGamesNamesWithAButtonThatMakesThemTheLabelsTheMatchAndTheNight) {
    std::string program = chromiumProgram();
    ASSERT_FALSE(program.empty()) << "no chromium on PATH (scripts/setup.sh installs it)";
    std::uint16_t port = freePort();
    run("bwk_feed_port " + std::to_string(port));
    runAll({"sim_stat Goal blue", "sim_match_start"});
    const std::string page = "http://127.0.0.1:" + std::to_string(port) + "/control";

    TempDir profile;
    Browser browser(program, page, profile.path(), 360, 900);
    ASSERT_TRUE(browser.attach()) << "Chromium's page did not come up";
    auto pump = [this] { runSentLines(); };
    const char* const kNoMatch = "no match yet; is the game's Stats API on?";
    EXPECT_TRUE(browser.waitFor(kGameView, json::array{"", "", kNoMatch, "1 0 0 5"}, pump))
        << browser.evaluate(kGameView);

    runAll({"sim_team blue Red Devils", "sim_match local", "sim_clock 200", "sim_replay on"});
    EXPECT_TRUE(browser.waitFor(kGameView,
                                json::array{"Red Devils", "bwk_set_render_blue_team \"Red Devils\"",
                                            "local, a replay", "1 0 0 5"},
                                pump))
        << browser.evaluate(kGameView);

    // The button makes the game's name the label; beside it nothing is left to take.
    browser.evaluate("document.querySelector('#blue .use-game-name').click()");
    EXPECT_TRUE(browser.waitFor(kGameView, json::array{"", "", "local, a replay", "1 0 0 5"}, pump))
        << browser.evaluate(kGameView);
    EXPECT_EQ(blueTitle(), "Red Devils");

    runAll({"sim_replay off", "sim_match online", "sim_clock 100"});
    EXPECT_TRUE(browser.waitFor("document.querySelector('#match-text').textContent", "online"));
    run("bwk_enable 0");
    EXPECT_TRUE(browser.waitFor("document.querySelector('#match-text').textContent",
                                "the scoreboard is off: it does not follow the game"));
    run("bwk_enable 1");

    // A new night, after asking.
    browser.evaluate("document.querySelector('#new-night').click()");
    EXPECT_TRUE(browser.waitFor("document.querySelector('#new-night-ask').hidden", false));
    browser.evaluate(click("bwk_new_night"));
    EXPECT_TRUE(browser.waitFor(
        "[document.querySelector('#new-night-ask').hidden, "
        "document.querySelector('#standings tr[data-team=\"blue\"] .won').textContent]",
        json::array{true, "0"}, pump));
    EXPECT_TRUE(textOfRecord().ends_with(",night,0,0,0,0,0,0,0,0\n")) << textOfRecord();
}

}  // namespace
