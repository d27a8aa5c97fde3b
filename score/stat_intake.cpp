#include "score/stat_intake.h"

#include <cstring>

#include "plugin/brawlkeeper.h"
#include "plugin/console_says.h"
#include "score/board_changes.h"
#include "score/score_ops.h"

namespace brawlkeeper {

namespace {

// Drops the next counted message while spectating. Kept across resets and
// match starts: only a fresh load starts the alternation again.
bool spectatorSkipNext = false;

// True when the local player is on neither team and this message is the
// second of a pair; flips the alternation while spectating.
bool skippedWhileSpectating(GameWrapper& game) {
    PlayerControllerWrapper controller = game.GetPlayerController();
    if (!controller) return false;
    PriWrapper localPri = controller.GetPRI();
    if (!localPri || localPri.GetTeamNum2() < 2) return false;
    spectatorSkipNext = !spectatorSkipNext;
    return !spectatorSkipNext;
}

}  // namespace

void handleStatTicker(GameWrapper& game, CVarManagerWrapper& console, const void* params) {
    StatTickerBlock block;
    std::memcpy(&block, params, sizeof block);
    PriWrapper receiver(block.receiver);
    StatEventWrapper statEvent(block.statEvent);
    std::string eventName = statEvent.GetEventName();

    // A message about nobody cannot be credited to a team: reported and dropped.
    if (receiver.IsNull()) {
        say(console, "null receiver");
        return;
    }
    unsigned char team = receiver.GetTeamNum();
    std::optional<StatKind> kind = lookupEventKind(eventName);
    if (!kind) return;
    // Only teams 0 and 1 have a row; anything else is dropped untouched.
    if (team >= kTeamCount) return;
    if (skippedWhileSpectating(game)) return;
    auto row = static_cast<TeamIndex>(team);
    ChangeScope change({Change::Cause::StatMessage, row, *kind});
    recordStat(*kind, row);
}

}  // namespace brawlkeeper

void Brawlkeeper::onStatEvent(ServerWrapper caller, void* params) {
    (void)caller;
    brawlkeeper::handleStatTicker(*gameWrapper, *cvarManager, params);
}
