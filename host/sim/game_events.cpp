// [x] post hooks by function name, several per name, in install order
// [x] drawables, run once per simulated frame
// [x] the last installs and removals, in order, for tests
// [x] a sloppy host's leftovers: an unloaded plugin's entries kept, never run
// [ ] pre hooks, hooks with caller on the pre side, timeouts, thread hops
#include "game_events.h"

#include "canvas.h"

namespace hostsim {

void GameEvents::noteWiring(std::string call) {
    if (wiring_.size() == kWiringKept) wiring_.erase(wiring_.begin());
    wiring_.push_back(std::move(call));
}

void GameEvents::hook(PluginContext* owner, std::string functionName,
                      std::function<void(std::uintptr_t, void*, std::string)> handler) {
    noteWiring("hook " + functionName);
    hooks_[std::move(functionName)].add(owner, std::move(handler));
}

void GameEvents::unhook(PluginContext* owner, std::string_view functionName) {
    noteWiring("unhook " + std::string(functionName));
    if (auto found = hooks_.find(functionName); found != hooks_.end()) {
        found->second.removeOwner(owner);
    }
}

void GameEvents::addDrawable(PluginContext* owner, std::function<void(CanvasWrapper)> drawable) {
    noteWiring("drawable");
    drawables_.add(owner, std::move(drawable));
}

void GameEvents::removeDrawables(PluginContext* owner) {
    noteWiring("no drawables");
    drawables_.removeOwner(owner);
}

void GameEvents::dropOwner(PluginContext* owner) {
    for (auto& [name, hooks] : hooks_) hooks.removeOwner(owner);
    drawables_.removeOwner(owner);
}

void GameEvents::retireOwner(PluginContext* owner) {
    for (auto& [name, hooks] : hooks_) hooks.retireOwner(owner);
    drawables_.retireOwner(owner);
}

std::size_t GameEvents::callFunction(const std::string& functionName, std::uintptr_t caller,
                                     void* params) {
    if (auto found = hooks_.find(functionName); found != hooks_.end()) {
        return found->second.runAll(pluginCalls_, caller, params, functionName);
    }
    return 0;
}

std::size_t GameEvents::drawFrame(Canvas& canvas) {
    return drawables_.runAll(pluginCalls_, CanvasWrapper(&canvas));
}

std::size_t GameEvents::hookCount(std::string_view functionName) const {
    auto found = hooks_.find(functionName);
    return found == hooks_.end() ? 0 : found->second.size();
}

}  // namespace hostsim
