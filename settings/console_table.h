// The plugin's console variables and its one command, as one table in
// registration order, walked once at load.
#pragma once

class Brawlkeeper;

namespace brawlkeeper {

// Registers every row in order: a variable is registered, read into its cache
// when its row says so, then given its change handler.
void registerConsoleEntries(Brawlkeeper& plugin);

}  // namespace brawlkeeper
