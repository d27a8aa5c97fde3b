// [x] integer, float, bool and colour readings of a variable's text
// [ ] the real host's locale-dependent or scientific colour forms
#include "cvar_values.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace hostsim {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips the blanks a person may type before a number.
std::size_t skipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

int readInt(std::string_view text) {
    std::size_t i = skipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Past the 32-bit range every further digit only saturates harder.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

float readFloat(std::string_view text) {
    std::size_t start = skipBlanks(text);
    std::size_t i = start;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissaStart = i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0.0f;
    // An exponent counts only when it has digits of its own.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && isDigit(text[e])) {
            while (e < text.size() && isDigit(text[e])) ++e;
            i = e;
        }
    }
    float value = 0.0f;
    auto [end, error] = std::from_chars(text.data() + mantissaStart, text.data() + i, value,
                                        std::chars_format::general);
    (void)end;
    if (error != std::errc() || !std::isfinite(value)) return 0.0f;
    return text[start] == '-' ? -value : value;
}

bool readBool(std::string_view text) {
    return readInt(text) != 0;
}

LinearColor readColor(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return {};
    float channels[4] = {0, 0, 0, 255};
    for (std::size_t c = 0; c * 2 + 1 < text.size(); ++c) {
        int high = hexDigit(text[1 + c * 2]);
        int low = hexDigit(text[2 + c * 2]);
        if (high < 0 || low < 0) return {};
        channels[c] = static_cast<float>(high * 16 + low);
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

std::string formatFloat(float value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return std::string(buffer, end);
}

}  // namespace hostsim
