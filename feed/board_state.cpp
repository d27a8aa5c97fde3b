/*
 * Collects the board's state from its owners into an object the caller keeps. Each read overwrites
 * what the previous one left, so the same object can serve again. The match is present only while
 * matchFollowed() holds, and the night is shared rather than copied.
 */
#include "feed/board_state.h"

#include "output/output_folder.h"
#include "overlay/overlay_style.h"
#include "overlay/overlay_text.h"
#include "score/match_hooks.h"

namespace brawlkeeper {

namespace {

ColourBytes colourBytes(const LinearColor& colour) {
    return {channelByte(colour.R), channelByte(colour.G), channelByte(colour.B),
            channelByte(colour.A)};
}

// Copies the match field by field, so that its strings keep their buffers.
void copyMatch(GameMatch& into, const GameMatch& from) {
    // A field added to GameMatch must be added here too, or the board keeps its old value.
    into.kind = from.kind;
    into.replay = from.replay;
    // Teams that remain keep their strings' buffers; those cut off by a smaller size lose them.
    into.teams.resize(from.teams.size());
    for (std::size_t i = 0; i < from.teams.size(); ++i) {
        into.teams[i].team = from.teams[i].team;
        into.teams[i].name.assign(from.teams[i].name);
        into.teams[i].color = from.teams[i].color;
    }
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
    if (matchFollowed()) {
        // Emplacing over an existing match would throw away the buffers copyMatch reuses.
        if (!state.match) state.match.emplace();
        copyMatch(*state.match, gameMatch());
    } else {
        state.match.reset();
    }
    // Comparing two states compares this pointer, not the standings behind it.
    state.night = currentNight();
}

}  // namespace brawlkeeper
