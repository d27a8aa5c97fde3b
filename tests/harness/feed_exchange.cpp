#include "feed_exchange.h"

#include <boost/beast/_experimental/test/stream.hpp>

#include "feed/feed_connections.h"
#include "feed/feed_server_impl.h"

namespace brawlkeeper::feed {

// The in-memory stream keeps no times (nothing here waits for any) and has
// no sending side of its own to shut: closing it is the end its other side
// reads, as a socket's client reads a shut one.
template <>
struct StreamControls<boost::beast::test::stream> {
    static void expiresAfter(boost::beast::test::stream&, std::chrono::seconds) {}
    static void expiresNever(boost::beast::test::stream&) {}
    static void shutSending(boost::beast::test::stream& stream) { stream.close(); }
};

}  // namespace brawlkeeper::feed

namespace bwktest {

namespace {

// Runs the server's work until all of it waits for the other side.
void runUntilWaiting(boost::asio::io_context& io) {
    while (io.poll() > 0) {
    }
}

}  // namespace

FeedExchange exchangeWithFeed(std::string_view bytes, std::uint16_t port) {
    using boost::beast::test::stream;
    brawlkeeper::FeedServer::Impl server(port);
    server.publishedSeq = 1;
    FeedExchange exchange;
    {
        stream feedSide(server.io);
        stream client(server.io);
        feedSide.connect(client);
        feedSide.append(bytes);
        brawlkeeper::feed::serveConnection(server, std::move(feedSide));
        runUntilWaiting(server.io);
        exchange.answers = client.str();
        client.close();
        runUntilWaiting(server.io);
    }
    exchange.connectionsLeft = server.connections;
    return exchange;
}

}  // namespace bwktest
