// The live feed's server: HTTP and a WebSocket on 127.0.0.1, served by one
// thread of its own. The game thread hands it each new state, wakes it and
// returns at once; the server never touches the plugin's owners. Its thread
// sleeps while nothing changes: only a new state, a connection and the
// limits' own times (a request's, a stalled client's) wake it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "feed/board_state.h"

namespace brawlkeeper {

class FeedServer {
  public:
    // Listens on 127.0.0.1:port, then starts the thread that serves state,
    // the given one until the next is published. When the port cannot be
    // had, returns null and says why in error.
    static std::unique_ptr<FeedServer> listen(std::uint16_t port, const BoardState& state,
                                              std::uint64_t seq, std::string& error);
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

    struct Impl;

  private:
    explicit FeedServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace brawlkeeper
