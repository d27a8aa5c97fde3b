// The live feed's server: HTTP and a WebSocket on 127.0.0.1, served by one
// thread of its own. The game thread hands it each new state, wakes it and
// returns at once; the server never touches the plugin's owners. Its thread
// sleeps while nothing changes: only a new state, a connection, a line's
// answer and the limits' own times (a request's, a stalled client's, a
// line's wait) wake it.
//
// A console line a client sends (POST /command) is checked on the feed's
// thread and handed to the game thread through the owner's take(); the game
// thread runs it, if it may still begin, and hands the line back with what
// it said and the state after it (answer()).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "feed/board_state.h"
#include "feed/feed_requests.h"

namespace brawlkeeper {

// A console line on its way from a client to the game thread and back.
class CommandLine {
  public:
    explicit CommandLine(std::string text) : text(std::move(text)) {}

    // The game thread: true once, when the line may run now; false when its
    // time to begin has passed (it then never runs).
    bool begin() { return move(Stage::Waiting, Stage::Begun); }
    // The feed's thread: true when the line had not begun, and now never will.
    bool expire() { return move(Stage::Waiting, Stage::Expired); }

    const std::string text;
    // Filled on the game thread once it ran, before it is handed back.
    std::vector<std::string> said;
    BoardState state;
    std::uint64_t seq = 0;

  private:
    enum class Stage { Waiting, Begun, Expired };
    bool move(Stage from, Stage to) { return stage_.compare_exchange_strong(from, to); }
    std::atomic<Stage> stage_{Stage::Waiting};
};

// How the server takes lines: check judges a line's words (on the feed's
// thread), take hands a line over to the game thread (on the feed's
// thread; it must not run it there).
struct FeedLines {
    feed::LineCheck check = nullptr;
    std::function<void(std::shared_ptr<CommandLine>)> take;
};

class FeedServer {
  public:
    // Listens on 127.0.0.1:port, then starts the thread that serves state,
    // the given one until the next is published. When the port cannot be
    // had, returns null and says why in error.
    static std::unique_ptr<FeedServer> listen(std::uint16_t port, const BoardState& state,
                                              std::uint64_t seq, FeedLines lines,
                                              std::string& error);
    // Closes the listener and every connection, and joins the thread.
    ~FeedServer();
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    std::uint16_t port() const;
    // Hands the new state over, wakes the feed's thread unless a wake is
    // still pending, and returns at once; a few microseconds. The feed's
    // thread sends the newest state to every client as soon as it runs; a
    // client that is still being sent an older one gets only the newest
    // after it.
    void publish(const BoardState& state, std::uint64_t seq);
    // The game thread: a line taken by this server has run; its client is
    // answered on the feed's thread. Returns at once.
    void answer(std::shared_ptr<CommandLine> line);

    struct Impl;

  private:
    explicit FeedServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace brawlkeeper
