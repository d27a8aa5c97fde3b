/*
 * Carries each step of a translated match over to the host. Plain state (match kind, seconds left,
 * teams) goes straight into the host's world, while events go to the hostsim run functions, which
 * get the same host. The team list starts out emptied by the constructor and is then overwritten
 * by each setTeams.
 */
#include "world_actions.h"

#include "game_functions.h"

namespace brawlkeeper_app {

WorldActions::WorldActions(hostsim::Host& host) : host_(host) {
    host_.world().teams().clear();
    host_.world().teamsChanged();
}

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

// The world's teams take the message's in place: names keep their buffers,
// so that 120 UpdateStates a second allocate nothing.
void WorldActions::setTeams(const std::vector<stats_api::StatsTeam>& teams) {
    std::vector<hostsim::SimTeam>& world = host_.world().teams();
    // Taken before the resize, which makes both sizes equal. Going from 0 teams to 2 gives false
    // here, so teamsChanged() runs below, once both teams are filled in; a new name or colour
    // alone does not call it.
    const bool sameCount = world.size() == teams.size();
    world.resize(teams.size());
    for (std::size_t i = 0; i < teams.size(); ++i) {
        const stats_api::StatsTeam& from = teams[i];
        hostsim::SimTeam& to = world[i];
        to.teamNum = from.teamNum;
        to.customName.assign(from.name);
        // The three channels are carried over unscaled; alpha does not come from the message and
        // is always 255.
        to.primaryColor = {static_cast<float>(from.color[0]), static_cast<float>(from.color[1]),
                           static_cast<float>(from.color[2]), 255.0f};
    }
    if (!sameCount) host_.world().teamsChanged();
}

void WorldActions::runReplay(bool shown) {
    hostsim::runReplay(host_, shown);
}

void WorldActions::runMatchDestroyed() {
    hostsim::runMatchDestroyed(host_);
}

}  // namespace brawlkeeper_app
