// The live feed's switch, bwk_feed_port: 0 (off, the default) or the port
// on 127.0.0.1 where the scoreboard page, the state and the WebSocket feed
// are served. The feed hears of every change through the owners' change
// notice and hands the new state to its own thread; nothing else of the
// plugin knows it is there.
#pragma once

class Brawlkeeper;

namespace brawlkeeper {

// Registers bwk_feed_port, a saved variable; its handler opens the listener
// on the game thread and says on the console where it serves, or why it
// cannot.
void registerFeedPort(Brawlkeeper& plugin);

// Closes the listener and every connection and joins the feed's thread.
// Unload runs it, and so does the plugin's end, which a failed load reaches
// without an unload.
void stopFeed();

}  // namespace brawlkeeper
