#include "feed/board_state.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "output/output_folder.h"
#include "overlay/overlay_style.h"
#include "overlay/overlay_text.h"
#include "score/match_hooks.h"

namespace brawlkeeper {

namespace {

std::uint8_t channelByte(float channel) {
    // The host gives whole channels from 0 to 255; anything else is brought
    // to the nearest byte, and what is not a number to 0.
    if (!(channel > 0.0f)) return 0;
    if (channel >= 255.0f) return 255;
    return static_cast<std::uint8_t>(std::lround(channel));
}

ColourBytes colourBytes(const LinearColor& colour) {
    return {channelByte(colour.R), channelByte(colour.G), channelByte(colour.B),
            channelByte(colour.A)};
}

nlohmann::ordered_json teamJson(const BoardState& state, TeamIndex team) {
    const TeamLook& look = state.teams[static_cast<int>(team)];
    return {
        {"name", look.name},
        {"demolitions", state.table.at(team, StatKind::Demolitions)},
        {"exterminations", state.table.at(team, StatKind::Exterminations)},
        {"goals", state.table.at(team, StatKind::Goals)},
        {"points", state.table.at(team, StatKind::Points)},
        {"color", colourText(look.color)},
        {"background_color", colourText(look.backgroundColor)},
    };
}

}  // namespace

void readBoardState(BoardState& state) {
    const OverlayStyle& style = overlayStyle();
    const OverlayText& text = overlayText();
    state.enabled = scoreboardEnabled();
    state.overlay = style.enableOverlay;
    state.background = style.enableBg;
    state.clock.assign(clockFileText());
    state.table = scoreTable();
    state.values = pointValues().values;
    TeamLook& blue = state.teams[static_cast<int>(TeamIndex::Blue)];
    TeamLook& orange = state.teams[static_cast<int>(TeamIndex::Orange)];
    blue.name.assign(text.blueTeamLabel);
    blue.color = colourBytes(style.blueColor);
    blue.backgroundColor = colourBytes(style.blueColorBg);
    orange.name.assign(text.orangeTeamLabel);
    orange.color = colourBytes(style.orangeColor);
    orange.backgroundColor = colourBytes(style.orangeColorBg);
    state.demolitionsLabel.assign(text.demolitionsLabel);
    state.exterminationsLabel.assign(text.exterminationsLabel);
    state.pointsLabel.assign(text.pointsLabel);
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
    nlohmann::ordered_json json = {
        {"seq", seq},
        {"enabled", state.enabled},
        {"overlay", state.overlay},
        {"background", state.background},
        {"clock", state.clock},
        {"blue", teamJson(state, TeamIndex::Blue)},
        {"orange", teamJson(state, TeamIndex::Orange)},
        {"labels",
         {{"demolitions", state.demolitionsLabel},
          {"exterminations", state.exterminationsLabel},
          {"points", state.pointsLabel}}},
        {"values",
         {{"demolition", kind(StatKind::Demolitions)},
          {"extermination", kind(StatKind::Exterminations)},
          {"goal", kind(StatKind::Goals)}}},
    };
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace brawlkeeper
