// The live feed's switch, bwk_feed_port: 0 (off, the default) or the port
// on 127.0.0.1 where the scoreboard page, the state and the WebSocket feed
// are served. The feed hears of every change through the owners' change
// notice and hands the new state to its own thread; nothing else of the
// plugin knows it is there.
#pragma once

#include <span>

#include "settings/console_rows.h"

namespace brawlkeeper {

// bwk_feed_port, a saved variable: its row, registered after the night's
// commands. Its reaction opens the listener on the game thread and says on
// the console where it serves, or why it cannot.
std::span<const ConsoleRow> feedPortRows();

// A new load numbers its states afresh, from its fresh board.
void numberFeedStatesAfresh();

// Closes the listener and every connection and joins the feed's thread.
// Unload runs it, and so does the plugin's end, which a failed load reaches
// without an unload.
void stopFeed();

}  // namespace brawlkeeper
