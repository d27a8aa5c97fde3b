// --stats-api's value: what is taken and how it reads back on the console,
// and what is refused with a reason.
#include <gtest/gtest.h>

#include "stats_api_address.h"

namespace {

using stats_api_link::parseStatsApiAddress;
using stats_api_link::StatsApiTransport;

// Runs parseStatsApiAddress over tables of texts and checks both outcomes. A good text must give
// an address whose parts and two printed forms match the row, with the error left empty; a bad one
// must give no address and the exact sentence of refusal. Each row starts with a fresh error
// string, so nothing carries over from one to the next. The default address goes through the same
// parser.
struct Taken {
    const char* given;
    StatsApiTransport transport;
    const char* host;
    std::uint16_t port;
    const char* shown;
    // What hostAndPort() must give: text() without its scheme. The host ::1 is held bare but
    // printed in brackets, [::1]:49124, or its colons would run into the port's.
    const char* hostHeader;
};

TEST(StatsApiAddress, TakesTcpAndWebSocketAddressesAndShowsThemNormalised) {
    const Taken cases[] = {
        {"tcp://127.0.0.1:49123", StatsApiTransport::Tcp, "127.0.0.1", 49123,
         "tcp://127.0.0.1:49123", "127.0.0.1:49123"},
        {"ws://127.0.0.1:49124", StatsApiTransport::WebSocket, "127.0.0.1", 49124,
         "ws://127.0.0.1:49124", "127.0.0.1:49124"},
        {"WS://Gaming-PC.lan:1/", StatsApiTransport::WebSocket, "Gaming-PC.lan", 1,
         "ws://Gaming-PC.lan:1", "Gaming-PC.lan:1"},
        {"tcp://localhost:65535", StatsApiTransport::Tcp, "localhost", 65535,
         "tcp://localhost:65535", "localhost:65535"},
        {"ws://[::1]:49124", StatsApiTransport::WebSocket, "::1", 49124, "ws://[::1]:49124",
         "[::1]:49124"},
        {"tcp://192.168.1.20:00080", StatsApiTransport::Tcp, "192.168.1.20", 80,
         "tcp://192.168.1.20:80", "192.168.1.20:80"},
    };
    for (const Taken& c : cases) {
        SCOPED_TRACE(c.given);
        std::string error;
        auto address = parseStatsApiAddress(c.given, error);
        ASSERT_TRUE(address) << error;
        EXPECT_EQ(address->transport, c.transport);
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->text(), c.shown);
        EXPECT_EQ(address->hostAndPort(), c.hostHeader);
        EXPECT_EQ(error, "");
    }
}

TEST(StatsApiAddress, TheDefaultIsTheGamesTcpPortOnThisComputer) {
    std::string error;
    auto address = parseStatsApiAddress(stats_api_link::kDefaultAddress, error);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->transport, StatsApiTransport::Tcp);
    EXPECT_EQ(address->host, "127.0.0.1");
    // Ties the default text to the separate port constant: changing one without the other fails
    // here.
    EXPECT_EQ(address->port, stats_api_link::kDefaultTcpPort);
}

TEST(StatsApiAddress, RefusesWhatIsNotAnAddressWithTheReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"gopher://x", "is neither tcp://HOST:PORT nor ws://HOST:PORT"},
        {"127.0.0.1:49123", "is neither tcp://HOST:PORT nor ws://HOST:PORT"},
        {"", "is neither tcp://HOST:PORT nor ws://HOST:PORT"},
        {"wss://127.0.0.1:49124", "is neither tcp://HOST:PORT nor ws://HOST:PORT"},
        {"tcp://127.0.0.1", "has no port: add :PORT after the host"},
        {"ws://[::1]", "has no port: add :PORT after the host"},
        {"tcp://127.0.0.1:", "has a port that is not a number from 1 to 65535"},
        {"tcp://127.0.0.1:0", "has a port that is not a number from 1 to 65535"},
        {"tcp://127.0.0.1:65536", "has a port that is not a number from 1 to 65535"},
        {"tcp://127.0.0.1:999999", "has a port that is not a number from 1 to 65535"},
        {"tcp://127.0.0.1:-1", "has a port that is not a number from 1 to 65535"},
        {"tcp://127.0.0.1:49123/feed", "has a port that is not a number from 1 to 65535"},
        {"tcp://:49123", "has no host before the port"},
        {"tcp://", "has no host before the port"},
        {"tcp://::1:49123",
         "has a host that is neither a name nor an address (an IPv6 address goes in [ ])"},
        {"tcp://game pc:49123",
         "has a host that is neither a name nor an address (an IPv6 address goes in [ ])"},
        {"tcp://[::1:49123", "has a [ with no ] after it"},
        {"tcp://[]:49123", "has no IPv6 address between [ and ]"},
        {"tcp://[127.0.0.1]:49123", "has no IPv6 address between [ and ]"},
    };
    for (const auto& [given, reason] : cases) {
        SCOPED_TRACE(given);
        std::string error;
        EXPECT_FALSE(parseStatsApiAddress(given, error));
        // The whole sentence is compared, with the text quoted as it was given, even when it is
        // empty.
        EXPECT_EQ(error, "the Stats API address \"" + std::string(given) + "\" " + reason);
    }
}

}  // namespace
