// What the feed's server keeps, shared by its listener (feed_server.cpp) and
// its connections (feed_connections.cpp). Not for the rest of the plugin.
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

#include "feed/board_state.h"
#include "feed/feed_server.h"

namespace brawlkeeper {

namespace feed {
class FeedClient;
class HttpConnection;
using Json = std::shared_ptr<const std::string>;
}  // namespace feed

struct FeedServer::Impl {
    explicit Impl(std::uint16_t port) : port(port) {}

    void acceptNext();
    // The state as JSON, rendered again when a newer one was published.
    const feed::Json& currentState();

    const std::uint16_t port;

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
    std::list<std::weak_ptr<feed::HttpConnection>> waiting;

    boost::asio::io_context io{1};
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> keepRunning{
        io.get_executor()};
    boost::asio::ip::tcp::acceptor acceptor{io};
    boost::asio::steady_timer acceptRetry{io};
    std::thread thread;
};

}  // namespace brawlkeeper
