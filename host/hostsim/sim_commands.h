// hostsim's remote control of the simulated host: the sim_ commands, which
// move the game world, run game functions, draw frames on the canvases and
// load or unload the plugin. README's "Host commands" lists them. The game
// functions and stream files they name are the host side's (host_lists.h).
#pragma once

namespace hostsim {

class Host;

struct SimCommandOptions {
    bool trace = false;  // print every canvas call of every frame
};

// Adds the sim_ commands to the host's console.
void addSimCommands(Host& host, SimCommandOptions options = {});

}  // namespace hostsim
