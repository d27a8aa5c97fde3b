// One envelope read into the fields the translation uses, and the messages
// that are skipped instead.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "stats_api_samples.h"
#include "stats_events.h"

namespace {

namespace samples = bwktest::stats_api_samples;
using stats_api::StatsEvent;
using stats_api::StatsEventKind;
using stats_api::StatsEventParser;
using stats_api::StatsTeam;
using Team = std::optional<std::uint8_t>;

// Each call builds a new parser, so nothing carries over from one envelope to the next; tests of
// what carries over keep a parser of their own. The reason is copied out before the parser goes
// away, on success as well as on a skip, and an empty result means the message was skipped.
std::optional<StatsEvent> parsed(std::string_view envelope, std::string* reason = nullptr) {
    StatsEventParser parser;
    StatsEvent event;
    bool read = parser.parse(envelope, event);
    if (reason) *reason = parser.reason();
    if (!read) return std::nullopt;
    return event;
}

// The expectation does not stop the test: if the envelope is read after all, the failure is
// recorded with its text and whatever reason the parser then holds is returned.
std::string reasonSkipping(std::string_view envelope) {
    std::string reason;
    EXPECT_FALSE(parsed(envelope, &reason).has_value()) << envelope;
    return reason;
}

// The fields are spliced in straight after EventName's value, so they must bring their own leading
// comma: ,"MainTarget":{"TeamNum":1} gives {"EventName":"Demolish","MainTarget":{"TeamNum":1}}.
std::string statfeedWithData(std::string_view fields) {
    return samples::envelope("StatfeedEvent",
                             "{\"EventName\":\"Demolish\"" + std::string(fields) + "}");
}

TEST(StatsEvents, ReadsTheRecordedShapes) {
    const std::string guid = samples::matchGuid(7);
    auto demolition = parsed(samples::statfeedEvent(guid, "Demolish", 1, 0));
    // This has to be an ASSERT, as the lines below dereference the optional and must not run on an
    // empty one.
    ASSERT_TRUE(demolition);
    EXPECT_EQ(demolition->kind, StatsEventKind::StatfeedEvent);
    EXPECT_EQ(demolition->matchGuid, guid);
    EXPECT_EQ(demolition->statName, "Demolish");
    EXPECT_EQ(demolition->receiverTeam, Team(1));
    // Team 0 is a real team and differs from no team at all, so the expected value is wrapped:
    // Team(0) holds a 0, while std::nullopt holds nothing.
    EXPECT_EQ(demolition->otherTeam, Team(0));

    const std::string update = samples::updateState4v4(guid, 123, false, true);
    // The bounds keep the sample a long message of 8000 to 12000 bytes, so a change that shrinks
    // or swells it shows up here.
    EXPECT_GE(update.size(), 8000u);
    EXPECT_LE(update.size(), 12000u);
    auto state = parsed(update);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->kind, StatsEventKind::UpdateState);
    EXPECT_EQ(state->matchGuid, guid);
    EXPECT_EQ(state->timeSeconds, 123);
    EXPECT_FALSE(state->overtime);
    EXPECT_TRUE(state->replay);
    // The team numbers inside an UpdateState go into the teams list and must not leak into the
    // receiver, which belongs to stat events.
    EXPECT_EQ(state->receiverTeam, std::nullopt);
    // The plain team's TeamNum is left out, as the game leaves out zeros.
    EXPECT_EQ(state->teams, (std::vector<StatsTeam>{{0, "Blue", {0x18, 0x73, 0xff}},
                                                    {1, "Night Owls", {0xc2, 0x64, 0x18}}}));

    // The flags are the reverse of the sample above, overtime without replay instead of replay
    // without overtime, so a reader that swapped the two would fail.
    auto overtime = parsed(samples::updateState4v4(guid, 40, true));
    ASSERT_TRUE(overtime);
    EXPECT_TRUE(overtime->overtime);
    EXPECT_FALSE(overtime->replay);

    // An empty guid and zero seconds look the same as fields that were never read, so it is the
    // kind and the overtime flag that show this message was taken in.
    auto clock = parsed(samples::clockUpdatedSeconds("", 0, true));
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->kind, StatsEventKind::ClockUpdatedSeconds);
    EXPECT_EQ(clock->matchGuid, "");
    EXPECT_EQ(clock->timeSeconds, 0);
    EXPECT_TRUE(clock->overtime);
}

// A name that is not known is still a successful read with kind Other, not a skip. The near misses
// differ by case alone ("matchcreated") or by a word in the middle ("GoalReplayWillEnd"), so
// neither case folding nor prefix matching would pass.
TEST(StatsEvents, EventNamesAreExactAndOthersCarryOnlyTheirGuid) {
    struct Case {
        const char* name;
        StatsEventKind kind;
    } cases[] = {
        {"MatchCreated", StatsEventKind::MatchCreated},
        {"MatchDestroyed", StatsEventKind::MatchDestroyed},
        {"GoalReplayStart", StatsEventKind::GoalReplayStart},
        {"GoalReplayEnd", StatsEventKind::GoalReplayEnd},
        {"ReplayCreated", StatsEventKind::ReplayCreated},
        {"CountdownBegin", StatsEventKind::CountdownBegin},
        {"RoundStarted", StatsEventKind::RoundStarted},
        {"GoalReplayWillEnd", StatsEventKind::Other},
        {"matchcreated", StatsEventKind::Other},
        {"BallHit", StatsEventKind::Other},
    };
    for (const auto& c : cases) {
        // Fields of other events' names are nothing to these.
        auto event = parsed(samples::envelope(
            c.name,
            R"({"MatchGuid":"AB","EventName":7,"TimeSeconds":"x","Game":[],"bOvertime":1})"));
        // EventName, TimeSeconds, Game and bOvertime all have the wrong type here, and each would
        // skip the message in an event that uses it. Reading must therefore check types only once
        // the event's kind makes the field matter.
        ASSERT_TRUE(event) << c.name;
        EXPECT_EQ(event->kind, c.kind) << c.name;
        EXPECT_EQ(event->matchGuid, "AB") << c.name;
        EXPECT_EQ(event->timeSeconds, 0) << c.name;
    }
}

TEST(StatsEvents, DataAsAnObjectInAnyOrder) {
    // Data comes before Event, so its fields are met before the kind is known, and MainTarget
    // comes before EventName. The result may not depend on either order.
    auto event = parsed(
        R"({"Data":{"MainTarget":{"TeamNum":1},"EventName":"Goal","MatchGuid":"C0"},"Event":"StatfeedEvent"})");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, StatsEventKind::StatfeedEvent);
    EXPECT_EQ(event->statName, "Goal");
    EXPECT_EQ(event->receiverTeam, Team(1));
    EXPECT_EQ(event->matchGuid, "C0");
    // No Data at all is an empty one.
    auto bare = parsed(R"({"Event":"MatchDestroyed"})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->kind, StatsEventKind::MatchDestroyed);
}

TEST(StatsEvents, TeamNumbersAreWholeNumbersUpTo255) {
    struct Case {
        // The text goes into the JSON unquoted, so a string value must bring its own quotes.
        const char* value;
        Team team;  // none: the message is skipped
    } cases[] = {
        {"0", 0},
        {"1", 1},
        {"255", 255},
        {"1.0", 1},
        {"1e0", 1},
        {"-0", 0},
        {"null", 0},
        {"1.5", {}},
        {"\"1\"", {}},
        {"-1", {}},
        {"256", {}},
        {"1099511627776", {}},
        {"1e400", {}},
        {"true", {}},
        {"18446744073709551616", {}},
        {"[1]", {}},
        {"{\"TeamNum\":1}", {}},
    };
    // What counts is the value and not its spelling: 1.0 and 1e0 are both team 1, and null reads
    // as 0. Out of range means skipped, never cut down: 256 and 1099511627776 (2 to the 40th) both
    // have a low byte of 0 and would pass for team 0 if merely narrowed. 18446744073709551616 is
    // one more than 64 bits can hold, and 1e400 is more than a double can.
    for (const auto& c : cases) {
        for (const char* target : {"MainTarget", "SecondaryTarget"}) {
            std::string envelope =
                statfeedWithData(std::string(",\"") + target + "\":{\"TeamNum\":" + c.value + "}");
            std::string reason;
            auto event = parsed(envelope, &reason);
            if (!c.team) {
                EXPECT_FALSE(event) << target << " " << c.value;
                EXPECT_EQ(reason, std::string(target) + ".TeamNum is not a team number") << c.value;
                continue;
            }
            ASSERT_TRUE(event) << target << " " << c.value << ": " << reason;
            // The target is made a std::string first because comparing two char pointers with ==
            // would compare addresses, not text.
            EXPECT_EQ(std::string(target) == "MainTarget" ? event->receiverTeam : event->otherTeam,
                      c.team)
                << target << " " << c.value;
        }
    }
}

TEST(StatsEvents, GameTeamsAreReadInOrderAndAWrongTypeSkipsTheMessage) {
    struct Case {
        const char* teams;  // Game.Teams
        // Each entry is the number, the name and the red, green and blue bytes, so "00ff7F" is {0,
        // 0xff, 0x7f}, with hex digits of either case. For a skipped message the list stays empty
        // and is not looked at.
        std::vector<StatsTeam> read;
        const char* reason;  // not null: the message is skipped so
    } cases[] = {
        {R"([{"TeamNum":1,"Name":"A","ColorPrimary":"00ff7F"},{"Name":"B"}])",
         {{1, "A", {0, 0xff, 0x7f}}, {0, "B", {0, 0, 0}}},
         nullptr},
        {"[]", {}, nullptr},
        {"null", {}, nullptr},
        // A colour that is not six hex digits reads as black, as a missing one.
        {R"([{"ColorPrimary":"#1873FF"},{"ColorPrimary":"12345G"},{"ColorPrimary":null}])",
         {{0, "", {0, 0, 0}}, {0, "", {0, 0, 0}}, {0, "", {0, 0, 0}}},
         nullptr},
        {R"([{"Name":"A","Players":[{"Name":"x","TeamNum":"y"}],"Name":"C"}])",
         {{0, "C", {0, 0, 0}}},
         nullptr},
        {R"({"Name":"A"})", {}, "Game.Teams is not an array"},
        {R"(["A"])", {}, "a team of Game.Teams is not an object"},
        {R"([{}, 1])", {}, "a team of Game.Teams is not an object"},
        {R"([[{"Name":"A"}]])", {}, "a team of Game.Teams is not an object"},
        {R"([{"Name":7}])", {}, "Game.Teams[].Name is not a string"},
        {R"([{"TeamNum":1.5}])", {}, "Game.Teams[].TeamNum is not a team number"},
        {R"([{"ColorPrimary":1873}])", {}, "Game.Teams[].ColorPrimary is not a string"},
    };
    for (const auto& c : cases) {
        std::string envelope =
            samples::envelope("UpdateState", std::string(R"({"Game":{"Teams":)") + c.teams + "}}");
        std::string reason;
        auto event = parsed(envelope, &reason);
        if (c.reason != nullptr) {
            EXPECT_FALSE(event) << c.teams;
            EXPECT_EQ(reason, c.reason) << c.teams;
            continue;
        }
        ASSERT_TRUE(event) << c.teams << ": " << reason;
        // The case with two Names expects "C": of two same keys the last counts. Its Players entry
        // has a Name and a TeamNum of the wrong type, and neither may touch the team around it or
        // skip the message.
        EXPECT_EQ(event->teams, c.read) << c.teams;
    }

    // Beyond the eighth team nothing is read; the next message starts afresh.
    StatsEventParser parser;
    // One event is handed to all three parses below, so teams left over from an earlier message
    // would show in a later one.
    StatsEvent event;
    std::string many = R"({"Game":{"Teams":[)";
    // Builds ten teams numbered 0 to 9, with a comma before each but the first.
    for (int i = 0; i < 10; ++i)
        many += std::string(i ? "," : "") + R"({"TeamNum":)" + std::to_string(i) + "}";
    ASSERT_TRUE(parser.parse(samples::envelope("UpdateState", many + "]}}"), event));
    ASSERT_EQ(event.teams.size(), StatsEvent::kMaxTeams);
    // The first eight are kept, numbers 0 to 7, so the last one is 7. The surplus is dropped
    // without skipping the message.
    EXPECT_EQ(event.teams.back().teamNum, 7);
    ASSERT_TRUE(parser.parse(
        samples::envelope("UpdateState", R"({"Game":{"Teams":[{"Name":"Z"}]}})"), event));
    EXPECT_EQ(event.teams, (std::vector<StatsTeam>{{0, "Z", {0, 0, 0}}}));
    ASSERT_TRUE(parser.parse(samples::clockUpdatedSeconds("", 5), event));
    // A clock message has no teams of its own, yet it must still empty the list that the
    // UpdateState before it filled.
    EXPECT_TRUE(event.teams.empty());
}

TEST(StatsEvents, MissingTargetsAndNamesReadAsNone) {
    struct Case {
        const char* fields;
        const char* name;
        // A target that is there but has no TeamNum is team 0, while a target that is missing or
        // null is no team. So "MainTarget":{} expects 0 and "MainTarget":null expects none.
        Team receiver;
        Team other;
    } cases[] = {
        {R"({"EventName":"Goal"})", "Goal", {}, {}},
        {R"({"EventName":"Goal","MainTarget":{}})", "Goal", 0, {}},
        {R"({"EventName":"Goal","MainTarget":null,"SecondaryTarget":{"Name":"x"}})", "Goal", {}, 0},
        {R"({"MainTarget":{"TeamNum":1}})", "", 1, {}},
        {R"({"EventName":null,"MainTarget":{"TeamNum":1}})", "", 1, {}},
    };
    for (const auto& c : cases) {
        auto event = parsed(samples::envelope("StatfeedEvent", c.fields));
        ASSERT_TRUE(event) << c.fields;
        EXPECT_EQ(event->statName, c.name) << c.fields;
        EXPECT_EQ(event->receiverTeam, c.receiver) << c.fields;
        EXPECT_EQ(event->otherTeam, c.other) << c.fields;
    }
}

// TeamNum, TimeSeconds and bReplay appear all over an UpdateState; only
// Game's count, and only MainTarget's and SecondaryTarget's own TeamNum.
TEST(StatsEvents, OnlyTheFieldsPathsCount) {
    auto state = parsed(samples::envelope("UpdateState", R"({
        "TimeSeconds":99,"bOvertime":true,"bReplay":true,
        "Players":[{"TeamNum":1,"TimeSeconds":9,"bReplay":true,"Game":{"TimeSeconds":8}},
                   {"TimeSeconds":"not a number","bReplay":"no"}],
        "Game":{"Teams":[{"TeamNum":1,"TimeSeconds":5,"bReplay":true}],
                "Ball":{"TeamNum":1,"TimeSeconds":3,"bReplay":true},
                "Target":{"TeamNum":1},"TimeSeconds":42,
                "Frame":{"Game":{"TimeSeconds":1}}}})"));
    ASSERT_TRUE(state);
    // Only Data's Game.TimeSeconds may count. The 99, 9, 8, 5 and 3 come before it and the 1 in
    // Frame.Game comes after, so neither the first nor the last match by name alone gives 42. The
    // text value in Players would skip the message if it were checked.
    EXPECT_EQ(state->timeSeconds, 42);
    EXPECT_FALSE(state->overtime);
    EXPECT_FALSE(state->replay);

    auto clock = parsed(samples::envelope(
        "ClockUpdatedSeconds", R"({"Game":{"TimeSeconds":5,"bOvertime":true},"TimeSeconds":77})"));
    ASSERT_TRUE(clock);
    // The paths are the other way round for this event: TimeSeconds counts directly under Data,
    // and whatever is inside Game is ignored, its overtime flag included.
    EXPECT_EQ(clock->timeSeconds, 77);
    EXPECT_FALSE(clock->overtime);

    auto stat = parsed(
        statfeedWithData(R"(,"TeamNum":1,"Players":[{"MainTarget":{"TeamNum":"x"}}],)"
                         R"("MainTarget":{"Attacker":{"TeamNum":1},"TeamNum":0,"Shortcut":4},)"
                         R"("SecondaryTarget":{"Player":{"TeamNum":0},"TeamNum":1})"));
    ASSERT_TRUE(stat);
    // Each target holds a nested object with the opposite team number, placed before its own, so
    // the depth has to be followed. The MainTarget inside Players has a text TeamNum that would
    // skip the message if it counted.
    EXPECT_EQ(stat->receiverTeam, Team(0));
    EXPECT_EQ(stat->otherTeam, Team(1));
}

TEST(StatsEvents, SecondsAreWholeAndHeldTo32Bits) {
    struct Case {
        const char* value;
        // Whole numbers beyond the range are held to its nearer end, not wrapped: 2147483648 is
        // one past INT_MAX and stays at INT_MAX, where wrapping would turn it negative.
        // 1099511627776 has 32 low zero bits and would wrap to 0. A fraction such as 12.5 is
        // neither rounded nor cut; it skips the message.
        std::optional<std::int32_t> seconds;
    } cases[] = {
        {"300", 300},
        {"-4", -4},
        {"300.0", 300},
        {"2147483648", INT_MAX},
        {"1099511627776", INT_MAX},
        {"-1099511627776", INT_MIN},
        {"18446744073709551615", INT_MAX},
        {"1e400", INT_MAX},
        {"-1e400", INT_MIN},
        {"12.5", {}},
        {"\"12\"", {}},
        {"false", {}},
    };
    for (const auto& c : cases) {
        // The same value is tried under Game for an UpdateState and directly under Data for a
        // clock message. Both follow one rule, and only the path named in the reason differs.
        for (bool update : {false, true}) {
            std::string data = std::string("{\"TimeSeconds\":") + c.value + "}";
            std::string envelope = update
                                       ? samples::envelope("UpdateState", "{\"Game\":" + data + "}")
                                       : samples::envelope("ClockUpdatedSeconds", data);
            std::string reason;
            auto event = parsed(envelope, &reason);
            if (!c.seconds) {
                EXPECT_FALSE(event) << envelope;
                EXPECT_EQ(reason, update ? "Game.TimeSeconds is not a whole number"
                                         : "TimeSeconds is not a whole number");
                continue;
            }
            ASSERT_TRUE(event) << envelope << ": " << reason;
            EXPECT_EQ(event->timeSeconds, *c.seconds) << envelope;
        }
    }
}

TEST(StatsEvents, MalformedMessagesAreSkippedWithAReason) {
    struct Case {
        std::string envelope;
        const char* reason;
    } cases[] = {
        {R"({"Event":"StatfeedEvent","Data":5})", "Data is neither a string nor an object"},
        {R"({"Event":"StatfeedEvent","Data":[{}]})", "Data is neither a string nor an object"},
        {R"({"Event":"StatfeedEvent","Data":null})", "Data is neither a string nor an object"},
        {R"({"Event":"StatfeedEvent","Data":true})", "Data is neither a string nor an object"},
        {R"({"Event":"StatfeedEvent","Data":"not json"})", "Data is not JSON (syntax error)"},
        {R"({"Event":"StatfeedEvent","Data":""})", "Data is not JSON (incomplete JSON)"},
        {R"({"Event":"StatfeedEvent","Data":"{\"EventName\":\"Goal\""})",
         "Data is not JSON (incomplete JSON)"},
        {R"({"Event":"StatfeedEvent","Data":"{} {}"})", "Data is not JSON (more after its end)"},
        {R"({"Event":"StatfeedEvent","Data":"[1]"})", "Data is not an object"},
        {R"({"Event":"StatfeedEvent","Data":"\"{}\""})", "Data is not an object"},
        {"{\"Event\":\"StatfeedEvent\",\"Data\":\"{\\\"EventName\\\":\\\"Go\xff\\\"}\"}",
         "not JSON (syntax error)"},
        {"{\"Event\":\"StatfeedEvent\",\"Data\":{\"EventName\":\"\xc3\x28\"}}",
         "not JSON (syntax error)"},
        {R"({"Event":"StatfeedEvent","Data":"{\"EventName\":\"\\ud800\"}"})",
         "Data is not JSON (syntax error)"},
        {R"({"Event":"StatfeedEvent","Data":{}} )"
         "x",
         "not JSON (more after its end)"},
        {R"({"Event":"StatfeedEvent","Data":{})", "not JSON (incomplete JSON)"},
        {R"(["Event","Data"])", "not an envelope"},
        {R"({"Data":{}})", "no Event"},
        {R"({"Event":5,"Data":{}})", "Event is not a string"},
        {R"({"Event":null,"Data":{}})", "Event is not a string"},
        {R"({"Event":"BallHit","Data":{"MatchGuid":5}})", "MatchGuid is not a string"},
        {R"({"Event":"StatfeedEvent","Data":{"EventName":["Goal"]}})", "EventName is not a string"},
        {R"({"Event":"StatfeedEvent","Data":{"MainTarget":"Kestrel"}})",
         "MainTarget is not an object"},
        {R"({"Event":"StatfeedEvent","Data":{"SecondaryTarget":1}})",
         "SecondaryTarget is not an object"},
        {R"({"Event":"ClockUpdatedSeconds","Data":{"bOvertime":1}})", "bOvertime is not a boolean"},
        {R"({"Event":"UpdateState","Data":{"Game":"live"}})", "Game is not an object"},
        {R"({"Event":"UpdateState","Data":{"Game":{"bReplay":"yes"}}})",
         "Game.bReplay is not a boolean"},
        {R"({"Event":"UpdateState","Data":{"Game":{"bOvertime":{}}}})",
         "Game.bOvertime is not a boolean"},
        {std::string(40, '[') + std::string(40, ']'), "not JSON (too deep)"},
        {samples::envelope("UpdateState",
                           "{\"Players\":" + std::string(40, '[') + std::string(40, ']') + "}"),
         "Data is not JSON (too deep)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reasonSkipping(c.envelope), c.reason) << c.envelope;
    }
}

TEST(StatsEvents, LongAndEscapedTextsReadWhole) {
    std::string name;
    // Quote and backslash need escaping once for Data's JSON and again for the envelope's string,
    // so the text on the wire is much longer than the name. The 3000 open braces lie inside a
    // string and must not count as nesting, or the message would be too deep.
    for (int i = 0; i < 3000; ++i) name += "a\"\\{é";
    auto event = parsed(samples::statfeedEvent("", name, 1));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->statName, name);
    // Keys are compared as read, escapes and all; of two same keys the last counts.
    auto escapedKeys = parsed(
        R"({"Ev\u0065nt":"StatfeedEvent","Data":"{\"Ev\\u0065ntName\":\"x\",)"
        R"(\"Match\\u0047uid\":\"AB\",\"EventName\":\"Go\\u0061l\",\"EventName\":\"Goal\"}"})");
    ASSERT_TRUE(escapedKeys);
    EXPECT_EQ(escapedKeys->kind, StatsEventKind::StatfeedEvent);
    EXPECT_EQ(escapedKeys->matchGuid, "AB");
    EXPECT_EQ(escapedKeys->statName, "Goal");
}

// The game's own envelope form is read by a quicker way than any other; a
// space after Event's colon sends the same message the general way, and
// both must read it alike, or skip it for the same reason.
TEST(StatsEvents, TheGamesOwnFormReadsAsAnyOther) {
    const std::string statfeedName = R"({\"EventName\":\"NAME\",\"MainTarget\":{\"TeamNum\":1}})";
    // Works on a copy, so the template can be used again. The search is case-sensitive and so
    // passes over the "Name" in EventName and finds the placeholder.
    auto named = [&](std::string_view name) {
        std::string data = statfeedName;
        data.replace(data.find("NAME"), 4, name);
        return data;
    };
    struct Case {
        // Put on the wire as it stands, so an escape written here is one the parser has to undo.
        std::string event;
        std::string data;  // Data's string as it lies between its quotes
        // Closes the envelope. Cases replace it to add a trailing space, to add a second Data key,
        // or to leave the envelope unfinished.
        std::string after = "}";
    } cases[] = {
        {"StatfeedEvent", named(R"(Go\/al \\\\ \\\" \u0041\u00e9\u20ac\ud83d\ude00 é)")},
        {"StatfeedEvent", "{\\n\\t\\\"EventName\\\":\\r\\\"Goal\\\"}"},
        // A raw tab is whitespace to Data's JSON but no byte a string may hold.
        {"StatfeedEvent", "{\t\\\"EventName\\\":\\\"Goal\\\"}"},
        {"StatfeedEvent", "{\\b}"},
        {"StatfeedEvent", "{\\f}"},
        {"StatfeedEvent", named(R"(\ud800)")},
        {"StatfeedEvent", named(R"(\udc00)")},
        {"StatfeedEvent", named(R"(\ud800\u0041)")},
        {"StatfeedEvent", named(R"(\u00)")},
        {"StatfeedEvent", named(R"(\uZZZZ)")},
        {"StatfeedEvent", named(R"(\x)")},
        {"StatfeedEvent", named(R"(\u0000)")},
        {"StatfeedEvent", named("\x01")},
        {"StatfeedEvent", named("\x7f")},
        {"StatfeedEvent", named("\xff")},
        {"StatfeedEvent", named("\xc3")},
        {"StatfeedEvent", named("x"), "} "},
        {"StatfeedEvent", named("x"), ",\"Data\":\"{}\"}"},
        {"StatfeedEvent", named("x"), ""},
        {"StatfeedEvent", named("x\\"), ""},
        {"Statfeed\\u0045vent", named("x")},
        {"Stätfeed", named("x")},
        {"UpdateState", R"({\"Game\":{\"TimeSeconds\":12,\"bOvertime\":true,\"bReplay\":true}})"},
        {"UpdateState", R"({\"Game\":{\"TimeSeconds\":\"12\"}})"},
    };
    // Each case also behind a field of every length up to three of the 16-byte
    // blocks the quick reading copies, so that what it tests falls anywhere in
    // them and near the end of the text.
    for (std::size_t pad = 0; pad <= 48; ++pad)
        for (const Case& c : cases) {
            std::string data = c.data;
            // The field goes in right after the opening brace that every case's data starts with,
            // and is escaped like the rest. It adds 13 bytes plus the pad, so the 48 pads shift
            // the tested bytes by 14 to 61 and reach every position within a block of 16 three
            // times.
            if (pad > 0) data.insert(1, "\\\"Pad\\\":\\\"" + std::string(pad, 'p') + "\\\",");
            const std::string rest = "\"Data\":\"" + data + "\"" + c.after;
            const std::string wire = "{\"Event\":\"" + c.event + "\"," + rest;
            // The space after the colon is the only difference from the line above; both share the
            // rest, so any difference in result comes from the way of reading.
            const std::string spaced = "{\"Event\": \"" + c.event + "\"," + rest;
            std::string wireReason, spacedReason;
            auto fromWire = parsed(wire, &wireReason);
            auto fromSpaced = parsed(spaced, &spacedReason);
            // The table does not say which cases are read and which are skipped; the loop asks
            // only that both ways agree.
            ASSERT_EQ(fromWire.has_value(), fromSpaced.has_value()) << wire;
            if (!fromWire) {
                EXPECT_EQ(wireReason, spacedReason) << wire;
                continue;
            }
            EXPECT_EQ(fromWire->kind, fromSpaced->kind) << wire;
            EXPECT_EQ(fromWire->matchGuid, fromSpaced->matchGuid) << wire;
            EXPECT_EQ(fromWire->statName, fromSpaced->statName) << wire;
            EXPECT_EQ(fromWire->receiverTeam, fromSpaced->receiverTeam) << wire;
            EXPECT_EQ(fromWire->timeSeconds, fromSpaced->timeSeconds) << wire;
            EXPECT_EQ(fromWire->overtime, fromSpaced->overtime) << wire;
            EXPECT_EQ(fromWire->replay, fromSpaced->replay) << wire;
        }
    // The escapes are read, not only passed on.
    auto event = parsed("{\"Event\":\"StatfeedEvent\",\"Data\":\"" + cases[0].data + "\"}");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->statName, "Go/al \\ \" Aé€\xf0\x9f\x98\x80 é");
    // The \n, \t and \r escapes turn into whitespace between Data's tokens, so this must be read
    // and not skipped.
    EXPECT_TRUE(parsed("{\"Event\":\"StatfeedEvent\",\"Data\":\"" + cases[1].data + "\"}"));
}

TEST(StatsEvents, OneParserReadsMessageAfterMessage) {
    StatsEventParser parser;
    StatsEvent event;
    ASSERT_TRUE(parser.parse(samples::statfeedEvent("AA", "Goal", 1, 0), event));
    EXPECT_FALSE(parser.parse(R"({"Event":"StatfeedEvent","Data":"{"})", event));
    // A failed parse leaves the caller's event as it was, so the "Goal" of the message before is
    // still there.
    EXPECT_EQ(event.statName, "Goal");
    ASSERT_TRUE(parser.parse(samples::clockUpdatedSeconds("", 30), event));
    EXPECT_EQ(event.kind, StatsEventKind::ClockUpdatedSeconds);
    // A successful parse, on the other hand, resets every field checked here: the guid, name and
    // receiver of the stat event must not survive into the clock message.
    EXPECT_EQ(event.matchGuid, "");
    EXPECT_EQ(event.statName, "");
    EXPECT_EQ(event.receiverTeam, std::nullopt);
    EXPECT_EQ(event.timeSeconds, 30);
    ASSERT_TRUE(parser.parse(samples::statfeedEvent("BB", "Shot", std::nullopt), event));
    EXPECT_EQ(event.receiverTeam, std::nullopt);
    EXPECT_EQ(event.otherTeam, std::nullopt);
    // The clock's 30 seconds must be gone again, now that a stat event without a time has been
    // read.
    EXPECT_EQ(event.timeSeconds, 0);
}

}  // namespace
