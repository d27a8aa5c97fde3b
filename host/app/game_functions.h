// The game functions a host runs when something happens in its game world,
// in the order the game runs them: what sim_ commands and the Stats API
// both make happen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hostsim {

class Host;

// A stat-ticker message: a stat event named eventName, its receiver on
// receiverTeam and the other PRI on otherTeam (nullopt: a null one).
void runStatTicker(Host& host, std::string eventName, std::optional<std::uint8_t> receiverTeam,
                   std::optional<std::uint8_t> otherTeam);
// A match start: the two functions the plugin hooks for it, in the game's order.
void runMatchStart(Host& host);
// The match clock changed: the plugin reads the world's remaining seconds.
void runClockUpdate(Host& host);

}  // namespace hostsim
