// The commands a brawl night is run with, bound to keys in the host:
//
//   bwk_add TEAM KIND [N]   a relative correction: blue|orange, demolitions|
//                           exterminations|goals|points (or demos, exterms),
//                           N a whole number, 1 if left out, negative to take away
//   bwk_undo                takes the last change of the board back
//   bwk_new_night           starts a new night: a night line in history.csv
//
// Registered after the console table's entries, which keep their order.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "score/score_table.h"
#include "settings/console_rows.h"

class Brawlkeeper;

namespace brawlkeeper {

struct AddRequest {
    TeamIndex team;
    StatKind kind;
    std::int32_t amount;
};

// The request a bwk_add line makes (its words, the name first), or nullopt
// when the line is not one.
std::optional<AddRequest> parseAdd(const std::vector<std::string>& words);

// Moves the cell by the request as a correction does: a counter stops at 0
// going down and its points follow the change actually made; points moved
// alone stop at 0 going down; everything stops at the top going up.
void addToBoard(const AddRequest& request);

// bwk_add, bwk_undo and bwk_new_night, registered after the console table's rows.
std::span<const ConsoleRow> nightCommandRows();

}  // namespace brawlkeeper
