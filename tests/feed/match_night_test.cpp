// The match as the game says it and the night's standings, through the real
// library in the stand-in host: host commands set the teams and a replay,
// history.csv holds the night, and the state is read over the feed.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <ctime>

#include "feed_client.h"
#include "host.h"
#include "host_fixture.h"
#include "host_lists.h"

namespace {

using namespace bwktest;
namespace json = boost::json;

const std::string kHeader =
    "time,cause,blue_demolitions,blue_exterminations,blue_goals,blue_points,"
    "orange_demolitions,orange_exterminations,orange_goals,orange_points\n";

// A time of the record, in universal time, some seconds ago.
std::string recordTime(long long secondsAgo) {
    std::time_t when = std::time(nullptr) - static_cast<std::time_t>(secondsAgo);
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &when);
#else
    gmtime_r(&when, &utc);
#endif
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+00:00", &utc);
    return text;
}

// A file's text with its line ends as LF: the record is a text file, with
// CR LF on Windows.
std::string textOf(const fs::path& file) {
    std::string text = readFile(file).value_or("");
    std::erase(text, '\r');
    return text;
}

class MatchAndNight : public EnabledPluginFixture {
  protected:
    void SetUp() override {
        EnabledPluginFixture::SetUp();
        takeOutput();
    }
    void listen() {
        port_ = freePort();
        run("bwk_feed_port " + std::to_string(port_));
    }
    json::value state() {
        HttpReply reply = httpRequest(port_, "GET", "/state.json");
        EXPECT_EQ(reply.status, 200);
        return reply.status == 200 ? json::parse(reply.body) : json::value();
    }
    json::value field(std::string_view pointer) {
        json::value whole = state();
        boost::system::error_code missing;
        const json::value* found = whole.find_pointer(pointer, missing);
        return found != nullptr ? *found : json::value();
    }
    // Each match of the night as "cause blue-points:orange-points winner".
    std::vector<std::string> night() {
        std::vector<std::string> matches;
        const json::value list = field("/night");
        for (const json::value& match : list.as_array()) {
            matches.push_back(std::string(match.at("cause").as_string()) + " " +
                              std::to_string(match.at("blue").at("points").as_int64()) + ":" +
                              std::to_string(match.at("orange").at("points").as_int64()) + " " +
                              std::string(match.at("winner").as_string()));
        }
        return matches;
    }
    // A team's standing as "won drawn lost demolitions exterminations goals points".
    std::string standing(std::string_view team) {
        const json::value found = field("/standings/" + std::string(team));
        const json::object& s = found.as_object();
        std::string text;
        for (const char* key :
             {"won", "drawn", "lost", "demolitions", "exterminations", "goals", "points"}) {
            text += (text.empty() ? "" : " ") + std::to_string(s.at(key).as_int64());
        }
        return text;
    }
    fs::path history() const { return outputFolder() / "history.csv"; }

    std::uint16_t port_ = 0;
};

TEST_F(MatchAndNight, TheMatchFollowsTheGameThroughItsHooksOnlyWhileTheFeedIsOn) {
    const std::string kNoMatch = R"({"kind":"none","replay":false,"teams":[]})";
    const char* const kMatchHooks[] = {hostsim::kReplayBegin.c_str(), hostsim::kReplayEnd.c_str(),
                                       hostsim::kMatchDestroyed.c_str()};
    // The feed off: the switch installs the four, and nothing more.
    EXPECT_EQ(host().events().hookCount(hostsim::kGameTimeUpdated), 1u);
    for (const char* function : kMatchHooks) EXPECT_EQ(host().events().hookCount(function), 0u);

    listen();
    for (const char* function : kMatchHooks) EXPECT_EQ(host().events().hookCount(function), 1u);
    EXPECT_EQ(field("/match"), json::parse(kNoMatch));

    // What the host commands set is read at the next hook that reads the match.
    runAll(
        {"sim_team blue Red Devils", "sim_team_color orange 10.4 20.5 254.6", "sim_match local"});
    EXPECT_EQ(field("/match"), json::parse(kNoMatch));
    run("sim_clock 200");
    EXPECT_EQ(field("/match"), json::parse(R"({"kind":"local","replay":false,"teams":[)"
                                           R"({"team":0,"name":"Red Devils","color":"#1873ff"},)"
                                           R"({"team":1,"name":"","color":"#0a15ff"}]})"));

    // The replay's hooks decide it at once; a rename waits for a stat event.
    run("sim_replay on");
    EXPECT_EQ(field("/match/replay"), true);
    run("sim_team orange Night Owls");
    EXPECT_EQ(field("/match/teams/1/name"), "");
    run("sim_stat Goal blue");
    EXPECT_EQ(field("/match/teams/1/name"), "Night Owls");
    run("sim_replay off");
    EXPECT_EQ(field("/match/replay"), false);

    // A stat event does not ask for the replay; a clock update catches up.
    host().world().setReplay(true);
    runAll({"sim_match online", "sim_stat Goal blue"});
    EXPECT_EQ(field("/match/kind"), "online");
    EXPECT_EQ(field("/match/replay"), false);
    run("sim_clock 100");
    EXPECT_EQ(field("/match/replay"), true);

    // Destroyed: no match, whatever the world still says.
    run("sim_call " + hostsim::kMatchDestroyed);
    EXPECT_EQ(field("/match"), json::parse(kNoMatch));

    // The scoreboard off: the board does not follow the game, nor is it hooked.
    run("bwk_enable 0");
    EXPECT_TRUE(field("/match").is_null());
    for (const char* function : kMatchHooks) EXPECT_EQ(host().events().hookCount(function), 0u);
    run("bwk_enable 1");
    EXPECT_EQ(field("/match/kind"), "online");
    EXPECT_EQ(field("/match/teams/0/name"), "Red Devils");

    // Installed after the four and the drawable, removed before them; with
    // the feed off, the four alone.
    auto wired = [&](std::string_view line) {
        host().events().forgetWiring();
        run(line);
        return host().events().wiring();
    };
    const std::vector<std::string> unwireFour = {
        "unhook " + hostsim::kStatTicker, "unhook " + hostsim::kWaitingForPlayers,
        "unhook " + hostsim::kInitInputSystem, "unhook " + hostsim::kGameTimeUpdated,
        "no drawables"};
    const std::vector<std::string> wireFour = {
        "hook " + hostsim::kStatTicker, "hook " + hostsim::kWaitingForPlayers,
        "hook " + hostsim::kInitInputSystem, "hook " + hostsim::kGameTimeUpdated, "drawable"};
    std::vector<std::string> unwireAll = {"unhook " + hostsim::kReplayBegin,
                                          "unhook " + hostsim::kReplayEnd,
                                          "unhook " + hostsim::kMatchDestroyed};
    unwireAll.insert(unwireAll.end(), unwireFour.begin(), unwireFour.end());
    std::vector<std::string> wireAll = unwireAll;
    wireAll.insert(wireAll.end(), wireFour.begin(), wireFour.end());
    for (const std::string& function :
         {hostsim::kReplayBegin, hostsim::kReplayEnd, hostsim::kMatchDestroyed}) {
        wireAll.push_back("hook " + function);
    }
    EXPECT_EQ(wired("bwk_enable 1"), wireAll);
    EXPECT_EQ(wired("bwk_enable 0"), unwireAll);

    // The feed off takes the three out and leaves the four.
    run("bwk_enable 1");
    run("bwk_feed_port 0");
    for (const char* function : kMatchHooks) EXPECT_EQ(host().events().hookCount(function), 0u);
    EXPECT_EQ(host().events().hookCount(hostsim::kStatTicker), 1u);
    EXPECT_EQ(host().events().hookCount(hostsim::kGameTimeUpdated), 1u);
    std::vector<std::string> bothWays = unwireFour;
    bothWays.insert(bothWays.end(), wireFour.begin(), wireFour.end());
    EXPECT_EQ(wired("bwk_enable 1"), bothWays);
    EXPECT_EQ(wired("bwk_enable 0"), unwireFour);
}

TEST_F(MatchAndNight, ANightOfThreeMatchesKeptOverARestartThenANewNight) {
    listen();
    EXPECT_EQ(night(), std::vector<std::string>{});
    // Blue wins, a draw, then a match cut by a restart and finished after it.
    runAll({"sim_stat Goal blue", "sim_match_start"});
    runAll({"sim_stat Goal blue", "sim_stat Goal orange", "bwk_reset"});
    run("sim_stat Demolish orange");
    EXPECT_EQ(night(), (std::vector<std::string>{"match start 5:0 blue", "reset 5:5 draw"}));
    run("sim_unload");
    run("sim_load");
    takeOutput();
    run("bwk_enable 1");
    runAll({"sim_stat Goal orange", "sim_match_start"});
    EXPECT_EQ(night(), (std::vector<std::string>{"match start 5:0 blue", "reset 5:5 draw",
                                                 "unload 0:1 orange", "match start 0:5 orange"}));
    EXPECT_EQ(standing("blue"), "1 1 2 0 0 2 10");
    EXPECT_EQ(standing("orange"), "2 1 1 1 0 2 11");

    // An undo brings a board back: its match leaves the night.
    runAll({"sim_stat Goal blue", "sim_match_start"});
    EXPECT_EQ(night().size(), 5u);
    run("bwk_undo");
    EXPECT_EQ(night().size(), 4u);
    EXPECT_EQ(stat("bluePoints"), "5");

    std::string before = textOf(history());
    takeOutput();
    run("bwk_new_night");
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] new night: history.csv marks its start\n");
    EXPECT_EQ(night(), std::vector<std::string>{});
    EXPECT_EQ(standing("blue"), "0 0 0 0 0 0 0");
    std::string after = textOf(history());
    ASSERT_TRUE(after.starts_with(before));
    EXPECT_TRUE(after.substr(before.size()).ends_with(",night,0,0,0,0,0,0,0,0\n"))
        << after.substr(before.size());
    EXPECT_EQ(stat("bluePoints"), "5") << "the board stays";

    // A restart after it keeps the night empty: the marker is read too.
    run("bwk_feed_port 0");
    listen();
    EXPECT_EQ(night(), std::vector<std::string>{});
    runAll({"bwk_reset"});
    EXPECT_EQ(night(), std::vector<std::string>{"reset 5:0 blue"});
}

TEST_F(MatchAndNight, ALoadReadsTheLast12HoursAfterTheLastNightLineAndSkipsTheRest) {
    const std::string dayBefore = recordTime(25 * 3600);
    const std::string recent = recordTime(3600);
    const std::string file =
        kHeader + recent + ",match start,9,9,9,9,0,0,0,0\n" +  // before the night's start
        dayBefore + ",night,0,0,0,0,0,0,0,0\n" +               // this night starts
        dayBefore + ",match start,7,0,0,7,0,0,0,0\n" +         // but a day before: not of it
        recent + ",reset,1,0,0,1,0,0,0,0\n" +                  // cancelled by the undo
        "2026-12-16 21:50:04,reset,1,0,0,1,0,0,0,0\n" +        // another time format
        recent + ",match start,0,0,1,5,0,0,0,0\r\n" +          // a spreadsheet's line end
        recent + ",undo,1,0,0,1,0,0,0,0\n" + recent +
        ",match start,0,1,0,3,0,0,1,5\n" +                            // orange wins
        recent + ",match end,1,1,1,1,1,1,1,1\n" +                     // no cause of the record
        recent + ",reset,1,2,3\n" +                                   // cut short
        kHeader + "\n" +                                              // a blank line
        recent + ",unload,0,0,0,0,0,0,0,x\n" + recent.substr(0, 10);  // damaged, cut
    writeFile(history(), file);
    listen();
    EXPECT_EQ(takeOutput(),
              "[Brawlkeeper] history.csv: 6 lines skipped (not lines of the record)\n"
              "[Brawlkeeper] feed: http://127.0.0.1:" +
                  std::to_string(port_) + "/\n");
    EXPECT_EQ(night(),
              (std::vector<std::string>{"match start 5:0 blue", "match start 3:5 orange"}));
    EXPECT_EQ(field("/night/0/time"), json::value(recent));
    EXPECT_EQ(standing("blue"), "1 0 1 0 1 1 8");
    EXPECT_EQ(readFile(history()).value(), file) << "reading changes nothing";

    // A new line joins it, even one the file cannot take yet.
    fs::remove(history());
    fs::create_directory(history());
    runAll({"sim_stat Goal orange", "bwk_reset"});
    EXPECT_EQ(night().back(), "reset 0:5 orange");
    takeOutput();
    // Read again from a file that cannot be: the night is empty, said once.
    run("bwk_feed_port 0");
    listen();
    EXPECT_EQ(takeOutput(),
              "[Brawlkeeper] history.csv: cannot be read (it is a folder); the night starts empty\n"
              "[Brawlkeeper] feed: http://127.0.0.1:" +
                  std::to_string(port_) + "/\n");
    EXPECT_EQ(night(), std::vector<std::string>{});
}

TEST_F(MatchAndNight, TheFeedOffReadsNoNightAndANewNightIsStillRecorded) {
    writeFile(history(), kHeader + "garbage\n");
    runAll({"bwk_new_night"});
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] new night: history.csv marks its start\n");
    std::string text = textOf(history());
    EXPECT_TRUE(text.starts_with(kHeader + "garbage\n")) << text;
    EXPECT_TRUE(text.ends_with(",night,0,0,0,0,0,0,0,0\n")) << text;
    run("bwk_new_night now");
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] bwk_new_night: usage: bwk_new_night\n");
    EXPECT_EQ(textOf(history()), text);
}

}  // namespace
