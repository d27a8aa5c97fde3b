// Matches through the real program and the real plugin, as the game plays
// them over either of its ports: what counts and what never does, the clock
// with its overtime, a second match and the night's record, the console and
// the live page; a program started mid-match; the game gone and back; a
// streamer's corrections typed while the game sends.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "brawlkeeper_fixture.h"
#include "feed_client.h"
#include "stats_api_samples.h"

namespace {

using namespace bwktest;
namespace samples = bwktest::stats_api_samples;
using json = boost::json::value;

const std::string kFirst = samples::matchGuid(1);
const std::string kSecond = samples::matchGuid(2);

std::string guidOnly(std::string_view event, const std::string& guid) {
    return samples::guidOnly(event, guid);
}
// The first team is the one the stat is credited to, the second the other side of it: "Demolish"
// with kBlue and kOrange adds a demolition to blue's count.
std::string stat(const std::string& guid, std::string_view name, std::uint8_t team,
                 std::optional<std::uint8_t> other = std::nullopt) {
    return samples::statfeedEvent(guid, name, team, other);
}
std::string clock(const std::string& guid, int seconds, bool overtime = false) {
    return samples::clockUpdatedSeconds(guid, seconds, overtime);
}

constexpr std::uint8_t kBlue = 0, kOrange = 1;

// The page's state for a board and a clock, the rest as a first run's
// settings leave it.
json pageStateOf(const Board& board, std::string_view clock) {
    // A board holds four numbers a team, blue's from index 0 and orange's from 4: demolitions,
    // exterminations, goals and points. The points are 1, 3 and 5 times the first three, so {2, 1,
    // 2} gives 2 + 3 + 10 = 15.
    auto team = [&](std::string_view name, std::size_t first, std::string_view color) {
        return json{{"name", boost::json::string_view(name.data(), name.size())},
                    {"demolitions", board[first]},
                    {"exterminations", board[first + 1]},
                    {"goals", board[first + 2]},
                    {"points", board[first + 3]},
                    {"color", boost::json::string_view(color.data(), color.size())},
                    {"background_color", "#0000008c"}};
    };
    return json{{"enabled", true},
                {"overlay", true},
                {"background", false},
                {"clock", boost::json::string_view(clock.data(), clock.size())},
                {"blue", team("Blue Team", 0, "#00b5ffff")},
                {"orange", team("Orange Team", 4, "#ff6200ff")},
                {"labels",
                 {{"demolitions", "Demolitions: "},
                  {"exterminations", "Exterminations: "},
                  {"points", "Points: "}}},
                {"values", {{"demolition", 1}, {"extermination", 3}, {"goal", 5}}}};
}

// A state's own part of the board, without the match and the night.
json boardPart(json state) {
    // The state comes by value, so the caller's own still has these parts for its later checks. A
    // state that is no object is returned as it is and fails the comparison instead of throwing.
    if (state.is_object()) {
        for (const char* key : {"match", "night", "standings"}) state.as_object().erase(key);
    }
    return state;
}

json field(const json& state, std::string_view pointer) {
    // With the error code a missing path gives a null pointer rather than an exception, and the
    // caller gets a JSON null. A field that is absent and one that is null therefore look the
    // same.
    boost::system::error_code missing;
    const json* found = state.find_pointer(pointer, missing);
    return found != nullptr ? *found : json();
}

// The parameter is the kind of port the fake game opens, so each test below runs once over TCP and
// once over WebSocket with the same expectations.
class Match : public BrawlkeeperFixture, public ::testing::WithParamInterface<GameTransport> {
  protected:
    // Waits up to 10 s for the page's state to hold the value at the pointer.
    bool waitForField(std::string_view pointer, const json& expected) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (field(pageState(), pointer) == expected) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

INSTANTIATE_TEST_SUITE_P(BothPorts, Match,
                         ::testing::Values(GameTransport::Tcp, GameTransport::WebSocket),
                         [](const auto& info) {
                             // The name becomes part of the test's name, where GoogleTest takes
                             // only letters, digits and underscores.
                             return info.param == GameTransport::Tcp ? "Tcp" : "WebSocket";
                         });

TEST_P(Match, AWholeMatchCountsOutsideReplaysAndTheNextOneStartsAFreshBoard) {
    saveSettings();
    startGame(GetParam());
    startProgram();
    waitConnected();

    // Stats that count are mixed with ones that must not: Shot, Save, EpicSave, Win and MVP leave
    // the board alone, and so do AerialGoal and OvertimeGoal, which come beside a plain Goal and
    // would count it twice.
    const std::vector<std::string> firstMatch = {
        guidOnly("MatchCreated", kFirst),
        guidOnly("MatchInitialized", kFirst),
        guidOnly("CountdownBegin", kFirst),
        samples::updateState4v4(kFirst, 300),
        guidOnly("RoundStarted", kFirst),
        clock(kFirst, 299),
        stat(kFirst, "Demolish", kBlue, kOrange),
        stat(kFirst, "Shot", kOrange),
        stat(kFirst, "Demolition", kOrange, kBlue),
        stat(kFirst, "Save", kBlue),
        stat(kFirst, "EpicSave", kBlue),
        samples::envelope("BallHit", R"({"MatchGuid":")" + kFirst + R"(","Players":[]})"),
        // A goal: its stat message, GoalScored live, then the replay, whose
        // stat messages and GoalScored never count.
        stat(kFirst, "Goal", kOrange),
        samples::envelope("GoalScored", R"({"MatchGuid":")" + kFirst +
                                            R"(","GoalSpeed":97.5,"Scorer":{"Name":"Kestrel",)"
                                            R"("Shortcut":2,"TeamNum":1}})"),
        guidOnly("GoalReplayStart", kFirst),
        samples::updateState4v4(kFirst, 250, false, true),
        stat(kFirst, "Goal", kOrange),
        stat(kFirst, "Demolish", kBlue, kOrange),
        guidOnly("CrossbarHit", kFirst),
        guidOnly("CrossbarHit", kFirst),
        samples::envelope("GoalScored", R"({"MatchGuid":")" + kFirst + R"("})"),
        guidOnly("GoalReplayWillEnd", kFirst),
        guidOnly("GoalReplayEnd", kFirst),
        guidOnly("CountdownBegin", kFirst),
        guidOnly("RoundStarted", kFirst),
        clock(kFirst, 120),
        // Duplicates count each, as the game sent them.
        stat(kFirst, "Demolish", kOrange, kBlue),
        stat(kFirst, "Demolish", kOrange, kBlue),
        stat(kFirst, "Goal", kBlue),
        stat(kFirst, "AerialGoal", kBlue),
        clock(kFirst, 3),
        // Overtime: its clock counts up, the file shows 0:00.
        clock(kFirst, 0),
        clock(kFirst, 12, true),
        samples::updateState4v4(kFirst, 14, true),
        stat(kFirst, "Goal", kOrange),
        stat(kFirst, "OvertimeGoal", kOrange),
        samples::envelope("MatchEnded", R"({"MatchGuid":")" + kFirst + R"(","WinnerTeamNum":1})"),
        stat(kFirst, "Win", kOrange),
        stat(kFirst, "MVP", kOrange),
        guidOnly("PodiumStart", kFirst),
        guidOnly("MatchDestroyed", kFirst),
    };
    ASSERT_TRUE(game().serve(firstMatch));
    // Blue has one Demolish and one Goal: 1 + 5 = 6. Orange has two Demolish, one Demolition,
    // which is an extermination, and two Goals: 2 + 3 + 10 = 15. The Goal and the Demolish inside
    // the replay would have made it orange 20 and blue 7.
    const Board afterFirst = {1, 0, 1, 6, 2, 1, 2, 15};
    ASSERT_TRUE(waitForStreams(afterFirst, "0:00")) << testing::PrintToString(streams());
    json first = pageState();
    EXPECT_EQ(boardPart(first), pageStateOf(afterFirst, "0:00"));
    // Destroyed: no match; and the board is not a match of the night yet.
    EXPECT_EQ(field(first, "/match"),
              boost::json::parse(R"({"kind":"none","replay":false,"teams":[]})"));
    // The night's record and the history stay empty after the end of the match; the board is
    // recorded only when the next match starts or the program ends.
    EXPECT_EQ(field(first, "/night"), boost::json::array());
    EXPECT_EQ(historyLines(), std::vector<std::string>{});

    const std::vector<std::string> secondMatch = {
        guidOnly("MatchCreated", kSecond),
        samples::updateState4v4(kSecond, 300),
        stat(kSecond, "Demolition", kBlue, kOrange),
        clock(kSecond, 287),
    };
    ASSERT_TRUE(game().serve(secondMatch));
    // The new match has cleared the first one's board. One Demolition gives one extermination and
    // 3 points, and 287 seconds are 4:47.
    const Board afterSecond = {0, 1, 0, 3, 0, 0, 0, 0};
    ASSERT_TRUE(waitForStreams(afterSecond, "4:47")) << testing::PrintToString(streams());
    json second = pageState();
    EXPECT_EQ(boardPart(second), pageStateOf(afterSecond, "4:47"));
    EXPECT_EQ(field(second, "/match"),
              boost::json::parse(R"({"kind":"online","replay":false,"teams":[)"
                                 R"({"team":0,"name":"Blue","color":"#1873ff"},)"
                                 R"({"team":1,"name":"Night Owls","color":"#c26418"}]})"));
    // Orange led the first match 15 to 6 in points and 2 to 1 in goals.
    EXPECT_EQ(field(second, "/night/0/winner"), "orange");
    EXPECT_EQ(field(second, "/standings/orange/won"), 1);
    EXPECT_EQ(field(second, "/standings/blue/lost"), 1);
    // The line has the reason for the record, then the eight numbers of the board in their order.
    // It is the first board, written when the second match began.
    EXPECT_EQ(historyLines(), std::vector<std::string>{"match start,1,0,1,6,2,1,2,15"});

    ProcessResult end = stop();
    EXPECT_EQ(end.exitCode, 0) << end.err;
    EXPECT_EQ(end.err, "");
    // The whole console is compared, so none of the messages above, counted or not, may have
    // caused a line of its own.
    std::vector<std::string> expected = startLines();
    expected.push_back("stats api: connected to " + game().address());
    EXPECT_EQ(splitLines(end.out), expected);
    // The board the run ends with is the night's too.
    EXPECT_EQ(historyLines(),
              (std::vector<std::string>{"match start,1,0,1,6,2,1,2,15", "unload,0,1,0,3,0,0,0,0"}));
}

TEST_P(Match, TheMatchAsTheGameSaysItAndNoStateBeyondTheClocksAt120UpdateStatesASecond) {
    saveSettings();
    startGame(GetParam());
    startProgram();
    waitConnected();
    const json plainTeams =
        boost::json::parse(R"([{"team":0,"name":"Blue","color":"#1873ff"},)"
                           R"({"team":1,"name":"Night Owls","color":"#c26418"}])");
    // The page must be seen without a match first, so that the teams found next can only come from
    // the messages sent below.
    ASSERT_TRUE(waitForField("/match/kind", "none"));
    ASSERT_TRUE(game().serve({guidOnly("MatchCreated", kFirst),
                              samples::updateState4v4(kFirst, 300), clock(kFirst, 299)}));
    ASSERT_TRUE(waitForField("/match/teams", plainTeams)) << pageState();
    EXPECT_EQ(field(pageState(), "/match/kind"), "online");

    // Names that never change cost the feed nothing: two seconds of
    // UpdateStates send the two clock changes and nothing else.
    FeedSocket client(pagePort());
    // A new client gets the current state at once. It is taken off here, so that the count below
    // holds only what the paced messages cause.
    ASSERT_TRUE(client.next());
    std::vector<std::string> paced;
    // A clock message goes out at i = 0 with 298 seconds and at i = 120 with 297, each ahead of
    // 120 UpdateStates that carry the same time. The 242 messages, 8 ms apart, take about two
    // seconds.
    for (int i = 0; i < 240; ++i) {
        if (i % 120 == 0) paced.push_back(clock(kFirst, 298 - i / 120));
        paced.push_back(samples::updateState4v4(kFirst, 298 - i / 120));
    }
    ASSERT_TRUE(game().serve(paced, Delivery::eachMessage(std::chrono::milliseconds(8))));
    std::vector<json> sent;
    // The loop ends when the feed has been quiet for half a second, so a surplus state that comes
    // a little late is still counted.
    while (std::optional<std::string> message = client.next(std::chrono::milliseconds(500))) {
        sent.push_back(boost::json::parse(*message));
    }
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(field(sent[0], "/clock"), "4:58");
    EXPECT_EQ(field(sent[1], "/clock"), "4:57");

    // A replay is on and off as the replay rule says, at once.
    ASSERT_TRUE(game().serve({guidOnly("GoalReplayStart", kFirst)}));
    // If no message comes, "null" is parsed instead, and the comparison fails without an
    // exception.
    EXPECT_EQ(field(boost::json::parse(client.next().value_or("null")), "/match/replay"), true);
    ASSERT_TRUE(game().serve({guidOnly("GoalReplayEnd", kFirst)}));
    EXPECT_EQ(field(boost::json::parse(client.next().value_or("null")), "/match/replay"), false);

    // A rename is seen at the next clock update.
    std::string renamed = samples::updateState4v4(kFirst, 200);
    // Both names have ten letters, so the text around the name keeps its place and its length.
    renamed.replace(renamed.find("Night Owls"), 10, "Red Devils");
    ASSERT_TRUE(game().serve({renamed}));
    // The UpdateState has both a new name and a new time, yet nothing is sent for it alone. The
    // clock message after it brings the two in one state.
    EXPECT_EQ(client.next(std::chrono::milliseconds(300)), std::nullopt);
    ASSERT_TRUE(game().serve({clock(kFirst, 200)}));
    json after = boost::json::parse(client.next().value_or("null"));
    EXPECT_EQ(field(after, "/match/teams/1/name"), "Red Devils");
    EXPECT_EQ(field(after, "/clock"), "3:20");

    // The match's end reaches the page at once.
    ASSERT_TRUE(game().serve({guidOnly("MatchDestroyed", kFirst)}));
    // The teams go with the match, so the list is empty and not left at the last names.
    EXPECT_EQ(field(boost::json::parse(client.next().value_or("null")), "/match"),
              boost::json::parse(R"({"kind":"none","replay":false,"teams":[]})"));
    ProcessResult end = stop();
    EXPECT_EQ(end.exitCode, 0) << end.err;
}

// The lines are joined into one text so that waitForOutput has to find them together and in this
// order; a line said twice or one in between would break the match.
std::string joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The variable console grows along with the test: what the program should have said so far is
// added after each change, and the whole is compared at the end.
TEST_P(Match, TheGameAwayAtTheStartAndGoneMidMatchLosesNothingOfTheBoard) {
    saveSettings();
    startGame(GetParam());
    // The game goes away before the program starts, so that the first attempt is sure to fail.
    game().goAway();
    startProgram();
    std::vector<std::string> console = startLines();
    console.push_back(waitingLine(game()));
    ASSERT_TRUE(program().waitForOutput(joinedLines(console))) << program().output();
    // Attempts go on a second apart; the line is said once until one succeeds.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));

    game().comeBack();
    // The number is that of the connection waited for, so the later calls with 2 and 3 cannot be
    // satisfied by an earlier connection.
    waitConnected(1);
    ASSERT_TRUE(
        game().serve({guidOnly("MatchCreated", kFirst), samples::updateState4v4(kFirst, 250),
                      stat(kFirst, "Goal", kBlue), clock(kFirst, 249)}));
    ASSERT_TRUE(waitForStreams({0, 0, 1, 5, 0, 0, 0, 0}, "4:09"))
        << testing::PrintToString(streams());

    // The game closed mid-match and started again; the player rejoins the same match.
    game().goAway();
    // The connected line follows the first waiting line directly, although more than one attempt
    // may have failed during the pause above.
    console.insert(console.end(), {connectedLine(game()), lostLine(game()), waitingLine(game())});
    ASSERT_TRUE(program().waitForOutput(joinedLines(console))) << program().output();
    game().comeBack();
    waitConnected(2);
    // MatchCreated comes again with the same match id, and that must not clear the board: blue
    // keeps its goal and orange adds one demolition for one point.
    ASSERT_TRUE(
        game().serve({guidOnly("MatchCreated", kFirst), samples::updateState4v4(kFirst, 180),
                      stat(kFirst, "Demolish", kOrange, kBlue), clock(kFirst, 179)}));
    ASSERT_TRUE(waitForStreams({0, 0, 1, 5, 1, 0, 0, 1}, "2:59"))
        << testing::PrintToString(streams());

    // The game drops the connection and takes the next one at once.
    game().dropConnection();
    waitConnected(3);
    // This time the match is not announced again after the connection; its messages simply go on,
    // and orange's goal makes 1 + 5 = 6.
    ASSERT_TRUE(game().serve({stat(kFirst, "Goal", kOrange), clock(kFirst, 150)}));
    ASSERT_TRUE(waitForStreams({0, 0, 1, 5, 1, 0, 1, 6}, "2:30"))
        << testing::PrintToString(streams());

    ProcessResult end = stop();
    EXPECT_EQ(end.exitCode, 0) << end.err;
    // There is no waiting line between lost and connected here, because the game was there to take
    // the next attempt.
    console.insert(console.end(), {connectedLine(game()), lostLine(game()), connectedLine(game())});
    EXPECT_EQ(splitLines(end.out), console);
    // One record for the whole run: coming back to the same match has not put a "match start" line
    // before it.
    EXPECT_EQ(historyLines(), std::vector<std::string>{"unload,0,0,1,5,1,0,1,6"});
}

// The game writes every envelope one way; JSON allows others, and each counts
// as the game's own would, cut anywhere over TCP.
TEST_P(Match, EnvelopesWrittenAnyOtherValidWayCount) {
    const bool tcp = GetParam() == GameTransport::Tcp;
    saveSettings();
    startGame(GetParam());
    startProgram();
    waitConnected();
    const std::string g = kFirst;
    // Orange gets the two goals of the first two envelopes, 10 points. Blue gets the Demolish,
    // whose main target names no team while the second one is of team 1, and the goal with the
    // extra Event key: 1 + 5 = 6. The last message's 201 seconds give 3:21.
    const std::vector<std::string> session = {
        guidOnly("MatchCreated", g),
        // The keys in the other order.
        R"({"Data":{"MatchGuid":")" + g +
            R"(","EventName":"Goal","MainTarget":{"Name":"Kestrel","TeamNum":1}},)"
            R"("Event":"StatfeedEvent"})",
        // Spaces after the braces and colons, Data as its text.
        R"({ "Event": "StatfeedEvent", "Data": "{\"MatchGuid\":\")" + g +
            R"(\",\"EventName\":\"Goal\",\"MainTarget\":{\"TeamNum\":1}}" })",
        // Printed over several lines, with a line end after it.
        "{\n  \"Event\": \"StatfeedEvent\",\n  \"Data\": {\n    \"MatchGuid\": \"" + g +
            "\",\n    \"EventName\": \"Demolish\",\n    \"MainTarget\": { \"Name\": "
            "\"Mia_07\" },\n    \"SecondaryTarget\": { \"TeamNum\": 1 }\n  }\n}\r\n",
        // Data holding an object whose first key is Event.
        R"({"Event":"StatfeedEvent","Data":{"MatchGuid":")" + g +
            R"(","EventName":"Goal","MainTarget":{"TeamNum":0},"Extra":{"Event":1}}})",
        R"({"Event" : "ClockUpdatedSeconds" , "Data" : {"MatchGuid":")" + g +
            R"(","TimeSeconds":201,"bOvertime":false}})",
    };
    // Only TCP is a stream that can be cut at any byte, so the pieces of random size are used
    // there. A WebSocket keeps each message whole.
    EXPECT_TRUE(game().serve(session, tcp ? Delivery::randomSizes(29, 64) : Delivery{}));
    EXPECT_TRUE(waitForStreams({1, 0, 1, 6, 0, 0, 2, 10}, "3:21"))
        << testing::PrintToString(streams());
    ProcessResult end = stop();
    EXPECT_EQ(end.exitCode, 0) << end.err;
    // An envelope the program could not read would show as a further line, so the connected line
    // must be the only one after the start.
    EXPECT_EQ(linesAfterStart(), (std::vector<std::string>{connectedLine(game())}))
        << "nothing was skipped";
}

// Without a parameter these tests run once, over TCP, which the tests choose themselves.
class Brawlkeeper : public BrawlkeeperFixture {};

// The cases differ in which message tells the program of the match first. In both, this first
// sight of a match must not clear the board as the start of a new one would.
TEST_F(Brawlkeeper, StartedMidMatchItKeepsTheBoardAndShowsTheClockAtOnce) {
    struct Step {
        std::vector<std::string> messages;
        Board board;
        const char* clock;
    };
    // The correction before the match gives blue 2 goals and 10 points, and a goal of the game's
    // makes it 3 and 15. A stat alone leaves the clock at 5:00; the UpdateState's 200 seconds then
    // show as 3:20 without a clock message.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"an UpdateState first",
         {{{samples::updateState4v4(kFirst, 200)}, {0, 0, 2, 10, 0, 0, 0, 0}, "3:20"},
          {{stat(kFirst, "Goal", kBlue), clock(kFirst, 199)}, {0, 0, 3, 15, 0, 0, 0, 0}, "3:19"}}},
        {"a stat message first",
         {{{stat(kFirst, "Goal", kBlue)}, {0, 0, 3, 15, 0, 0, 0, 0}, "5:00"},
          {{samples::updateState4v4(kFirst, 200)}, {0, 0, 3, 15, 0, 0, 0, 0}, "3:20"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder still has the last case's settings, board and history; the checks below
        // expect a single history line.
        fs::remove_all(root());
        saveSettings();
        startGame(GameTransport::Tcp);
        startProgram();
        waitConnected();
        // What the streamer had corrected before the program came to the match.
        type("bwk_add blue goals 2\n");
        ASSERT_TRUE(waitForStreams({0, 0, 2, 10, 0, 0, 0, 0}, "5:00"));
        for (const Step& step : c.steps) {
            ASSERT_TRUE(game().serve(step.messages));
            EXPECT_TRUE(waitForStreams(step.board, step.clock))
                << testing::PrintToString(streams());
        }
        ProcessResult end = stop();
        EXPECT_EQ(end.exitCode, 0) << end.err;
        EXPECT_EQ(linesAfterStart(), std::vector<std::string>{connectedLine(game())});
        // One record means that the correction and the game's goal belong to one board. The size
        // is checked first because the next line reads the first entry.
        ASSERT_EQ(historyLines().size(), 1u);
        EXPECT_TRUE(historyLines()[0].starts_with("unload,")) << historyLines()[0];
    }
}

TEST_F(Brawlkeeper, CorrectionsAndUndoTypedDuringAMatchMeetTheGamesMessages) {
    saveSettings();
    startGame(GameTransport::Tcp);
    startProgram();
    waitConnected();
    // The Demolish has no second team here and still counts for orange, 1 point.
    ASSERT_TRUE(game().serve({guidOnly("MatchCreated", kFirst),
                              samples::updateState4v4(kFirst, 240), stat(kFirst, "Goal", kBlue),
                              stat(kFirst, "Demolish", kOrange), clock(kFirst, 239)}));
    ASSERT_TRUE(waitForStreams({0, 0, 1, 5, 1, 0, 0, 1}, "3:59"));

    // The undo steps go back over typed and sent changes alike, newest first: the first takes back
    // orange's goal, the second the typed blue goal. The clock stays at 3:20 throughout, since it
    // is no part of an undo. Setting orange's goals to 3 gives 1 + 15 = 16 points.
    struct Step {
        const char* typed;                  // a console line, or
        std::vector<std::string> messages;  // the game's messages
        Board board;
        const char* clock;
    } steps[] = {
        {"bwk_add blue goals 1", {}, {0, 0, 2, 10, 1, 0, 0, 1}, "3:59"},
        {nullptr,
         {stat(kFirst, "Goal", kOrange), clock(kFirst, 200)},
         {0, 0, 2, 10, 1, 0, 1, 6},
         "3:20"},
        {"bwk_undo", {}, {0, 0, 2, 10, 1, 0, 0, 1}, "3:20"},
        {"bwk_undo", {}, {0, 0, 1, 5, 1, 0, 0, 1}, "3:20"},
        {"bwk_orange_set_goals 3", {}, {0, 0, 1, 5, 1, 0, 3, 16}, "3:20"},
        // Not brawlkeeper's: said on the error stream, and the run goes on.
        {"sim_stat Goal blue", {}, {0, 0, 1, 5, 1, 0, 3, 16}, "3:20"},
        {nullptr,
         {stat(kFirst, "Goal", kBlue), clock(kFirst, 100)},
         {0, 0, 2, 10, 1, 0, 3, 16},
         "1:40"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed ? step.typed : "the game's messages");
        // A null typed line marks a step of the game's messages; the test for it must come before
        // the text is made into a string.
        if (step.typed) {
            type(std::string(step.typed) + "\n");
        } else {
            ASSERT_TRUE(game().serve(step.messages));
        }
        // Waiting for the result of each step before the next keeps the order fixed, as typed
        // lines and game messages reach the program by different ways.
        EXPECT_TRUE(waitForStreams(step.board, step.clock)) << testing::PrintToString(streams());
    }
    ProcessResult end = stop();
    EXPECT_EQ(end.exitCode, 0) << end.err;
    // The 5 counts the typed lines: the add, two undos, the set and then this one. The game's
    // messages between them do not count.
    EXPECT_EQ(end.err, "brawlkeeper: -:5: unknown command or variable: sim_stat\n");
    // The numbers in brackets are the points after the undo, 10 to 1 and then 5 to 1. The add and
    // the set that succeeded leave no line of their own here.
    EXPECT_EQ(
        linesAfterStart(),
        (std::vector<std::string>{
            connectedLine(game()), "[Brawlkeeper] undone: Goal for orange (blue 10, orange 1)",
            "[Brawlkeeper] undone: bwk_add blue goals 1 (blue 5, orange 1)"}));
}

}  // namespace
