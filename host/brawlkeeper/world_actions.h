// The game world's side of the Stats API's translation: each of its calls
// is what the modding host does in the same moment of a match, over
// brawlkeeper's host and its world.
#pragma once

#include "host.h"
#include "match_translation.h"

namespace brawlkeeper_app {

class WorldActions : public stats_api::GameActions {
  public:
    // The world has no teams until the game's first UpdateState names them.
    explicit WorldActions(hostsim::Host& host);

    void setOnlineMatch(bool exists) override;
    void runMatchStart() override;
    void setSecondsRemaining(std::int32_t seconds) override;
    void runClockUpdate() override;
    void runStatTicker(const std::string& eventName, std::optional<std::uint8_t> receiverTeam,
                       std::optional<std::uint8_t> otherTeam) override;
    void setTeams(const std::vector<stats_api::StatsTeam>& teams) override;
    void runReplay(bool shown) override;
    void runMatchDestroyed() override;

  private:
    hostsim::Host& host_;
};

}  // namespace brawlkeeper_app
