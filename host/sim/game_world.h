// The simulated world: the current match, its clock, its teams and whether a
// replay is shown, the local player, and the stat-ticker messages the HUD
// shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game_objects_sim.h"

namespace hostsim {

enum class MatchKind { None, Local, Online };

// One stat-ticker message: the objects it names and its parameter block.
struct StatTickerMessage {
    SimPri receiver;
    SimPri otherPri;
    SimStatEvent statEvent;
    StatTickerParams params{};
};

class GameWorld {
  public:
    GameWorld();

    void setMatch(MatchKind kind) { matchKind_ = kind; }
    void setSecondsRemaining(std::int32_t seconds) { match_.secondsRemaining = seconds; }
    // The match object, or 0 when there is no match of that kind.
    std::uintptr_t onlineMatch();
    std::uintptr_t localMatch();
    // Whichever match is running, online or local; 0 when none.
    std::uintptr_t currentMatch() { return matchKind_ == MatchKind::None ? 0 : addressOf(&match_); }

    // The match's teams, in the order the match lists them. A new world's
    // match has blue (0) and orange (1), without custom names, in the game's
    // plain colours.
    std::vector<SimTeam>& teams() { return teams_; }
    // Makes the team array the plugin reads hold every team of teams(); call
    // after adding or removing one.
    void teamsChanged();

    // A replay is shown; never without a match.
    void setReplay(bool shown) { replay_ = shown; }
    bool inReplay() const { return replay_ && matchKind_ != MatchKind::None; }

    // nullopt: the local player has no controller.
    void setLocalPlayerTeam(std::optional<std::uint8_t> team);
    std::uintptr_t playerController();

    // Builds a message about a player of that team; nullopt receiver: a null one.
    // The message must outlive the game-function call that passes its block.
    // The team across from a receiver's (blue's for a null receiver's).
    static std::uint8_t farSide(std::optional<std::uint8_t> receiverTeam) {
        return receiverTeam.value_or(0) == 0 ? 1 : 0;
    }
    // The other PRI is a player on the far side of the event.
    static void fillStatTicker(StatTickerMessage& message, std::string eventName,
                               std::optional<std::uint8_t> receiverTeam);
    // The same with the other PRI on otherTeam; nullopt: a null one.
    static void fillStatTicker(StatTickerMessage& message, std::string eventName,
                               std::optional<std::uint8_t> receiverTeam,
                               std::optional<std::uint8_t> otherTeam);

  private:
    MatchKind matchKind_ = MatchKind::None;
    SimMatch match_;
    std::vector<SimTeam> teams_;
    SimObjectArray teamArray_;
    bool replay_ = false;
    SimPri localPri_;
    SimPlayerController controller_;
    bool hasController_ = true;
};

}  // namespace hostsim
