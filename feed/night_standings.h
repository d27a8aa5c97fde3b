// The night as the live feed shows it: the matches in history.csv since the
// night's start, and the standings they make. It is read from the record
// when the feed starts (within the last 12 hours, after the last `night`
// line, each `undo` line taking out the match whose board it brought back)
// and follows each line the record is given from then on, written or
// queued; with the feed off nothing is read. Reading never changes the file.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "plugin/host.h"
#include "score/score_table.h"

namespace brawlkeeper {

// What the state shows of a night, made once each time the night changes
// and shared, unchanged, by every state until the next change.
struct Night {
    // The night's last matches, at most this many, oldest first.
    static constexpr std::size_t kShownMatches = 200;
    struct Standing {
        std::int32_t won = 0;
        std::int32_t drawn = 0;
        std::int32_t lost = 0;
        // The night's sums of the four columns, in table order.
        std::array<std::int64_t, kKindCount> sums{};
    };
    struct Match {
        std::string time;
        std::string cause;
        ScoreTable board;
    };
    std::vector<Match> matches;
    std::array<Standing, kTeamCount> standings{};
    // The two as the state's JSON writes them, made with the night.
    std::string matchesJson;
    std::string standingsJson;
};

// The night now; an empty one while none is followed.
std::shared_ptr<const Night> currentNight();

// Reads the night from history.csv at the time now and follows the record
// from then on. A file that cannot be read, or lines that are not of the
// record, are said in one console line.
void followNight(CVarManagerWrapper& console);
// Stops following; the night is forgotten.
void stopNight();

}  // namespace brawlkeeper
