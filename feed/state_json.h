// The board's state as the JSON text the feed serves: one object, its keys
// always in the same order, its text always valid UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "feed/board_state.h"

namespace brawlkeeper {

// The state as one line of JSON: {"seq":..,"enabled":..,...}. Label bytes
// that are not UTF-8 become U+FFFD, one for each maximal invalid sequence.
std::string boardStateJson(const BoardState& state, std::uint64_t seq);

// A night's matches and standings as the state's "night" and "standings".
std::string nightMatchesJson(const Night& night);
std::string nightStandingsJson(const Night& night);

// "#rrggbbaa", lower case.
std::string colourText(const ColourBytes& colour);

}  // namespace brawlkeeper
