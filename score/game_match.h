// The match as the game says it: whether there is one and of which kind,
// whether a replay is shown, and its teams with the game's own names and
// colours. It is read through the host only while the scoreboard is switched
// on and the live feed is on (score/match_hooks.cpp follows it then); with
// either off nothing here is read, and the feed shows no match.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plugin/host.h"

namespace brawlkeeper {

enum class MatchKind : std::uint8_t { None, Local, Online };

struct MatchTeam {
    int team = 0;
    // The match's own name for the team; empty when it gives none.
    std::string name;
    // The team's primary colour: red, green, blue, 0 to 255 each.
    std::array<std::uint8_t, 3> color{};
    bool operator==(const MatchTeam&) const = default;
};

struct GameMatch {
    MatchKind kind = MatchKind::None;
    bool replay = false;
    // In the order the match lists them; none without a match.
    std::vector<MatchTeam> teams;
    bool operator==(const GameMatch&) const = default;
};

// A colour channel from the host as a byte: the host gives whole channels
// from 0 to 255; anything else is brought to the nearest byte, and what is
// not a number to 0. The feed reads the overlay's colours with it too.
std::uint8_t channelByte(float channel);

// More teams than this are not read: a match has two.
inline constexpr int kMaxMatchTeams = 8;

const GameMatch& gameMatch();

// Reads the match's kind and teams from the host, and with readReplay also
// whether a replay is shown; gives a notice when any of it changed.
void readGameMatch(GameWrapper& game, bool readReplay);
// A replay's start or end, as its hook says.
void setReplayShown(bool shown);
// The match is being destroyed: no match, no teams, no replay.
void gameMatchDestroyed();
// Forgets the match, when it is no longer followed.
void forgetGameMatch();

}  // namespace brawlkeeper
