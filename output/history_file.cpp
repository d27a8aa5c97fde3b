#include "output/history_file.h"

#include <cstdio>

#include "output/output_folder.h"
#include "output/system_calls.h"
#include "score/decimal_text.h"

namespace brawlkeeper {

namespace {

// Days from 1970-01-01 to the given civil date, in the proleptic Gregorian
// calendar.
long long daysFromCivil(long long year, unsigned month, unsigned day) {
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

}  // namespace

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
    appendRecordLine(std::move(line));
}

}  // namespace brawlkeeper
