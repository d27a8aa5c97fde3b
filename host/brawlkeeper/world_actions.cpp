#include "world_actions.h"

#include "game_functions.h"

namespace brawlkeeper_app {

void WorldActions::setOnlineMatch(bool exists) {
    host_.world().setMatch(exists ? hostsim::MatchKind::Online : hostsim::MatchKind::None);
}

void WorldActions::runMatchStart() {
    hostsim::runMatchStart(host_);
}

void WorldActions::setSecondsRemaining(std::int32_t seconds) {
    host_.world().setSecondsRemaining(seconds);
}

void WorldActions::runClockUpdate() {
    hostsim::runClockUpdate(host_);
}

void WorldActions::runStatTicker(const std::string& eventName,
                                 std::optional<std::uint8_t> receiverTeam,
                                 std::optional<std::uint8_t> otherTeam) {
    hostsim::runStatTicker(host_, eventName, receiverTeam, otherTeam);
}

}  // namespace brawlkeeper_app
