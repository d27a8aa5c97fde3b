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

// A plugin of a few names: bwk_add and bwk_undo take any words, bwk_value
// takes a value, and bwk_feed_port is the console's alone.
std::optional<std::string> checkLine(const std::vector<std::string>& words) {
    const std::string& name = words.front();
    if (name == "bwk_add" || name == "bwk_undo") return std::nullopt;
    if (name == "bwk_feed_port") return "set the port at the console";
    if (name != "bwk_value") return "not a variable or command of the scoreboard: " + name;
    if (words.size() == 1) return "no value";
    return std::nullopt;
}

}  // namespace

FeedExchange exchangeWithFeed(std::string_view bytes, std::uint16_t port) {
    using boost::beast::test::stream;
    brawlkeeper::FeedServer::Impl* running = nullptr;
    // The game thread is this one: a line runs as soon as the server's work
    // waits, says its own text and leaves the state as it was.
    brawlkeeper::FeedLines lines{&checkLine,
                                 [&running](std::shared_ptr<brawlkeeper::CommandLine> line) {
                                     boost::asio::post(running->io, [&running, line] {
                                         if (!line->begin()) return;
                                         line->said = {"ran " + line->text};
                                         line->seq = 1;
                                         running->lineDone(line);
                                     });
                                 }};
    brawlkeeper::FeedServer::Impl server(port, std::move(lines));
    running = &server;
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
