#include "score/match_hooks.h"

#include "overlay/overlay_renderer.h"
#include "overlay/overlay_style.h"
#include "overlay/overlay_text.h"
#include "plugin/brawlkeeper.h"
#include "plugin/console_says.h"
#include "score/board_changes.h"
#include "score/change_notice.h"

namespace brawlkeeper {

namespace {

const char* const kStatTicker = "Function TAGame.GFxHUD_TA.HandleStatTickerMessage";
const char* const kWaitingForPlayers = "Function GameEvent_Soccar_TA.WaitingForPlayers.BeginState";
const char* const kInitInputSystem = "Function Engine.PlayerInput.InitInputSystem";
const char* const kGameTimeUpdated = "Function TAGame.GameEvent_Soccar_TA.OnGameTimeUpdated";

bool enabled = false;

// A match start zeroes the board as bwk_reset does, remembered as a match start.
void startMatch(Brawlkeeper& plugin) {
    ChangeScope change({Change::Cause::MatchStart});
    plugin.resetStats();
}

void unhookAll(GameWrapper& game) {
    // The caller-passing hook goes with the plain unhook too.
    game.UnhookEventPost(kStatTicker);
    game.UnhookEventPost(kWaitingForPlayers);
    game.UnhookEventPost(kInitInputSystem);
    game.UnhookEventPost(kGameTimeUpdated);
    game.UnregisterDrawables();
}

void hookAll(Brawlkeeper* plugin, GameWrapper& game) {
    game.HookEventWithCallerPost<ServerWrapper>(
        kStatTicker, [plugin](ServerWrapper caller, void* params, std::string) {
            plugin->onStatEvent(caller, params);
        });
    game.HookEventPost(kWaitingForPlayers, [plugin](std::string) { startMatch(*plugin); });
    game.HookEventPost(kInitInputSystem, [plugin](std::string) { startMatch(*plugin); });
    game.HookEventPost(kGameTimeUpdated, [plugin](std::string) { plugin->onGameTimeUpdated(); });
    // Straight to the renderer, with the text and style it draws, whose
    // places never change: a frame makes no call it need not.
    game.RegisterDrawable([text = &overlayText(), style = &overlayStyle()](CanvasWrapper canvas) {
        drawOverlay(canvas, *text, *style);
    });
}

}  // namespace

void setEnabled(Brawlkeeper& plugin, CVarWrapper enable) {
    bool on = enable.getBoolValue();
    GameWrapper& game = *plugin.gameWrapper;
    unhookAll(game);
    if (on) hookAll(&plugin, game);
    enabled = on;
    noticeChange();
}

bool scoreboardEnabled() {
    return enabled;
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
