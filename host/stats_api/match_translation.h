// From the game's Stats API events to what the modding host would do in the
// same match: the same game functions, in the same order, on a game world
// the program keeps. The translator decides; GameActions does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stats_events.h"

namespace stats_api {

// The game world's side, as brawlkeeper implements it over its host.
class GameActions {
  public:
    virtual ~GameActions() = default;
    // Whether an online match exists (the world starts without one).
    virtual void setOnlineMatch(bool exists) = 0;
    // The two match-start functions, in the modding host's order.
    virtual void runMatchStart() = 0;
    // The match's remaining seconds, as its clock-update function reads them.
    virtual void setSecondsRemaining(std::int32_t seconds) = 0;
    virtual void runClockUpdate() = 0;
    // The stat-ticker function with a stat event named EVENT_NAME, a receiver
    // on RECEIVER_TEAM and the other PRI on OTHER_TEAM; none is a null one.
    virtual void runStatTicker(const std::string& eventName,
                               std::optional<std::uint8_t> receiverTeam,
                               std::optional<std::uint8_t> otherTeam) = 0;
    // The match's teams, as the newest UpdateState gives them; the plugin
    // reads them at its next match start, clock update or stat event.
    virtual void setTeams(const std::vector<StatsTeam>& teams) = 0;
    // A replay starts or ends being shown: the function of that moment.
    virtual void runReplay(bool shown) = 0;
    // The match is being destroyed (left, or the game gone with it).
    virtual void runMatchDestroyed() = 0;
};

class MatchTranslator {
  public:
    explicit MatchTranslator(GameActions& game) : game_(game) {}

    // A connection to the game was made, or lost. The run's matches are
    // remembered across connections: coming back to the same match resets
    // nothing.
    void connected();
    void connectionLost();

    void handle(const StatsEvent& event);

  private:
    bool startsMatch(const StatsEvent& event) const;
    void setMatch(bool exists);
    // The replay rule's newest signal; a change runs the replay's function.
    void setReplayShown(bool shown);

    GameActions& game_;
    bool match_ = false;
    // The last non-empty MatchGuid of the run, outside replays from match
    // history.
    std::string lastGuid_;
    // The newest replay signal said a replay is shown.
    bool replayShown_ = false;
    // A replay from match history is loaded (ReplayCreated until
    // MatchDestroyed or the connection's end).
    bool historyReplay_ = false;
    bool clockShownThisConnection_ = false;
};

}  // namespace stats_api
