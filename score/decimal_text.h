// Signed decimal text as the stream files and the overlay show it: a minus
// sign for negative values, no leading zeros, nothing else.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace brawlkeeper {

// Appends the decimal text of value to out.
inline void appendDecimal(std::string& out, std::int32_t value) {
    char buffer[12];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

inline std::string decimalText(std::int32_t value) {
    std::string text;
    appendDecimal(text, value);
    return text;
}

}  // namespace brawlkeeper
