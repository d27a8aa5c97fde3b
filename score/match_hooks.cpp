#include "score/match_hooks.h"

#include "overlay/overlay_renderer.h"
#include "overlay/overlay_style.h"
#include "overlay/overlay_text.h"
#include "plugin/brawlkeeper.h"
#include "plugin/console_says.h"
#include "score/board_changes.h"
#include "score/change_notice.h"
#include "score/game_match.h"

namespace brawlkeeper {

namespace {

const char* const kStatTicker = "Function TAGame.GFxHUD_TA.HandleStatTickerMessage";
const char* const kWaitingForPlayers = "Function GameEvent_Soccar_TA.WaitingForPlayers.BeginState";
const char* const kInitInputSystem = "Function Engine.PlayerInput.InitInputSystem";
const char* const kGameTimeUpdated = "Function TAGame.GameEvent_Soccar_TA.OnGameTimeUpdated";
// Named as plugins of the modding host hook them; not confirmed against the game.
const char* const kReplayBegin = "Function GameEvent_Soccar_TA.ReplayPlayback.BeginState";
const char* const kReplayEnd = "Function GameEvent_Soccar_TA.ReplayPlayback.EndState";
const char* const kMatchDestroyed = "Function TAGame.GameEvent_Soccar_TA.Destroyed";

bool enabled = false;
bool feedWantsMatch = false;
bool matchHooked = false;

// A match start zeroes the board as bwk_reset does, remembered as a match start.
void startMatch(Brawlkeeper& plugin) {
    ChangeScope change({Change::Cause::MatchStart});
    if (matchHooked) readGameMatch(*plugin.gameWrapper, true);
    plugin.resetStats();
}

void hookMatch(GameWrapper& game) {
    game.HookEventPost(kReplayBegin, [](std::string) { setReplayShown(true); });
    game.HookEventPost(kReplayEnd, [](std::string) { setReplayShown(false); });
    game.HookEventPost(kMatchDestroyed, [](std::string) { gameMatchDestroyed(); });
    matchHooked = true;
    readGameMatch(game, true);
}

void unhookMatch(GameWrapper& game) {
    if (!matchHooked) return;
    game.UnhookEventPost(kReplayBegin);
    game.UnhookEventPost(kReplayEnd);
    game.UnhookEventPost(kMatchDestroyed);
    matchHooked = false;
    forgetGameMatch();
}

void unhookAll(GameWrapper& game) {
    unhookMatch(game);
    // The caller-passing hook goes with the plain unhook too.
    game.UnhookEventPost(kStatTicker);
    game.UnhookEventPost(kWaitingForPlayers);
    game.UnhookEventPost(kInitInputSystem);
    game.UnhookEventPost(kGameTimeUpdated);
    game.UnregisterDrawables();
}

void hookAll(Brawlkeeper* plugin, GameWrapper& game) {
    // A followed match is read first, in the same batch as the handler's own
    // change, so that the feed hears of both at once.
    game.HookEventWithCallerPost<ServerWrapper>(
        kStatTicker, [plugin](ServerWrapper caller, void* params, std::string) {
            if (!matchHooked) return plugin->onStatEvent(caller, params);
            NoticeBatch batch;
            readGameMatch(*plugin->gameWrapper, false);
            plugin->onStatEvent(caller, params);
        });
    game.HookEventPost(kWaitingForPlayers, [plugin](std::string) { startMatch(*plugin); });
    game.HookEventPost(kInitInputSystem, [plugin](std::string) { startMatch(*plugin); });
    game.HookEventPost(kGameTimeUpdated, [plugin](std::string) {
        if (!matchHooked) return plugin->onGameTimeUpdated();
        NoticeBatch batch;
        readGameMatch(*plugin->gameWrapper, true);
        plugin->onGameTimeUpdated();
    });
    // Straight to the renderer, with the text and style it draws, whose
    // places never change: a frame makes no call it need not.
    game.RegisterDrawable([text = &overlayText(), style = &overlayStyle()](CanvasWrapper canvas) {
        drawOverlay(canvas, *text, *style);
    });
}

}  // namespace

void setEnabled(Brawlkeeper& plugin, CVarWrapper enable) {
    NoticeBatch batch;
    bool on = enable.getBoolValue();
    GameWrapper& game = *plugin.gameWrapper;
    unhookAll(game);
    if (on) hookAll(&plugin, game);
    enabled = on;
    if (on && feedWantsMatch) hookMatch(game);
    noticeChange();
}

bool scoreboardEnabled() {
    return enabled;
}

void followMatchForFeed(Brawlkeeper* plugin, bool feedOn) {
    feedWantsMatch = feedOn;
    if (plugin == nullptr) return;
    GameWrapper& game = *plugin->gameWrapper;
    if (feedOn && enabled && !matchHooked) hookMatch(game);
    if (!feedOn) unhookMatch(game);
}

bool matchFollowed() {
    return matchHooked;
}

void removeHooks(Brawlkeeper& plugin) {
    unhookAll(*plugin.gameWrapper);
    enabled = false;
}

}  // namespace brawlkeeper

void Brawlkeeper::onGameTimeUpdated() {
    ServerWrapper match = gameWrapper->IsInOnlineGame() ? gameWrapper->GetOnlineGame()
                                                        : gameWrapper->GetGameEventAsServer();
    if (match.IsNull()) {
        brawlkeeper::say(*cvarManager, "unable to check time, not in game");
        return;
    }
    writeClockFile(match.GetSecondsRemaining());
}
