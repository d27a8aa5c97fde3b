// The one form the game writes every envelope in,
// {"Event":"NAME","Data":"TEXT"}: up to Data's text its bytes are known, so
// both the reader that finds an envelope's end and the parser that reads its
// fields take a quick path for it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace stats_api {

inline constexpr std::string_view kWireEventKey = R"({"Event":")";
inline constexpr std::string_view kWireDataKey = R"(","Data":")";

// Where NAME ends in TEXT when TEXT starts as the game's form does up to
// Data's text, with no quote or backslash in NAME; nullopt when it does not
// (or does not yet: the form may go on past TEXT's end).
inline std::optional<std::size_t> wireNameEnd(std::string_view text) {
    if (!text.starts_with(kWireEventKey)) return std::nullopt;
    std::size_t nameEnd = kWireEventKey.size();
    while (nameEnd < text.size() && text[nameEnd] != '"' && text[nameEnd] != '\\') ++nameEnd;
    if (text.substr(nameEnd, kWireDataKey.size()) != kWireDataKey) return std::nullopt;
    return nameEnd;
}

}  // namespace stats_api
