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
using Json = std::shared_ptr<const std::string>;
}  // namespace feed

struct FeedServer::Impl {
    explicit Impl(std::uint16_t port) : port(port) {}

    void acceptNext();
    // The state as JSON, rendered again when a newer one was published.
    const feed::Json& currentState();
    // Starts the delivery tick, unless it runs: a client just joined.
    void startTicking();

    const std::uint16_t port;

    // Handed over by the game thread, which never wakes the feed's thread:
    // a wake-up is a system call or two on the game thread for every change.
    // The feed's thread looks for a newer state on a tick instead, and only
    // while it has clients to send it to.
    std::mutex handover;
    BoardState published;
    std::atomic<std::uint64_t> publishedSeq{0};

    // The feed's thread only. Declared before the context, whose end
    // destroys the connections that still use them.
    void tick();
    BoardState rendering;
    std::uint64_t renderedSeq = 0;  // none: a state is always numbered from 1
    feed::Json stateJson;
    bool ticking = false;
    std::size_t connections = 0;
    std::list<std::weak_ptr<feed::FeedClient>> clients;

    boost::asio::io_context io{1};
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> keepRunning{
        io.get_executor()};
    boost::asio::ip::tcp::acceptor acceptor{io};
    boost::asio::steady_timer acceptRetry{io};
    boost::asio::steady_timer deliveryTick{io};
    std::thread thread;
};

}  // namespace brawlkeeper
