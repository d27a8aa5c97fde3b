/*
 * Turns a score board into one CSV line and reads such a line back. appendHistory stamps the
 * current local time with its UTC offset, adds the cause and the cells, shows the line to the
 * listener if one is set, then hands it to the output folder. readRecordLine accepts only that
 * layout and gives nothing at the first mismatch. Both directions count days with daysFromCivil,
 * so written and read times rest on the same arithmetic.
 */
#include "output/history_file.h"

#include <charconv>
#include <cstdio>

#include "output/output_folder.h"
#include "output/system_calls.h"
#include "score/decimal_text.h"

namespace brawlkeeper {

namespace {

// Days from 1970-01-01 to the given civil date, in the proleptic Gregorian
// calendar.
long long daysFromCivil(long long year, unsigned month, unsigned day) {
    // Years run from March here, so January and February belong to the year before and a leap day
    // falls at the year's end.
    year -= month <= 2;
    // Division truncates toward zero; taking 399 off a negative year first rounds down, which
    // keeps yearOfEra within 0 to 399.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // March counts as month 0, and 153 days make up each five-month run: 1 January is month 10, so
    // (1530 + 2) / 5 gives day 306.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01: that date has era
    // 4 and dayOfEra 135080, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

RecordListener recordListener = nullptr;

// Reads the two digits at text[at] into value.
bool twoDigits(std::string_view text, std::size_t at, int& value) {
    if (at + 2 > text.size()) return false;
    char high = text[at], low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9') return false;
    value = (high - '0') * 10 + (low - '0');
    return true;
}

// The moment a record's time names: 2026-12-16T21:50:04+01:00.
std::optional<std::time_t> recordTime(std::string_view text) {
    // The length test comes first, so every fixed index below is within the text.
    if (text.size() != 25 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || (text[19] != '+' && text[19] != '-') ||
        text[22] != ':') {
        return std::nullopt;
    }
    int century = 0, year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int offsetHours = 0, offsetMinutes = 0;
    if (!twoDigits(text, 0, century) || !twoDigits(text, 2, year) || !twoDigits(text, 5, month) ||
        !twoDigits(text, 8, day) || !twoDigits(text, 11, hour) || !twoDigits(text, 14, minute) ||
        !twoDigits(text, 17, second) || !twoDigits(text, 20, offsetHours) ||
        !twoDigits(text, 23, offsetMinutes)) {
        return std::nullopt;
    }
    // Second 60 is let through, as a leap second is written.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 ||
        offsetMinutes > 59) {
        return std::nullopt;
    }
    long long local = daysFromCivil(century * 100LL + year, static_cast<unsigned>(month),
                                    static_cast<unsigned>(day)) *
                          86400 +
                      hour * 3600LL + minute * 60LL + second;
    long long offset = (offsetHours * 60LL + offsetMinutes) * 60;
    // A plus offset means local time is ahead of UTC, so 21:50:04+01:00 becomes 20:50:04 UTC.
    return static_cast<std::time_t>(text[19] == '+' ? local - offset : local + offset);
}

bool knownCause(std::string_view cause) {
    for (std::string_view known : {"match start", "reset", "unload", "undo", "night"}) {
        if (cause == known) return true;
    }
    return false;
}

}  // namespace

bool isRecordHeader(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string_view header = historyHeader();
    // The header ends in a newline, which a line already split from its file lacks.
    return line == header.substr(0, header.size() - 1);
}

std::optional<RecordEntry> readRecordLine(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    RecordEntry entry;
    std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::optional<std::time_t> time = recordTime(line.substr(0, comma));
    if (!time) return std::nullopt;
    entry.timeText.assign(line.substr(0, comma));
    entry.time = *time;
    line.remove_prefix(comma + 1);
    comma = line.find(',');
    if (comma == std::string_view::npos || !knownCause(line.substr(0, comma))) return std::nullopt;
    entry.cause.assign(line.substr(0, comma));
    // The comma stays, so that every cell, the first included, is read as a comma and a number.
    line.remove_prefix(comma);
    for (std::int32_t& cell : entry.board.cells) {
        if (line.empty() || line[0] != ',') return std::nullopt;
        line.remove_prefix(1);
        const char* end = line.data() + line.size();
        // Takes a minus sign but no plus or leading space, and a number beyond 32 bits is an
        // error.
        auto [stop, error] = std::from_chars(line.data(), end, cell);
        if (error != std::errc() || stop == line.data()) return std::nullopt;
        line.remove_prefix(static_cast<std::size_t>(stop - line.data()));
    }
    // Text left after the last cell, such as an extra column, rejects the line.
    if (!line.empty()) return std::nullopt;
    return entry;
}

std::filesystem::path historyFilePath() {
    return recordFilePath();
}

void setRecordListener(RecordListener listener) {
    recordListener = listener;
}

const std::string& historyHeader() {
    static const std::string header = [] {
        std::string text = "time,cause";
        for (std::string_view team : kTeamWords) {
            for (std::string_view kind : kKindWords) {
                text.append(",").append(team).append("_").append(kind);
            }
        }
        return text + "\n";
    }();
    return header;
}

std::string unsavedRecordName(std::time_t time) {
    std::tm local = system_calls::localTime(time);
    char name[64];
    std::strftime(name, sizeof name, "history-unsaved-%Y%m%d-%H%M%S.csv", &local);
    return name;
}

std::string localTimeText(std::time_t time) {
    std::tm local = system_calls::localTime(time);
    // The offset is what the local clock reads minus the universal time:
    // worked out here, since strftime's %z gives +0100, or a zone's name on
    // some Windows runtimes.
    long long localSeconds =
        daysFromCivil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday)) *
            86400 +
        local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
    long long offsetMinutes = (localSeconds - static_cast<long long>(time)) / 60;
    char sign = offsetMinutes < 0 ? '-' : '+';
    // With the sign held apart, the division and remainder stay positive: -210 minutes prints as
    // -03:30.
    if (offsetMinutes < 0) offsetMinutes = -offsetMinutes;
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02lld:%02lld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, sign, offsetMinutes / 60, offsetMinutes % 60);
    return text;
}

void appendHistory(std::string_view cause, const ScoreTable& board) {
    std::string line = localTimeText(std::time(nullptr));
    line += ',';
    line += cause;
    for (std::int32_t cell : board.cells) {
        line += ',';
        appendDecimal(line, cell);
    }
    line += '\n';
    // The listener must run before the next call, which moves the line away.
    if (recordListener != nullptr) recordListener(line);
    appendRecordLine(std::move(line));
}

}  // namespace brawlkeeper
