// The board's state as the JSON text the feed serves: one object, its keys
// always in the same order, its text always valid UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "feed/board_state.h"

namespace brawlkeeper {

// The state as one line of JSON: {"seq":..,"enabled":..,...}. Label bytes
// that are not UTF-8 become U+FFFD, one for each maximal invalid sequence.
std::string boardStateJson(const BoardState& state, std::uint64_t seq);

// A night's matches and standings as the state's "night" and "standings".
std::string nightMatchesJson(const Night& night);
std::string nightStandingsJson(const Night& night);

// {"error":"<why>"}, and {"line":..,"said":[..],"state":<stateJson>}: the
// answers to a console line over HTTP, their text valid UTF-8 as above.
std::string errorJson(std::string_view why);
std::string lineAnswerJson(std::string_view line, const std::vector<std::string>& said,
                           std::string_view stateJson);

// "#rrggbbaa", lower case.
std::string colourText(const ColourBytes& colour);

}  // namespace brawlkeeper
