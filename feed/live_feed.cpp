#include "feed/live_feed.h"

#include <memory>

#include "feed/board_state.h"
#include "feed/feed_server.h"
#include "feed/night_standings.h"
#include "plugin/brawlkeeper.h"
#include "score/change_notice.h"
#include "score/decimal_text.h"
#include "score/match_hooks.h"

namespace brawlkeeper {

namespace {

std::unique_ptr<FeedServer> server;
// The state last published in this load and its number; reading is where
// the owners' state is read into, to be compared with it.
BoardState published;
BoardState reading;
std::uint64_t seq = 0;

// Reads the owners' state; true when it differs from the one last
// published, or none was.
bool readChangedState() {
    readBoardState(reading);
    return seq == 0 || reading != published;
}

// The change listener: it runs inside the owners' changes, which must not
// fail because the feed could not take a state.
void publishChange() noexcept {
    try {
        if (!readChangedState()) return;
        std::swap(published, reading);
        server->publish(published, ++seq);
    } catch (...) {
        // Out of memory: this state is not sent; the next change's is.
    }
}

std::string address(int port) {
    std::string text = "127.0.0.1:";
    appendDecimal(text, port);
    return text;
}

// What only the feed shows, the match as the game says it and the night,
// is followed while it is on, and read before its first state.
void followForFeed(Brawlkeeper& plugin, bool on) {
    followMatchForFeed(&plugin, on);
    if (on) {
        followNight(*plugin.cvarManager);
    } else {
        stopNight();
    }
}

void setFeedPort(Brawlkeeper& plugin, int port) {
    CVarManagerWrapper& console = *plugin.cvarManager;
    if (server && server->port() == port) return;
    stopFeed();
    if (port <= 0 || port > 65535) {
        followForFeed(plugin, false);
        return;
    }
    followForFeed(plugin, true);
    bool changed = readChangedState();
    std::string error;
    try {
        server = FeedServer::listen(static_cast<std::uint16_t>(port), changed ? reading : published,
                                    changed ? seq + 1 : seq, error);
    } catch (const std::exception& failure) {
        // No thread or no memory to be had: reported as a port that cannot be.
        error = failure.what();
    }
    if (!server) {
        followForFeed(plugin, false);
        console.log("feed: cannot listen on " + address(port) + ": " + error);
        return;
    }
    if (changed) {
        std::swap(published, reading);
        ++seq;
    }
    setChangeListener(&publishChange);
    console.log("feed: http://" + address(port) + "/");
}

}  // namespace

std::span<const ConsoleRow> feedPortRows() {
    static const ConsoleRow kRows[] = {
        port("bwk_feed_port", "port of the live scoreboard page on 127.0.0.1, 0 for off",
             [](Brawlkeeper& plugin, const CVarWrapper& changed) {
                 setFeedPort(plugin, changed.getIntValue());
             }),
    };
    return kRows;
}

void numberFeedStatesAfresh() {
    seq = 0;
}

void stopFeed() {
    setChangeListener(nullptr);
    server.reset();
    stopNight();
    followMatchForFeed(nullptr, false);
}

}  // namespace brawlkeeper
