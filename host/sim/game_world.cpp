// [x] one match, online or local or none, with its remaining seconds
// [x] the match's teams with their numbers, custom names and primary colours
// [x] a replay shown or not
// [x] a local player controller with a PRI, or none
// [x] stat-ticker parameter blocks of three real object addresses
// [ ] cars, balls, overtime, more than one local player
#include "game_world.h"

namespace hostsim {

GameWorld::GameWorld() {
    controller_.pri = &localPri_;
    // The game's plain colours, as its Stats API gives them: 1873FF and C26418.
    teams_.resize(2);
    teams_[0].teamNum = 0;
    teams_[0].primaryColor = {24.0f, 115.0f, 255.0f, 255.0f};
    teams_[1].teamNum = 1;
    teams_[1].primaryColor = {194.0f, 100.0f, 24.0f, 255.0f};
    teamsChanged();
}

void GameWorld::teamsChanged() {
    teamArray_.items.clear();
    for (SimTeam& team : teams_) teamArray_.items.push_back(addressOf(&team));
    match_.teams = addressOf(&teamArray_);
}

std::uintptr_t GameWorld::onlineMatch() {
    return matchKind_ == MatchKind::Online ? addressOf(&match_) : 0;
}

std::uintptr_t GameWorld::localMatch() {
    return matchKind_ == MatchKind::Local ? addressOf(&match_) : 0;
}

void GameWorld::setLocalPlayerTeam(std::optional<std::uint8_t> team) {
    hasController_ = team.has_value();
    localPri_.teamNum = team.value_or(0);
    controller_.teamNum = localPri_.teamNum;
}

std::uintptr_t GameWorld::playerController() {
    return hasController_ ? addressOf(&controller_) : 0;
}

void GameWorld::fillStatTicker(StatTickerMessage& message, std::string eventName,
                               std::optional<std::uint8_t> receiverTeam) {
    fillStatTicker(message, std::move(eventName), receiverTeam, farSide(receiverTeam));
}

void GameWorld::fillStatTicker(StatTickerMessage& message, std::string eventName,
                               std::optional<std::uint8_t> receiverTeam,
                               std::optional<std::uint8_t> otherTeam) {
    message.receiver.teamNum = receiverTeam.value_or(0);
    message.otherPri.teamNum = otherTeam.value_or(0);
    message.statEvent.eventName = std::move(eventName);
    message.params.receiver = receiverTeam ? addressOf(&message.receiver) : 0;
    message.params.otherPri = otherTeam ? addressOf(&message.otherPri) : 0;
    message.params.statEvent = addressOf(&message.statEvent);
}

}  // namespace hostsim
