// The stream files streaming software reads: one file per cell of the score
// table in the output folder, each holding the cell as bare decimal text.
#pragma once

#include "score/score_table.h"

namespace brawlkeeper {

// Rewrites the file of cell (team, kind), then the team's points file, then
// rebuilds the overlay lines. A failure is reported and mended by the output
// folder; nothing leaves this function.
void writeStatFiles(StatKind kind, TeamIndex team);

}  // namespace brawlkeeper
