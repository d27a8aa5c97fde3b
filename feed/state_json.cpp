#include "feed/state_json.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <string_view>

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
    valid.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            valid += text[at++];
            continue;
        }
        // The sequence's length, and the range its second byte must fall in:
        // narrower after some leads, which rules out overlong forms,
        // surrogates and code points beyond U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            if (lead == 0xe0) low = 0xa0;
            if (lead == 0xed) high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            if (lead == 0xf0) low = 0x90;
            if (lead == 0xf4) high = 0x8f;
        }
        std::size_t end = at + 1;
        while (length > 0 && end < at + length && end < text.size()) {
            const auto next = static_cast<unsigned char>(text[end]);
            if (next < low || next > high) break;
            low = 0x80;
            high = 0xbf;
            ++end;
        }
        if (length > 0 && end == at + length) {
            valid.append(text.substr(at, length));
        } else {
            valid.append(kReplacement);
        }
        at = end;
    }
    return valid;
}

// A JSON name from the words beside the score table.
json::string_view named(std::string_view word) {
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

}  // namespace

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
    };
    return json::serialize(object);
}

}  // namespace brawlkeeper
