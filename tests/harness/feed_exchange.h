// One connection of the live feed served with no socket and no thread: the
// bytes a client sends go in over an in-memory stream, and the feed's own
// connection code reads, answers and hands over to the WebSocket as it does
// for a socket. For the feed's request fuzzer and the tests of its answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bwktest {

struct FeedExchange {
    // All the feed wrote back before it waited for more: the answers in
    // turn, and after a handshake's 101 the state as a WebSocket message.
    std::string answers;
    // Connections the server still counted after the client had gone; 0
    // unless one never gave its slot back.
    std::size_t connectionsLeft = 0;
};

// Serves these bytes as all a client sends to 127.0.0.1:<port>; the client
// then waits for what comes back, and goes once the feed waits too.
FeedExchange exchangeWithFeed(std::string_view bytes, std::uint16_t port);

}  // namespace bwktest
