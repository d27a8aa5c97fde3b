// The simulated host: console, game world, hooks and drawables, folders,
// settings pages and the plugin loader. It knows no canvas and no sim_
// command; hostsim adds those on top, and brawlkeeper drives it without them.
#pragma once

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console.h"
#include "game_events.h"
#include "game_world.h"
#include "plugin_call.h"
#include "posted_work.h"
#include "settings_pages.h"

namespace hostsim {

struct HostOptions {
    std::filesystem::path rootFolder;  // what GetBakkesModPath answers
    std::filesystem::path dataFolder;  // what GetDataFolder answers
    std::ostream* out = &std::cout;    // the console; null means std::cout
    std::ostream* err = &std::cerr;    // diagnostics; null means std::cerr
    // A sloppy host: a plugin's hooks and drawables stay in place at unload
    // (never called again: the host only reports reaching one).
    bool keepHooks = false;
    // The program the host runs in, naming it at the start of every diagnostic.
    std::string program = "hostsim";
};

// A text the host holds for a saved variable while no plugin has it, and
// replays into it after the next successful onLoad. The saved config's
// lines are the first ones kept.
struct KeptText {
    std::string name;
    std::optional<std::string> text;  // none: the line sets nothing
    std::string origin;               // "<file>:<line>" for a saved config line
    std::string problem;              // why the line cannot run, if it cannot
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
    // The game thread's queue of the plugins' Execute work.
    PostedWork& postedWork() { return postedWork_; }
    const HostOptions& options() const { return options_; }
    std::ostream& out() { return *options_.out; }
    std::ostream& err() { return *options_.err; }

    // Loads a plugin library, runs its onLoad, then replays the kept texts
    // into its saved variables. False, with the reason on the error stream,
    // when the library is refused or onLoad fails; a plugin whose onLoad
    // fails is unloaded again.
    bool loadPlugin(const std::filesystem::path& library);
    // Unloads every loaded plugin, the last loaded first; the texts of their
    // saved variables are kept.
    void unloadPlugins();

    // Texts to replay after the next load, in the order first kept.
    void keepTexts(std::vector<KeptText> texts);
    // Every saved variable of a plugin that loaded in this run, with the text
    // it held right after its first replay, in registration order.
    const std::vector<std::pair<std::string, std::string>>& savedAfterLoad() const {
        return savedAfterLoad_;
    }
    // What a saved variable holds now: its text while registered, else the kept one.
    std::optional<std::string> savedText(const std::string& name);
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
    void unload(LoadedPlugin& plugin, bool loaded);
    void replayKeptTexts(PluginContext& plugin);
    void keepSavedTexts(PluginContext& plugin, bool loaded);

    HostOptions options_;
    PluginCalls pluginCalls_;
    PostedWork postedWork_{pluginCalls_};
    Console console_;
    GameWorld world_;
    GameEvents events_;
    SettingsPages settingsPages_;
    std::vector<std::unique_ptr<LoadedPlugin>> plugins_;
    std::filesystem::path lastLibrary_;
    bool loadFailed_ = false;
    std::vector<KeptText> kept_;
    std::vector<std::pair<std::string, std::string>> savedAfterLoad_;
};

}  // namespace hostsim
