// The plugin's console variables and bwk_reset, as one table in
// registration order: the first of the rows the load registers.
#pragma once

#include <span>

#include "settings/console_rows.h"

namespace brawlkeeper {

std::span<const ConsoleRow> consoleTableRows();

}  // namespace brawlkeeper
