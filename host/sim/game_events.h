// Post hooks on game functions and per-frame drawables, by owner.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "canvas_wrapper.h"
#include "owned_callbacks.h"

namespace hostsim {

class Canvas;

class GameEvents {
  public:
    explicit GameEvents(PluginCalls& pluginCalls) : pluginCalls_(pluginCalls) {}

    using Hooks = OwnedCallbacks<std::uintptr_t, void*, std::string>;

    void hook(PluginContext* owner, std::string functionName,
              std::function<void(std::uintptr_t, void*, std::string)> handler);
    void unhook(PluginContext* owner, std::string_view functionName);
    void addDrawable(PluginContext* owner, std::function<void(CanvasWrapper)> drawable);
    void removeDrawables(PluginContext* owner);
    void dropOwner(PluginContext* owner);
    // Leaves the hooks and drawables of an unloaded plugin in place, never to run.
    void retireOwner(PluginContext* owner);

    // Runs the post hooks of one game function, in the order they were
    // installed; returns how many retired hooks it passed over.
    std::size_t callFunction(const std::string& functionName, std::uintptr_t caller, void* params);
    // Runs every drawable once on the canvas; returns how many retired ones it passed over.
    std::size_t drawFrame(Canvas& canvas);

    std::size_t hookCount(std::string_view functionName) const;
    std::size_t drawableCount() const { return drawables_.size(); }

    // The last calls that installed or removed a hook or a drawable, oldest
    // first, as "hook NAME", "unhook NAME", "drawable" and "no drawables":
    // the order a plugin wires itself in, for a test to see.
    const std::vector<std::string>& wiring() const { return wiring_; }
    void forgetWiring() { wiring_.clear(); }

  private:
    // Only the last ones: a long run that switches often keeps no more.
    static constexpr std::size_t kWiringKept = 64;
    void noteWiring(std::string call);

    PluginCalls& pluginCalls_;
    std::map<std::string, Hooks, std::less<>> hooks_;
    OwnedCallbacks<CanvasWrapper> drawables_;
    std::vector<std::string> wiring_;
};

}  // namespace hostsim
