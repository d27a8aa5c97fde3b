// Reading UTF-8 one sequence at a time, for the feed's two needs: a line
// over HTTP must be valid UTF-8 to run, and the state's texts are made valid
// before they reach the JSON serializer, which copies bytes as they are.
#pragma once

#include <cstddef>
#include <string_view>

namespace brawlkeeper {

struct Utf8Step {
    // Where the step ends: past the whole sequence when it is valid, else
    // past the longest part of one that could still have been completed (at
    // least one byte), so that the byte that broke it starts afresh.
    std::size_t end = 0;
    bool valid = false;
};

// The sequence that starts at text[at], at < text.size(). The ranges of the
// second byte rule out overlong forms, surrogates and code points beyond
// U+10FFFF.
constexpr Utf8Step utf8Step(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {at + 1, true};
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return {at + 1, false};
    }
    std::size_t end = at + 1;
    while (end < at + length && end < text.size()) {
        const auto next = static_cast<unsigned char>(text[end]);
        if (next < low || next > high) break;
        low = 0x80;
        high = 0xbf;
        ++end;
    }
    return {end, end == at + length};
}

}  // namespace brawlkeeper
