/*
 * Judges one console line, already split into words, and gives the reason to refuse it or nothing
 * when it may run. The first word picks a row from the plugin's tables. A command's other words go
 * to that row's own check, if it has one, while a variable's are joined into one value and tested
 * against the row's kind of text. Nothing is set or run here.
 */
#include "feed/feed_lines.h"

#include <charconv>
#include <cmath>
#include <span>
#include <string_view>

#include "feed/live_feed.h"
#include "settings/console_rows.h"
#include "settings/console_table.h"
#include "settings/night_commands.h"

namespace brawlkeeper {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// An optional sign and decimal digits, nothing else.
bool isWhole(std::string_view text) {
    // Only one sign comes off: "-12" leaves "12", while "+-1" leaves "-1" and fails at the '-'. A
    // sign alone leaves nothing and is refused.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (char c : text) {
        if (!isDigit(c)) return false;
    }
    return true;
}

// An optional sign, digits with an optional fraction, an optional exponent
// with digits: finite as a float.
bool isNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // The conversion below starts after the sign, because std::from_chars takes no leading '+'.
    // Whether the value is finite does not depend on the sign.
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    // Digits on either side of the point will do: "5." and ".5" pass, "." and "-" do not.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (i == text.size() || !isDigit(text[i])) return false;
        while (i < text.size() && isDigit(text[i])) ++i;
    }
    if (i != text.size()) return false;
    float value = 0.0f;
    auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value,
                                        std::chars_format::general);
    // The form alone is not enough: "1e39" is well written but beyond a float, so the conversion
    // reports an error and it is refused.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "#RRGGBB" or "#RRGGBBAA".
bool isColour(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text.front() != '#') return false;
    for (char c : text.substr(1)) {
        if (!isHex(c)) return false;
    }
    return true;
}

// Names match exactly, case included, and the first table that has the name wins. The pointer
// leads into the table itself, so a caller can tell rows apart by address.
const ConsoleRow* findRow(std::string_view name) {
    for (std::span<const ConsoleRow> rows :
         {consoleTableRows(), nightCommandRows(), feedPortRows()}) {
        for (const ConsoleRow& row : rows) {
            if (name == row.name) return &row;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> refuseFeedLine(const std::vector<std::string>& words) {
    if (words.empty()) return "an empty line";
    const std::string& name = words.front();
    const ConsoleRow* row = findRow(name);
    if (row == nullptr) return "not a variable or command of the scoreboard: " + name;
    // Its answer would have nowhere to go: the feed it came through moves.
    for (const ConsoleRow& port : feedPortRows()) {
        if (&port == row) return "set the port at the console";
    }
    if (row->onCommand != nullptr) {
        // A command without a check of its own takes any words.
        if (row->refuseWords == nullptr) return std::nullopt;
        if (const char* usage = row->refuseWords(words)) return std::string(usage);
        return std::nullopt;
    }
    if (words.size() == 1) return "no value for " + name + " (read the state for it)";
    // The console sets a variable to its words joined by single blanks.
    std::string text = words[1];
    // The words "1" and "2" become "1 2", which the blank makes neither a whole number nor a
    // number.
    for (std::size_t i = 2; i < words.size(); ++i) text += " " + words[i];
    switch (row->text) {
        case TextKind::Whole:
            if (!isWhole(text)) return name + " takes a whole number, not \"" + text + "\"";
            break;
        case TextKind::Number:
            if (!isNumber(text)) return name + " takes a number, not \"" + text + "\"";
            break;
        case TextKind::Colour:
            if (!isColour(text))
                return name + " takes a colour #RRGGBB or #RRGGBBAA, not \"" + text + "\"";
            break;
        case TextKind::Any:
            break;
    }
    return std::nullopt;
}

}  // namespace brawlkeeper
