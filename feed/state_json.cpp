/*
 * Turns the board's state, a night's matches and the answers to console lines into JSON text.
 * Small helpers each build one Boost.JSON value, free text passing through validUtf8 on the way
 * in, and the public functions put these together and serialize them. Texts that are JSON already,
 * a night's two fields and the state inside a line's answer, are joined on as strings after
 * serializing, so they must be complete JSON values. Keys come out in the order they are inserted,
 * which makes the order of the calls part of the output.
 */
#include "feed/state_json.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <string_view>

#include "feed/utf8_text.h"

namespace brawlkeeper {

namespace json = boost::json;

namespace {

// The serializer escapes quotes, backslashes and control characters and
// copies every other byte, so text goes in as valid UTF-8: each maximal
// part of a sequence that cannot be completed becomes one U+FFFD, and the
// byte that ends it starts afresh.
std::string validUtf8(std::string_view text) {
    constexpr std::string_view kReplacement = "\xef\xbf\xbd";
    std::string valid;
    // A first estimate only: a lone invalid byte grows to the three bytes of the replacement, so
    // the result can be longer than the input.
    valid.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        // For the bytes 61 e2 82 7a the steps end at 1, 3 and 4: "a" is copied, the unfinished e2
        // 82 becomes one replacement, and "z" is read afresh and copied.
        const Utf8Step step = utf8Step(text, at);
        if (step.valid) {
            valid.append(text.substr(at, step.end - at));
        } else {
            valid.append(kReplacement);
        }
        // A step ends at least one byte further on, valid or not, so the loop finishes on whatever
        // bytes it is given.
        at = step.end;
    }
    return valid;
}

// A JSON name from the words beside the score table.
json::string_view named(std::string_view word) {
    // Rewraps the pointer and length without copying, so the word must live until the object has
    // taken its own copy of the key.
    return {word.data(), word.size()};
}

json::object teamJson(const BoardState& state, TeamIndex team) {
    const TeamLook& look = state.teams[static_cast<int>(team)];
    json::object object;
    object.emplace("name", validUtf8(look.name));
    for (int kind = 0; kind < kKindCount; ++kind) {
        object.emplace(named(kKindWords[kind]), state.table.at(team, static_cast<StatKind>(kind)));
    }
    object.emplace("color", colourText(look.color));
    object.emplace("background_color", colourText(look.backgroundColor));
    return object;
}

std::string_view kindText(MatchKind kind) {
    switch (kind) {
        case MatchKind::Local:
            return "local";
        case MatchKind::Online:
            return "online";
        case MatchKind::None:
            break;
    }
    // Reached by None and by a value outside the enum, so the state's "kind" always has a word.
    return "none";
}

// "#rrggbb", lower case: a team's colour as the game gives it, without alpha.
std::string rgbText(const std::array<std::uint8_t, 3>& colour) {
    // The alpha of 0 only fills the fourth channel and is cut off again: {255, 128, 0} gives
    // "#ff800000", and its first 7 characters are "#ff8000".
    std::string text = colourText({colour[0], colour[1], colour[2], 0});
    text.resize(7);
    return text;
}

json::value matchJson(const std::optional<GameMatch>& match) {
    // Without a match the value is JSON null, so the "match" key is still present in the state.
    if (!match) return nullptr;
    json::array teams;
    for (const MatchTeam& team : match->teams) {
        teams.push_back(json::object{
            {"team", team.team},
            {"name", validUtf8(team.name)},
            {"color", rgbText(team.color)},
        });
    }
    return json::object{
        {"kind", named(kindText(match->kind))},
        {"replay", match->replay},
        {"teams", std::move(teams)},
    };
}

// Blue, orange or a draw, by points.
std::string_view winner(const ScoreTable& board) {
    std::int32_t blue = board.at(TeamIndex::Blue, StatKind::Points);
    std::int32_t orange = board.at(TeamIndex::Orange, StatKind::Points);
    if (blue == orange) return "draw";
    // The same words name the teams' columns in each match, so a reader can use a winner other
    // than "draw" as a key.
    return teamWord(blue > orange ? TeamIndex::Blue : TeamIndex::Orange);
}

json::object columnsJson(const ScoreTable& board, TeamIndex team) {
    json::object columns;
    for (int kind = 0; kind < kKindCount; ++kind) {
        columns.emplace(named(kKindWords[kind]), board.at(team, static_cast<StatKind>(kind)));
    }
    return columns;
}

json::object standingJson(const Night::Standing& standing) {
    json::object object = {
        {"won", standing.won}, {"drawn", standing.drawn}, {"lost", standing.lost}};
    for (int kind = 0; kind < kKindCount; ++kind) {
        // The sums are 64-bit, unlike the 32-bit points of a single board, and go into the JSON at
        // that width.
        object.emplace(named(kKindWords[kind]), standing.sums[static_cast<std::size_t>(kind)]);
    }
    return object;
}

}  // namespace

// Writes whatever list it is given, in its order; makeNight has already cut it to the last
// matches. An empty night gives "[]".
std::string nightMatchesJson(const Night& night) {
    json::array list;
    for (const Night::Match& match : night.matches) {
        list.push_back(json::object{
            {"time", validUtf8(match.time)},
            {"cause", validUtf8(match.cause)},
            {named(teamWord(TeamIndex::Blue)), columnsJson(match.board, TeamIndex::Blue)},
            {named(teamWord(TeamIndex::Orange)), columnsJson(match.board, TeamIndex::Orange)},
            {"winner", named(winner(match.board))},
        });
    }
    return json::serialize(list);
}

std::string nightStandingsJson(const Night& night) {
    // Index 0 is blue and 1 is orange, the order in which makeNight fills the standings.
    return json::serialize(json::object{
        {named(teamWord(TeamIndex::Blue)), standingJson(night.standings[0])},
        {named(teamWord(TeamIndex::Orange)), standingJson(night.standings[1])},
    });
}

std::string errorJson(std::string_view why) {
    return json::serialize(json::object{{"error", validUtf8(why)}});
}

std::string lineAnswerJson(std::string_view line, const std::vector<std::string>& said,
                           std::string_view stateJson) {
    json::array lines;
    for (const std::string& text : said) lines.emplace_back(validUtf8(text));
    json::object object = {{"line", validUtf8(line)}, {"said", std::move(lines)}};
    // The state is the feed's own text, as /state.json serves it: spliced in whole.
    std::string text = json::serialize(object);
    // Takes off the closing brace so that one more member can follow. The comma is right because
    // "line" and "said" are always there: {"line":"x","said":[]} becomes
    // {"line":"x","said":[],"state":...}.
    text.pop_back();
    text += ",\"state\":";
    text += stateJson;
    text += '}';
    return text;
}

std::string colourText(const ColourBytes& colour) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text = "#";
    for (std::uint8_t channel : colour) {
        // High half first, always two digits: 200 is 12 * 16 + 8 and gives "c8", while 10 gives
        // "0a".
        text += kDigits[channel >> 4];
        text += kDigits[channel & 15];
    }
    return text;
}

std::string boardStateJson(const BoardState& state, std::uint64_t seq) {
    auto kind = [&state](StatKind k) { return state.values[static_cast<int>(k)]; };
    json::object labels = {
        {named(kindWord(StatKind::Demolitions)), validUtf8(state.demolitionsLabel)},
        {named(kindWord(StatKind::Exterminations)), validUtf8(state.exterminationsLabel)},
        {named(kindWord(StatKind::Points)), validUtf8(state.pointsLabel)},
    };
    // These keys are fixed here, whereas the labels' keys come from kindWord; a change to the
    // words there does not reach them.
    json::object values = {
        {"demolition", kind(StatKind::Demolitions)},
        {"extermination", kind(StatKind::Exterminations)},
        {"goal", kind(StatKind::Goals)},
    };
    json::object object = {
        {"seq", seq},
        {"enabled", state.enabled},
        {"overlay", state.overlay},
        {"background", state.background},
        {"clock", validUtf8(state.clock)},
        {named(teamWord(TeamIndex::Blue)), teamJson(state, TeamIndex::Blue)},
        {named(teamWord(TeamIndex::Orange)), teamJson(state, TeamIndex::Orange)},
        {"labels", std::move(labels)},
        {"values", std::move(values)},
        {"match", matchJson(state.match)},
    };
    // The night's two fields end the object, as the night made them: the
    // list of up to 200 matches is not made again for each state.
    std::string text = json::serialize(object);
    // Reopens the object for the night's fields; the brace comes back after either branch below.
    text.pop_back();
    if (state.night) {
        text.append(R"(,"night":)").append(state.night->matchesJson);
        text.append(R"(,"standings":)").append(state.night->standingsJson);
    } else {
        // A state without a night still carries both fields, as an empty list and standings of
        // zeros, so readers need no case for missing keys.
        static const Night kNone;
        text.append(R"(,"night":)").append(nightMatchesJson(kNone));
        text.append(R"(,"standings":)").append(nightStandingsJson(kNone));
    }
    text += '}';
    return text;
}

}  // namespace brawlkeeper
