// The address of the game's Stats API as --stats-api gives it:
// tcp://HOST:PORT for the game's Port, ws://HOST:PORT for its WebPort.
// Nothing here widens what the user named: the default is the loopback
// address, and a host is whatever the user wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stats_api_link {

enum class StatsApiTransport { Tcp, WebSocket };

struct StatsApiAddress {
    StatsApiTransport transport = StatsApiTransport::Tcp;
    // A name, an IPv4 literal, or an IPv6 literal without its brackets.
    std::string host;
    std::uint16_t port = 0;

    // The address as the console shows it: tcp://127.0.0.1:49123, ws://[::1]:49124.
    std::string text() const;
    // HOST:PORT, with an IPv6 literal in brackets, as a WebSocket's Host header wants it.
    std::string hostAndPort() const;
    bool operator==(const StatsApiAddress&) const = default;
};

// The game's defaults: Port and WebPort on this computer.
inline constexpr std::string_view kDefaultAddress = "tcp://127.0.0.1:49123";
inline constexpr std::uint16_t kDefaultTcpPort = 49123;
inline constexpr std::uint16_t kDefaultWebSocketPort = 49124;

// The address text parsed, or nullopt with error set to a sentence that
// names the text and what is wrong with it.
std::optional<StatsApiAddress> parseStatsApiAddress(std::string_view text, std::string& error);

}  // namespace stats_api_link
