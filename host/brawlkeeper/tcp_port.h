// A TCP port as the program reads one from the user, a file or the game's
// config: decimal digits and nothing else, from 1 to 65535 (leading zeros
// allowed).
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace brawlkeeper_app {

inline std::optional<std::uint16_t> tcpPortOf(std::string_view text) {
    unsigned port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(port);
}

}  // namespace brawlkeeper_app
