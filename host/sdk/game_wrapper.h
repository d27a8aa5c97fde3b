// A plugin's way into the game.
//
//   GameWrapper  folders, post hooks on game functions, drawables, the current
//                match and the local player, work run on the game thread
//
// Every hook, drawable and piece of work registered through one GameWrapper
// belongs to the plugin the host gave it to.
//
// [x] folders, post hooks with and without caller, drawables, matches, local player
// [x] whether a local match is played and whether a replay is shown
// [x] the game thread: Execute from any thread, run in order, dropped at unload
// [ ] pre hooks, timeouts
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "canvas_wrapper.h"
#include "game_objects.h"

namespace hostsim {
struct PluginContext;
}

// The game as one plugin sees it.
class GameWrapper {
  public:
    explicit GameWrapper(hostsim::PluginContext* context) : context_(context) {}

    // The host's data folder; it exists.
    std::filesystem::path GetDataFolder();
    // The host's root folder; plugins/settings lies under it.
    std::filesystem::path GetBakkesModPath();

    // Runs the handler after every call of the named game function.
    void HookEventPost(std::string eventName, std::function<void(std::string eventName)> handler);

    // As HookEventPost, and the handler also gets the calling object and the
    // address of the call's parameter block.
    template <typename T>
    void HookEventWithCallerPost(
        std::string eventName,
        std::function<void(T caller, void* params, std::string eventName)> handler) {
        hookWithCaller(
            std::move(eventName),
            [handler = std::move(handler)](std::uintptr_t caller, void* params, std::string name) {
                handler(T(caller), params, std::move(name));
            });
    }

    // Removes this plugin's post hooks on the named function, of both kinds.
    void UnhookEventPost(std::string eventName);

    // Runs the handler once per drawn frame.
    void RegisterDrawable(std::function<void(CanvasWrapper)> handler);
    // Removes every drawable of this plugin.
    void UnregisterDrawables();

    // Runs the function on the game thread, the thread of every other call
    // into the plugin, in its own time (between two of the game's ticks);
    // any thread may call it, and it returns at once. Work still queued when
    // the plugin is unloaded is destroyed unrun, before the library closes.
    void Execute(std::function<void(GameWrapper*)> theLambda);

    // A local (offline) match is played.
    bool IsInGame();
    bool IsInOnlineGame();
    // A replay is shown (a goal's, or one from match history).
    bool IsInReplay();
    // The online match; null when not online.
    ServerWrapper GetOnlineGame();
    // The local (offline) match; null when there is none or the match is online.
    ServerWrapper GetGameEventAsServer();
    // The local player's controller; null when there is none.
    PlayerControllerWrapper GetPlayerController();

  private:
    void hookWithCaller(std::string eventName,
                        std::function<void(std::uintptr_t, void*, std::string)> handler);

    hostsim::PluginContext* context_;
};
