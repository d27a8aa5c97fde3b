// What a viewer of the board sees, as one value: the table, the point
// values, the clock's text, the labels, the four colours, the three
// switches, the match as the game says it and the night. The game thread reads it from the owners;
// the feed's thread turns it into the JSON text it serves (feed/state_json.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "feed/night_standings.h"
#include "score/game_match.h"
#include "score/score_table.h"

namespace brawlkeeper {

// A colour as the overlay draws it: red, green, blue, alpha, 0 to 255 each.
using ColourBytes = std::array<std::uint8_t, 4>;

struct TeamLook {
    std::string name;
    ColourBytes color{};
    ColourBytes backgroundColor{};
    bool operator==(const TeamLook&) const = default;
};

struct BoardState {
    bool enabled = false;
    bool overlay = false;
    bool background = false;
    std::string clock;
    ScoreTable table;
    std::array<std::int32_t, kCounterKinds> values{};
    std::array<TeamLook, kTeamCount> teams;
    std::string demolitionsLabel;
    std::string exterminationsLabel;
    std::string pointsLabel;
    // None while the scoreboard is switched off: the board does not follow the game.
    std::optional<GameMatch> match;
    // The night as last read or joined; the same object until it changes.
    std::shared_ptr<const Night> night;
    bool operator==(const BoardState&) const = default;
};

// Fills state from the owners. Strings are assigned in place, so that a
// state read again and again allocates nothing once its buffers are grown.
void readBoardState(BoardState& state);

}  // namespace brawlkeeper
