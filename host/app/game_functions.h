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
// A replay starts or ends being shown: the world says so, then the function
// of that moment runs with the match as caller.
void runReplay(Host& host, bool shown);
// The match is being destroyed: its function runs with the match as caller.
void runMatchDestroyed(Host& host);

}  // namespace hostsim
