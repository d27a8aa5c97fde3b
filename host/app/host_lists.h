// The host side's single lists of what the game and the plugin are called:
// the game functions a host runs and the stream files the plugin keeps. Both
// host programs, the tests, the benchmarks and the fuzzer read them here.
#pragma once

#include <array>
#include <string>

namespace hostsim {

// The game functions a host runs, by the full names the plugin hooks: a
// stat-ticker message, the two functions of a match start, the clock
// update, a goal replay's start and end, and a match being destroyed. The
// last three are named as plugins of the modding host hook them; the game
// itself was not asked here.
inline const std::string kStatTicker = "Function TAGame.GFxHUD_TA.HandleStatTickerMessage";
inline const std::string kWaitingForPlayers =
    "Function GameEvent_Soccar_TA.WaitingForPlayers.BeginState";
inline const std::string kInitInputSystem = "Function Engine.PlayerInput.InitInputSystem";
inline const std::string kGameTimeUpdated = "Function TAGame.GameEvent_Soccar_TA.OnGameTimeUpdated";
inline const std::string kReplayBegin = "Function GameEvent_Soccar_TA.ReplayPlayback.BeginState";
inline const std::string kReplayEnd = "Function GameEvent_Soccar_TA.ReplayPlayback.EndState";
inline const std::string kMatchDestroyed = "Function TAGame.GameEvent_Soccar_TA.Destroyed";

// The stream files the plugin keeps in DATA/Brawlkeeper, in the order
// sim_files lists them: the eight stat files in table order, then the clock.
inline constexpr std::array<const char*, 9> kStreamFiles = {
    "blueDemolitions.txt", "blueExterminations.txt", "blueGoals.txt",
    "bluePoints.txt",      "orangeDemolitions.txt",  "orangeExterminations.txt",
    "orangeGoals.txt",     "orangePoints.txt",       "time.txt",
};

}  // namespace hostsim
