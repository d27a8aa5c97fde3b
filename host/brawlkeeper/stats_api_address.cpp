// Reading --stats-api's value. Strict, since a mistyped address would only
// ever show as a game that never answers.
#include "stats_api_address.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <cctype>

namespace stats_api_link {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

// True for an empty host as well, so the caller tests for that itself. An IPv4 literal passes as a
// name does.
bool isHostName(std::string_view host) {
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    });
}

}  // namespace

std::string StatsApiAddress::text() const {
    return (transport == StatsApiTransport::Tcp ? "tcp://" : "ws://") + hostAndPort();
}

std::string StatsApiAddress::hostAndPort() const {
    // Neither a name nor an IPv4 literal holds a colon, so one in the host means an IPv6 literal,
    // whose own colons would otherwise run into the port's.
    bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<StatsApiAddress> parseStatsApiAddress(std::string_view text, std::string& error) {
    auto fail = [&](std::string_view why) -> std::optional<StatsApiAddress> {
        error = "the Stats API address \"" + std::string(text) + "\" " + std::string(why);
        return std::nullopt;
    };
    StatsApiAddress address;
    std::string_view rest;
    if (startsWithNoCase(text, "tcp://")) {
        rest = text.substr(6);
    } else if (startsWithNoCase(text, "ws://")) {
        address.transport = StatsApiTransport::WebSocket;
        rest = text.substr(5);
    } else {
        return fail("is neither tcp://HOST:PORT nor ws://HOST:PORT");
    }
    // A slash at the end, as a browser writes an address, changes nothing.
    if (rest.ends_with('/')) rest.remove_suffix(1);

    std::string_view host;
    std::string_view afterHost;
    if (rest.starts_with('[')) {
        std::size_t close = rest.find(']');
        if (close == std::string_view::npos) return fail("has a [ with no ] after it");
        host = rest.substr(1, close - 1);
        // The colon stays in front of the port here and in the other branch: [::1]:49124 gives ::1
        // and :49124.
        afterHost = rest.substr(close + 1);
        boost::system::error_code invalid;
        boost::asio::ip::make_address_v6(std::string(host), invalid);
        if (host.empty() || invalid) return fail("has no IPv6 address between [ and ]");
    } else {
        std::size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        // With no colon, substr(npos) would throw, so the missing port is left empty and refused
        // further down.
        afterHost = colon == std::string_view::npos ? std::string_view() : rest.substr(colon);
        // The first and last colon differ only when there are two or more: in ::1:49123 they are
        // at 0 and 3. With none, both are npos.
        bool ipv6Unbracketed = colon != rest.rfind(':');
        if (ipv6Unbracketed || !isHostName(host)) {
            return fail(
                "has a host that is neither a name nor an address (an IPv6 address goes in [ ])");
        }
        if (host.empty()) return fail("has no host before the port");
    }
    if (!afterHost.starts_with(':')) return fail("has no port: add :PORT after the host");
    std::string_view digits = afterHost.substr(1);
    // Five digits at most keep stoul from overflowing, and digits alone keep out the sign or
    // leading space it would accept.
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return fail("has a port that is not a number from 1 to 65535");
    }
    unsigned long port = std::stoul(std::string(digits));
    // 0 and 65536 to 99999 get this far. Unchecked, the cast below would turn 65537 into port 1.
    if (port < 1 || port > 65535) return fail("has a port that is not a number from 1 to 65535");
    address.host = std::string(host);
    address.port = static_cast<std::uint16_t>(port);
    return address;
}

}  // namespace stats_api_link
