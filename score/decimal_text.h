// Signed decimal text as the stream files and the overlay show it: a minus
// sign for negative values, no leading zeros, nothing else.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace brawlkeeper {

// Room for the longest 32-bit value, "-2147483648".
using DecimalBuffer = char[12];

// The decimal text of value, written into buffer.
inline std::string_view formatDecimal(DecimalBuffer& buffer, std::int32_t value) {
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string_view(buffer, static_cast<std::size_t>(end - buffer));
}

// Appends the decimal text of value to out.
inline void appendDecimal(std::string& out, std::int32_t value) {
    DecimalBuffer buffer;
    out.append(formatDecimal(buffer, value));
}

}  // namespace brawlkeeper
