// The enable switch: on, the plugin hooks the stat ticker, the two match-start
// functions and the match clock and registers its drawable; off, it removes
// them. The board and the files are left as they are either way.
//
// While the live feed is on too, the plugin also follows the match as the
// game says it (score/game_match.h): after the drawable it hooks a replay's
// start and end and the match's destruction, and its match-start, clock and
// stat-ticker hooks read the match first. These three are removed before the
// others; with the feed off none of this is installed or read.
#pragma once

#include "plugin/host.h"

class Brawlkeeper;

namespace brawlkeeper {

// The change handler of bwk_enable. Turning on first removes whatever is
// installed, so any number of "on" reports leaves one set of hooks.
void setEnabled(Brawlkeeper& plugin, CVarWrapper enable);
// What bwk_enable last said: whether the hooks are in.
bool scoreboardEnabled();
// The live feed is on or off: the match is followed while it is on and the
// scoreboard too. A null plugin (the plugin's end) only forgets the feed;
// the hooks go with removeHooks.
void followMatchForFeed(Brawlkeeper* plugin, bool feedOn);
// Whether the match is followed: its hooks are in and it is read.
bool matchFollowed();
// What the off branch does: every hook and the drawable removed. Unload runs
// it too, since a host may keep a plugin's callbacks past its unload.
void removeHooks(Brawlkeeper& plugin);

}  // namespace brawlkeeper
