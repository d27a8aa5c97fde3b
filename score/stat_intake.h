// The intake of the game's stat-ticker messages: which are counted events,
// whose team they go to, and the alternation that drops every second one
// while the local player is on neither team.
#pragma once

#include "plugin/host.h"

namespace brawlkeeper {

// The stat-ticker parameter block: three object addresses.
struct StatTickerBlock {
    std::uintptr_t receiver;
    std::uintptr_t otherPri;
    std::uintptr_t statEvent;
};
static_assert(sizeof(StatTickerBlock) == 24);

void handleStatTicker(GameWrapper& game, CVarManagerWrapper& console, const void* params);

}  // namespace brawlkeeper
