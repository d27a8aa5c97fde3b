/*
 * Turns events of the game world into named game-function calls through the host, with the world's
 * current match as caller except at a match start.
 */
#include "game_functions.h"

#include "host.h"
#include "host_lists.h"

namespace hostsim {

void runStatTicker(Host& host, std::string eventName, std::optional<std::uint8_t> receiverTeam,
                   std::optional<std::uint8_t> otherTeam) {
    StatTickerMessage message;
    GameWorld::fillStatTicker(message, std::move(eventName), receiverTeam, otherTeam);
    // The params live in this call's local message, so the pointer is dead once runStatTicker
    // returns.
    host.callGameFunction(kStatTicker, host.world().currentMatch(), &message.params);
}

void runMatchStart(Host& host) {
    host.callGameFunction(kWaitingForPlayers);
    host.callGameFunction(kInitInputSystem);
}

void runClockUpdate(Host& host) {
    // No time is passed or set here: the world's seconds must be changed before this call.
    host.callGameFunction(kGameTimeUpdated, host.world().currentMatch());
}

void runReplay(Host& host, bool shown) {
    host.world().setReplay(shown);
    host.callGameFunction(shown ? kReplayBegin : kReplayEnd, host.world().currentMatch());
}

void runMatchDestroyed(Host& host) {
    host.callGameFunction(kMatchDestroyed, host.world().currentMatch());
}

}  // namespace hostsim
