// The simulated host: console, game world, hooks and drawables, folders,
// settings pages and the plugin loader. It knows no canvas and no sim_
// command; hostsim adds those on top.
#pragma once

#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "console.h"
#include "game_events.h"
#include "game_world.h"
#include "plugin_call.h"
#include "settings_pages.h"

namespace hostsim {

struct HostOptions {
    std::filesystem::path rootFolder;  // what GetBakkesModPath answers
    std::filesystem::path dataFolder;  // what GetDataFolder answers
    std::ostream* out = &std::cout;    // the console; null means std::cout
    std::ostream* err = &std::cerr;    // diagnostics; null means std::cerr
};

class Host {
  public:
    explicit Host(HostOptions options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Console& console() { return console_; }
    GameWorld& world() { return world_; }
    GameEvents& events() { return events_; }
    SettingsPages& settingsPages() { return settingsPages_; }
    const HostOptions& options() const { return options_; }
    std::ostream& out() { return *options_.out; }
    std::ostream& err() { return *options_.err; }

    // Loads a plugin library and runs its onLoad. False, with the reason on
    // the error stream, when the library is refused or onLoad fails; a plugin
    // whose onLoad fails is unloaded again (its variables stay).
    bool loadPlugin(const std::filesystem::path& library);
    // Unloads every loaded plugin, the last loaded first.
    void unloadPlugins();
    bool pluginLoaded() const { return !plugins_.empty(); }
    // The library loaded last; sim_load loads it again.
    const std::filesystem::path& lastLibrary() const { return lastLibrary_; }
    // True once any load failed.
    bool loadFailed() const { return loadFailed_; }
    // True while plugin code is running on the host's stack.
    bool inPluginCall() const { return pluginCalls_.running(); }

    // Runs the post hooks of a game function.
    void callGameFunction(const std::string& functionName, std::uintptr_t caller = 0,
                          void* params = nullptr);

  private:
    struct LoadedPlugin;
    void unload(LoadedPlugin& plugin, bool callOnUnload);

    HostOptions options_;
    PluginCalls pluginCalls_;
    Console console_;
    GameWorld world_;
    GameEvents events_;
    SettingsPages settingsPages_;
    std::vector<std::unique_ptr<LoadedPlugin>> plugins_;
    std::filesystem::path lastLibrary_;
    bool loadFailed_ = false;
};

}  // namespace hostsim
