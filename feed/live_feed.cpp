#include "feed/live_feed.h"

#include <memory>

#include "feed/board_state.h"
#include "feed/feed_lines.h"
#include "feed/feed_server.h"
#include "feed/night_standings.h"
#include "plugin/brawlkeeper.h"
#include "plugin/console_says.h"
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
// Counts the servers started and stopped: a line handed over by one that
// has gone since finds another number here, and never runs.
std::uint64_t feedNumber = 0;
// The console the feed's lines run on, while the feed is on.
CVarManagerWrapper* lineConsole = nullptr;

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

// The game thread: a client's line, run as if typed, unless the feed it
// came through has gone or its time to begin has passed.
void runLine(std::uint64_t number, const std::shared_ptr<CommandLine>& line) {
    if (!server || number != feedNumber || lineConsole == nullptr || !line->begin()) return;
    {
        SaidLines said;
        lineConsole->executeCommand(line->text);
        line->said = said.take();
    }
    line->state = published;
    line->seq = seq;
    try {
        server->answer(line);
    } catch (...) {
        // No memory to hand the answer over: its client waits until the feed closes.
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
    const std::uint64_t number = ++feedNumber;
    FeedLines lines{&refuseFeedLine,
                    [game = plugin.gameWrapper.get(), number](std::shared_ptr<CommandLine> line) {
                        game->Execute([number, line = std::move(line)](GameWrapper*) {
                            runLine(number, line);
                        });
                    }};
    try {
        server = FeedServer::listen(static_cast<std::uint16_t>(port), changed ? reading : published,
                                    changed ? seq + 1 : seq, std::move(lines), error);
    } catch (const std::exception& failure) {
        // No thread or no memory to be had: reported as a port that cannot be.
        error = failure.what();
    }
    if (!server) {
        followForFeed(plugin, false);
        say(console, "feed: cannot listen on " + address(port) + ": " + error);
        return;
    }
    if (changed) {
        std::swap(published, reading);
        ++seq;
    }
    lineConsole = &console;
    setChangeListener(&publishChange);
    say(console, "feed: http://" + address(port) + "/");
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
    // The lines handed over and not begun are never run; their clients'
    // connections close with the server.
    ++feedNumber;
    lineConsole = nullptr;
    server.reset();
    stopNight();
    followMatchForFeed(nullptr, false);
}

}  // namespace brawlkeeper
