// hostsim's remote control of the simulated host: the sim_ commands, which
// move the game world, run game functions, draw frames on the canvases and
// load or unload the plugin. README's "Host commands" lists them.
#pragma once

#include <array>
#include <string>

namespace hostsim {

class Host;

// The game functions the sim_ commands run, by the full names the plugin
// hooks: a stat-ticker message, the two functions of a match start, and the
// clock update.
inline const std::string kStatTicker = "Function TAGame.GFxHUD_TA.HandleStatTickerMessage";
inline const std::string kWaitingForPlayers =
    "Function GameEvent_Soccar_TA.WaitingForPlayers.BeginState";
inline const std::string kInitInputSystem = "Function Engine.PlayerInput.InitInputSystem";
inline const std::string kGameTimeUpdated = "Function TAGame.GameEvent_Soccar_TA.OnGameTimeUpdated";

// The stream files the plugin keeps in DATA/Brawlkeeper, in the order
// sim_files lists them: the eight stat files in table order, then the clock.
inline constexpr std::array<const char*, 9> kStreamFiles = {
    "blueDemolitions.txt", "blueExterminations.txt", "blueGoals.txt",
    "bluePoints.txt",      "orangeDemolitions.txt",  "orangeExterminations.txt",
    "orangeGoals.txt",     "orangePoints.txt",       "time.txt",
};

struct SimCommandOptions {
    bool trace = false;  // print every canvas call of every frame
};

// Adds the sim_ commands to the host's console.
void addSimCommands(Host& host, SimCommandOptions options = {});

}  // namespace hostsim
