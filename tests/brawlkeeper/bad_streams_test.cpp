// What the game's stream may hold that is not a message to count, through the
// real program and the real plugin over either port: the program never
// crashes or hangs, says once a connection that it skipped something, and the
// whole messages around the bad ones count as they should.
#include <gtest/gtest.h>

#include "brawlkeeper_fixture.h"
#include "stats_api_samples.h"

namespace {

using namespace bwktest;
namespace samples = bwktest::stats_api_samples;

const std::string kGuid = samples::matchGuid(7);

// A StatfeedEvent's Data, its MainTarget given as JSON text (none: left out).
std::string statData(std::string_view eventName, std::optional<std::string_view> mainTarget) {
    std::string data = R"({"MatchGuid":")" + kGuid + R"(","EventName":")" + std::string(eventName) +
                       R"(","Type":"Goal")";
    if (mainTarget) data += R"(,"MainTarget":)" + std::string(*mainTarget);
    return data + "}";
}
std::string goalWithTeam(std::string_view teamNum) {
    return samples::envelope("StatfeedEvent",
                             statData("Goal", R"({"Name":"Kestrel","Shortcut":2,"TeamNum":)" +
                                                  std::string(teamNum) + "}"));
}

const std::string kOrangeGoal = samples::statfeedEvent(kGuid, "Goal", 1);

// An envelope cut off after its first bytes.
std::string truncated(const std::string& envelope) {
    return envelope.substr(0, envelope.size() / 2);
}

// A blue goal with a field of `size` bytes in its Data.
std::string padded(std::size_t size) {
    return samples::envelope("StatfeedEvent", R"({"Padding":")" + std::string(size, 'x') + R"(",)" +
                                                  statData("Goal", "{}").substr(1));
}

struct Case {
    const char* name;
    std::vector<std::string> bad;  // between the whole messages, as messages
    const char* tcpReason;         // the skip line's reason over TCP; "" for none
    const char* webSocketReason;   // the same over a WebSocket
    Board added;                   // what the bad part adds to the board
    std::vector<std::string> pluginLines;
    // Not UTF-8: over a WebSocket no text message at all (a test of its own).
    bool tcpOnly = false;
};

const Board kNothing{};
const Board kOrangeGoalAdded = {0, 0, 0, 0, 0, 0, 1, 5};
const Board kBlueGoalAdded = {0, 0, 1, 5, 0, 0, 0, 0};

const char* const kNotAnEnvelope = "bytes that are not an envelope";

std::vector<Case> cases() {
    return {
        {"garbage", {"garbage ]]}} {\"Event\":"}, kNotAnEnvelope, kNotAnEnvelope, kNothing, {}},
        {"bytes that are not text", {"\x01\xff\xfe{\x80}"}, kNotAnEnvelope, "", kNothing, {}, true},
        {"a truncated envelope, then a whole one",
         {truncated(samples::statfeedEvent(kGuid, "Goal", 0)), kOrangeGoal},
         "a truncated envelope",
         "not JSON (incomplete JSON)",
         kOrangeGoalAdded,
         {}},
        {"an envelope of 2 MiB",
         {padded(2 << 20)},
         "an envelope over 1 MiB",
         "a message over 1 MiB",
         kNothing,
         {}},
        {"an envelope just under 1 MiB", {padded(1000 * 1000)}, "", "", kBlueGoalAdded, {}},
        {"Data a number",
         {R"({"Event":"StatfeedEvent","Data":42})"},
         "Data is neither a string nor an object",
         "Data is neither a string nor an object",
         kNothing,
         {}},
        {"Data an array",
         {R"({"Event":"StatfeedEvent","Data":[{"EventName":"Goal"}]})"},
         "Data is neither a string nor an object",
         "Data is neither a string nor an object",
         kNothing,
         {}},
        {"Data a string that is not JSON",
         {samples::envelope("StatfeedEvent", "{EventName: Goal")},
         "Data is not JSON (syntax error)",
         "Data is not JSON (syntax error)",
         kNothing,
         {}},
        {"Data a JSON text that is not an object",
         {samples::envelope("StatfeedEvent", "[\"Goal\"]")},
         "Data is not an object",
         "Data is not an object",
         kNothing,
         {}},
        {"Event not a string",
         {R"({"Event":7,"Data":"{}"})"},
         "Event is not a string",
         "Event is not a string",
         kNothing,
         {}},
        {"braces, escaped quotes and an envelope's start inside names",
         {samples::envelope(
              "StatfeedEvent",
              statData("Goal", R"({"Name":"Zed {lag} \"the }}wall\" {\"Event\":","TeamNum":1})")),
          samples::envelopeWithDataObject(
              "StatfeedEvent",
              statData("Goal", R"({"Name":"}{\"Event\":\"Goal\"}","TeamNum":1})"))},
         "",
         "",
         {0, 0, 0, 0, 0, 0, 2, 10},
         {}},
        {"invalid UTF-8 in a name",
         {samples::envelope("StatfeedEvent",
                            statData("Goal", "{\"Name\":\"Bj\xF8rn\",\"TeamNum\":1}"))},
         "not JSON (syntax error)",
         "",
         kNothing,
         {},
         true},
        {"TeamNum 1.5",
         {goalWithTeam("1.5")},
         "MainTarget.TeamNum is not a team number",
         "MainTarget.TeamNum is not a team number",
         kNothing,
         {}},
        {"TeamNum \"1\"",
         {goalWithTeam("\"1\"")},
         "MainTarget.TeamNum is not a team number",
         "MainTarget.TeamNum is not a team number",
         kNothing,
         {}},
        {"TeamNum -1",
         {goalWithTeam("-1")},
         "MainTarget.TeamNum is not a team number",
         "MainTarget.TeamNum is not a team number",
         kNothing,
         {}},
        {"TeamNum 2^40",
         {goalWithTeam("1099511627776")},
         "MainTarget.TeamNum is not a team number",
         "MainTarget.TeamNum is not a team number",
         kNothing,
         {}},
        // A team number, but neither team's: the plugin counts it for nobody.
        {"TeamNum 255", {goalWithTeam("255")}, "", "", kNothing, {}},
        {"TeamNum 1 among the fields after others",
         {goalWithTeam("1,\"Extra\":{\"TeamNum\":0}")},
         "",
         "",
         kOrangeGoalAdded,
         {}},
        {"no MainTarget",
         {samples::envelope("StatfeedEvent", statData("Goal", std::nullopt))},
         "",
         "",
         kNothing,
         {"[Brawlkeeper] null receiver"}},
        {"no EventName",
         {samples::envelope("StatfeedEvent",
                            R"({"MatchGuid":")" + kGuid + R"(","MainTarget":{"TeamNum":1}})")},
         "",
         "",
         kNothing,
         {}},
        {"nesting deeper than any message",
         {samples::envelope("UpdateState", std::string(5000, '[') + std::string(5000, ']'))},
         "Data is not JSON (too deep)",
         "Data is not JSON (too deep)",
         kNothing,
         {}},
        // Each connection says it once.
        {"two bad parts",
         {"garbage", goalWithTeam("-1")},
         kNotAnEnvelope,
         kNotAnEnvelope,
         kNothing,
         {}},
    };
}

Board plus(const Board& a, const Board& b) {
    Board sum{};
    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] = a[i] + b[i];
    return sum;
}

class BadStreamsSaid : public BrawlkeeperFixture {};

class BadStreams : public BrawlkeeperFixture,
                   public ::testing::WithParamInterface<GameTransport> {};

INSTANTIATE_TEST_SUITE_P(BothPorts, BadStreams,
                         ::testing::Values(GameTransport::Tcp, GameTransport::WebSocket),
                         [](const auto& info) {
                             return info.param == GameTransport::Tcp ? "Tcp" : "WebSocket";
                         });

TEST_P(BadStreams, AreSkippedAndSaidOnceWhileTheWholeMessagesAroundThemCount) {
    const bool tcp = GetParam() == GameTransport::Tcp;
    const std::vector<std::string> before = {samples::guidOnly("MatchCreated", kGuid),
                                             samples::statfeedEvent(kGuid, "Goal", 0)};
    const std::vector<std::string> after = {samples::statfeedEvent(kGuid, "Demolish", 1, 0),
                                            samples::clockUpdatedSeconds(kGuid, 201)};
    const Board around = {0, 0, 1, 5, 1, 0, 0, 1};
    for (const Case& c : cases()) {
        if (c.tcpOnly && !tcp) continue;
        SCOPED_TRACE(c.name);
        fs::remove_all(root());
        saveSettings();
        startGame(GetParam());
        startProgram();
        waitConnected();
        std::vector<std::string> session = before;
        session.insert(session.end(), c.bad.begin(), c.bad.end());
        session.insert(session.end(), after.begin(), after.end());
        // Over TCP, cut anywhere: the bad bytes must not depend on where reads end.
        EXPECT_TRUE(game().serve(session, tcp ? Delivery::randomSizes(17, 4096) : Delivery{}));
        EXPECT_TRUE(waitForStreams(plus(around, c.added), "3:21"))
            << testing::PrintToString(streams());

        ProcessResult end = stop();
        EXPECT_EQ(end.exitCode, 0) << end.err;
        std::vector<std::string> lines = {"stats api: connected to " + game().address()};
        std::string reason = tcp ? c.tcpReason : c.webSocketReason;
        if (!reason.empty()) lines.push_back("stats api: skipped a malformed message: " + reason);
        lines.insert(lines.end(), c.pluginLines.begin(), c.pluginLines.end());
        EXPECT_EQ(linesAfterStart(), lines);
    }
}

// Whoever watches the console sees what the plugin says of a message while
// the game plays on, not at the next line of the program's own.
TEST_F(BadStreamsSaid, ThePluginsWordOnAMessageIsOnTheConsoleAtOnce) {
    saveSettings();
    startGame(GameTransport::Tcp);
    startProgram();
    waitConnected();
    ASSERT_TRUE(game().serve({samples::envelope("StatfeedEvent", statData("Goal", std::nullopt))}));
    EXPECT_TRUE(program().waitForOutput("[Brawlkeeper] null receiver\n", std::chrono::seconds(2)))
        << program().output();
}

class BadWebSocketMessages : public BrawlkeeperFixture {};

TEST_F(BadWebSocketMessages, OneThatIsNotTextEndsTheConnectionWhichComesBackWithTheBoard) {
    saveSettings();
    startGame(GameTransport::WebSocket);
    startProgram();
    waitConnected();
    // The game keeps its end open: the program must not wait on it.
    ASSERT_TRUE(game().serve(
        {samples::guidOnly("MatchCreated", kGuid), samples::statfeedEvent(kGuid, "Goal", 0),
         samples::envelope("StatfeedEvent", statData("Goal", "{\"Name\":\"Bj\xF8rn\"}"))}));
    waitConnected(2);
    ASSERT_TRUE(game().serve({samples::guidOnly("MatchCreated", kGuid),
                              samples::statfeedEvent(kGuid, "Demolish", 1, 0),
                              samples::clockUpdatedSeconds(kGuid, 201)}));
    EXPECT_TRUE(waitForStreams({0, 0, 1, 5, 1, 0, 0, 1}, "3:21"))
        << testing::PrintToString(streams());
    ProcessResult end = stop();
    EXPECT_EQ(end.exitCode, 0) << end.err;
    const std::string address = game().address();
    EXPECT_EQ(
        linesAfterStart(),
        (std::vector<std::string>{
            "stats api: connected to " + address,
            "stats api: skipped a malformed message: a message the WebSocket protocol refuses",
            "stats api: connection to " + address + " lost",
            "stats api: connected to " + address}));
    // What the game heard on the failed connection: the handshake, then one
    // close frame (masked, with its two-byte code) and nothing else.
    std::vector<std::string> sent = game().received();
    ASSERT_EQ(sent.size(), 2u);
    std::string afterHandshake = sent[0].substr(sent[0].find("\r\n\r\n") + 4);
    ASSERT_EQ(afterHandshake.size(), 8u);
    EXPECT_EQ(afterHandshake.substr(0, 2), "\x88\x82");
}

}  // namespace
