// Every change to the score table comes through these operations, and each
// one that changes a cell ends by mirroring it to the stream files (which in
// turn rebuild the overlay lines). Every change of a cell stops at the
// 32-bit limits rather than wrapping round.
#pragma once

#include <cstdint>

#include "score/score_table.h"

namespace brawlkeeper {

// One counted event: +1 on the counter, + the kind's point value on points.
void recordStat(StatKind kind, TeamIndex team);
// A manual correction; points move by the change against the table times the point value.
void setStatCounter(TeamIndex team, StatKind kind, std::int32_t value);
// Overwrites a team's points; the counters stay.
void setTeamPoints(TeamIndex team, std::int32_t value);
// Applies to events and corrections from now on; nothing is recomputed.
void setPointValue(StatKind kind, std::int32_t value);
// Zeroes the table, rewrites every stat file, the clock at a whole match, the overlay lines.
void resetStats();
// Puts every cell back as board has it (bwk_undo); writes nothing.
void restoreBoard(const ScoreTable& board);

}  // namespace brawlkeeper
