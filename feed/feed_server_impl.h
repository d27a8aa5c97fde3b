// The feed's server inside: what its listener and delivery (feed_server.cpp)
// and its connections (feed_connections.h) share. Not for the rest of the
// plugin; the request fuzzer makes one of its own, to serve connections over
// an in-memory stream.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "feed/board_state.h"
#include "feed/feed_server.h"

namespace brawlkeeper {

namespace feed {
using Json = std::shared_ptr<const std::string>;

// A feed client, whatever stream it is on: the delivery sends it each newer
// state and closes it when it cannot.
class FeedClient {
  public:
    // Sends json after whatever the client is being sent now.
    virtual void send(Json json) = 0;
    // Closes a client that cannot be served; its page says "disconnected"
    // and comes back.
    virtual void close() = 0;

  protected:
    ~FeedClient() = default;
};

// A connection waiting for a request, as a new connection that needs its
// place sees it.
class WaitingConnection {
  public:
    virtual void giveWay() = 0;

  protected:
    ~WaitingConnection() = default;
};

// A connection whose client waits for a line's answer.
class LineClient {
  public:
    virtual void lineAnswered(const CommandLine& line, const std::string& stateJson) = 0;

  protected:
    ~LineClient() = default;
};

// A connection that has sent its last answer and drains what its client
// still sends, outside the connections the limit counts.
class ClosingConnection {
  public:
    virtual void closeNow() = 0;

  protected:
    ~ClosingConnection() = default;
};
}  // namespace feed

struct FeedServer::Impl {
    explicit Impl(std::uint16_t port, FeedLines lines = {}) : port(port), lines(std::move(lines)) {}

    void acceptNext();
    // The state as JSON, rendered again when a newer one was published.
    const feed::Json& currentState();

    const std::uint16_t port;
    const FeedLines lines;

    // Handed over by the game thread, which then wakes the feed's thread,
    // unless a wake is already pending: a burst of changes before the feed's
    // thread runs is one delivery of the newest state. The wake is a system
    // call on the game thread for each change a viewer sees (a few a
    // minute, and the clock once a second); in exchange the feed's thread
    // sleeps whenever nothing changes.
    std::mutex handover;
    BoardState published;
    std::atomic<std::uint64_t> publishedSeq{0};
    std::atomic<bool> wakePending{false};

    // The feed's thread only. Declared before the context, whose end
    // destroys the connections that still use them.
    // Sends the newest state to every client, once woken.
    void deliver();
    BoardState rendering;
    std::uint64_t renderedSeq = 0;  // none: a state is always numbered from 1
    feed::Json stateJson;
    // Every connection open, from its accept to its close, whatever it does.
    std::size_t connections = 0;
    // Feed clients whose page is on another site.
    std::size_t foreignClients = 0;
    std::list<std::weak_ptr<feed::FeedClient>> clients;
    // The connections waiting for a request (the first, or the next on a
    // kept-alive one), the longest waiting first.
    std::list<std::weak_ptr<feed::WaitingConnection>> waiting;
    // The lines handed to the game thread and not yet answered, with the
    // connection each one's client waits on.
    std::unordered_map<const CommandLine*, std::weak_ptr<feed::LineClient>> lineClients;
    // A line is back from the game thread: its client is answered.
    void lineDone(const std::shared_ptr<CommandLine>& line);
    // The connections draining after their last answer, the oldest first.
    std::list<std::weak_ptr<feed::ClosingConnection>> closing;

    boost::asio::io_context io{1};
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> keepRunning{
        io.get_executor()};
    boost::asio::ip::tcp::acceptor acceptor{io};
    boost::asio::steady_timer acceptRetry{io};
    std::thread thread;
};

}  // namespace brawlkeeper
