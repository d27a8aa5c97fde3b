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

namespace {

// The leading decimal number of a text, as the float getter sees it.
struct DecimalScan {
    bool hasDigits = false;
    std::size_t end = 0;  // one past the number
    float value = 0.0f;   // 0 when it is not finite as a float
    int overflow = 0;     // +1 or -1 when its magnitude is beyond the float range
};

DecimalScan scanDecimal(std::string_view text) {
    DecimalScan scan;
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
    if (digits == 0) return scan;
    // An exponent counts only when it has digits of its own.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && isDigit(text[e])) {
            while (e < text.size() && isDigit(text[e])) ++e;
            i = e;
        }
    }
    scan.hasDigits = true;
    scan.end = i;
    bool negative = text[start] == '-';
    float value = 0.0f;
    auto [end, error] = std::from_chars(text.data() + mantissaStart, text.data() + i, value,
                                        std::chars_format::general);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Out of range either way: too small reads as 0, too large as nothing finite.
        std::string digitsOnly(text.substr(mantissaStart, i - mantissaStart));
        if (std::isinf(std::strtof(digitsOnly.c_str(), nullptr))) scan.overflow = negative ? -1 : 1;
        return scan;
    }
    if (error != std::errc() || !std::isfinite(value)) return scan;
    scan.value = negative ? -value : value;
    return scan;
}

}  // namespace

float readFloat(std::string_view text) {
    return scanDecimal(text).value;
}

double readBoundedNumber(std::string_view text) {
    DecimalScan scan = scanDecimal(text);
    if (scan.overflow != 0) return scan.overflow * HUGE_VAL;
    return scan.value;
}

bool isCleanInt(std::string_view text) {
    std::size_t i = skipBlanks(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i])) return false;
    }
    return true;
}

bool isCleanFloat(std::string_view text) {
    DecimalScan scan = scanDecimal(text);
    return scan.hasDigits && scan.end == text.size() && scan.overflow == 0;
}

bool readBool(std::string_view text) {
    return readInt(text) != 0;
}

LinearColor readColor(std::string_view text) {
    if (!isCleanColor(text)) return {};
    float channels[4] = {0, 0, 0, 255};
    for (std::size_t c = 0; c * 2 + 1 < text.size(); ++c) {
        channels[c] =
            static_cast<float>(hexDigit(text[1 + c * 2]) * 16 + hexDigit(text[2 + c * 2]));
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

bool isCleanColor(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (hexDigit(text[i]) < 0) return false;
    }
    return true;
}

std::string formatColor(const LinearColor& colour) {
    return formatFloat(colour.R) + ' ' + formatFloat(colour.G) + ' ' + formatFloat(colour.B) + ' ' +
           formatFloat(colour.A);
}

std::string formatFloat(float value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return std::string(buffer, end);
}

}  // namespace hostsim
