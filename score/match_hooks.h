// The enable switch: on, the plugin hooks the stat ticker, the two match-start
// functions and the match clock and registers its drawable; off, it removes
// them. The board and the files are left as they are either way.
#pragma once

#include "plugin/host.h"

class Brawlkeeper;

namespace brawlkeeper {

// The change handler of bwk_enable. Turning on first removes whatever is
// installed, so any number of "on" reports leaves one set of hooks.
void setEnabled(Brawlkeeper& plugin, CVarWrapper enable);
// What bwk_enable last said: whether the hooks are in.
bool scoreboardEnabled();
// What the off branch does: every hook and the drawable removed. Unload runs
// it too, since a host may keep a plugin's callbacks past its unload.
void removeHooks(Brawlkeeper& plugin);

}  // namespace brawlkeeper
