// [x] loading a plugin library by path, its exports record, getPlugin, onLoad
// [x] unloading: onUnload, then every variable, hook, drawable, handler and
//     command of the plugin, the host's reference, deleteMe, and the library
// [x] the texts of saved variables kept across unload, replayed after onLoad
// [x] a plugin's queued game-thread work dropped at its unload
// [x] cl_settings_refreshplugins
// [ ] plugin folders, hot reload on file change
#include "host.h"

#include <algorithm>

#include "bakkesmod_plugin.h"
#include "dynamic_library.h"
#include "plugin_context.h"
#include "utf8_path.h"

namespace hostsim {

using BakkesMod::Plugin::BakkesModPlugin;
using BakkesMod::Plugin::PluginInfo;

struct Host::LoadedPlugin {
    LibraryHandle library = nullptr;
    const PluginInfo* info = nullptr;
    PluginContext context;
    std::shared_ptr<BakkesModPlugin> plugin;
};

namespace {

HostOptions withStreams(HostOptions options) {
    if (options.out == nullptr) options.out = &std::cout;
    if (options.err == nullptr) options.err = &std::cerr;
    return options;
}

}  // namespace

Host::Host(HostOptions options)
    : options_(withStreams(std::move(options))),
      console_(*options_.out, *options_.err, options_.program, pluginCalls_),
      events_(pluginCalls_) {
    console_.addHostCommand("cl_settings_refreshplugins",
                            [this](const std::vector<std::string>&) -> std::optional<std::string> {
                                settingsPages_.refresh(options_.rootFolder / "plugins" / "settings",
                                                       options_.program, err());
                                return std::nullopt;
                            });
}

Host::~Host() {
    unloadPlugins();
}

bool Host::loadPlugin(const std::filesystem::path& library) {
    lastLibrary_ = library;
    LibraryHandle handle = openLibrary(library);
    if (handle == nullptr) {
        std::string why = lastLibraryError();
        err() << options_.program << ": cannot load plugin " << utf8Text(library) << ": " << why
              << "\n";
        loadFailed_ = true;
        return false;
    }
    auto* info = static_cast<const PluginInfo*>(findSymbol(handle, "exports"));
    std::string refusal;
    if (info == nullptr) {
        refusal = "it has no \"exports\" record";
    } else if (info->apiBuildVersion != BakkesMod::Plugin::BAKKESMOD_API_BUILD) {
        refusal = "it was built for host interface build " + std::to_string(info->apiBuildVersion) +
                  ", this host speaks build " +
                  std::to_string(BakkesMod::Plugin::BAKKESMOD_API_BUILD);
    } else if (info->initializeFunc == nullptr || info->deleteFunc == nullptr) {
        refusal = "its \"exports\" record names no getPlugin or deleteMe";
    }
    if (!refusal.empty()) {
        err() << options_.program << ": refusing plugin " << utf8Text(library) << ": " << refusal
              << "\n";
        closeLibrary(handle);
        loadFailed_ = true;
        return false;
    }

    auto loaded = std::make_unique<LoadedPlugin>();
    loaded->library = handle;
    loaded->info = info;
    loaded->context.host = this;
    loaded->context.className = info->className ? info->className : "";
    loaded->plugin = *info->initializeFunc();
    loaded->plugin->cvarManager = std::make_shared<CVarManagerWrapper>(&loaded->context);
    loaded->plugin->gameWrapper = std::make_shared<GameWrapper>(&loaded->context);

    LoadedPlugin& plugin = *loaded;
    plugins_.push_back(std::move(loaded));
    std::string failure;
    try {
        PluginCall call(pluginCalls_);
        plugin.plugin->onLoad();
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "an exception that is not a std::exception";
    }
    if (failure.empty()) {
        replayKeptTexts(plugin.context);
        return true;
    }

    err() << options_.program << ": plugin " << plugin.context.className
          << " failed to load: " << failure << "\n";
    loadFailed_ = true;
    unload(plugin, false);
    plugins_.pop_back();
    return false;
}

void Host::unloadPlugins() {
    while (!plugins_.empty()) {
        unload(*plugins_.back(), true);
        plugins_.pop_back();
    }
}

void Host::unload(LoadedPlugin& plugin, bool loaded) {
    if (loaded) {
        PluginCall call(pluginCalls_);
        plugin.plugin->onUnload();
    }
    keepSavedTexts(plugin.context, loaded);
    // Nothing of the plugin may run, or even be destroyed, once its code is gone.
    postedWork_.dropOwner(&plugin.context);
    if (options_.keepHooks) {
        events_.retireOwner(&plugin.context);
    } else {
        events_.dropOwner(&plugin.context);
    }
    console_.dropOwner(&plugin.context);
    plugin.plugin.reset();
    plugin.info->deleteFunc();
    closeLibrary(plugin.library);
}

void Host::callGameFunction(const std::string& functionName, std::uintptr_t caller, void* params) {
    if (events_.callFunction(functionName, caller, params) != 0) {
        err() << options_.program << ": " << functionName
              << " still has a hook of an unloaded plugin; it was not called\n";
    }
}

void Host::keepTexts(std::vector<KeptText> texts) {
    kept_.insert(kept_.end(), std::make_move_iterator(texts.begin()),
                 std::make_move_iterator(texts.end()));
}

namespace {

bool isSavedVariableOf(const CVarRecord* variable, PluginContext& plugin) {
    return variable != nullptr && variable->save &&
           std::find(variable->owners.begin(), variable->owners.end(), &plugin) !=
               variable->owners.end();
}

}  // namespace

void Host::replayKeptTexts(PluginContext& plugin) {
    // Plugin code cannot load or unload plugins, so the list holds still while
    // the handlers run.
    std::erase_if(kept_, [&](const KeptText& kept) {
        if (!kept.problem.empty()) {
            err() << options_.program << ": " << kept.origin << ": " << kept.problem << '\n';
            return true;
        }
        CVarRecord* variable = console_.findVariable(kept.name);
        if (kept.text && isSavedVariableOf(variable, plugin)) {
            console_.setVariable(*variable, *kept.text);
            return false;
        }
        // Another loaded plugin's saved variable: its own load replayed it.
        if (kept.origin.empty() || (kept.text && variable != nullptr && variable->save)) {
            return false;
        }
        // Reported once: the line is not replayed again in this run.
        err() << options_.program << ": " << kept.origin << ": not a saved setting: " << kept.name
              << '\n';
        return true;
    });
    for (const CVarRecord* variable : console_.variables()) {
        if (!isSavedVariableOf(variable, plugin)) continue;
        bool known = std::any_of(savedAfterLoad_.begin(), savedAfterLoad_.end(),
                                 [&](const auto& entry) { return entry.first == variable->name; });
        if (!known) savedAfterLoad_.emplace_back(variable->name, variable->value);
    }
}

void Host::keepSavedTexts(PluginContext& plugin, bool loaded) {
    for (const CVarRecord* variable : console_.variables()) {
        if (!isSavedVariableOf(variable, plugin)) continue;
        const std::string& name = variable->name;
        auto same = [&](const KeptText& kept) { return kept.name == name; };
        auto last = std::find_if(kept_.rbegin(), kept_.rend(), same);
        if (last == kept_.rend()) {
            kept_.push_back({name, variable->value, "", ""});
            continue;
        }
        // A failed load never had the kept texts replayed: what its variables
        // hold are defaults, which must not overwrite the user's texts.
        if (!loaded) continue;
        // One text per name, where the last line for it stood: earlier ones
        // would only set older texts first.
        std::size_t at = static_cast<std::size_t>(kept_.rend() - last) - 1;
        kept_[at] = {name, variable->value, "", ""};
        for (std::size_t i = at; i-- > 0;) {
            if (same(kept_[i])) kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

std::optional<std::string> Host::savedText(const std::string& name) {
    if (const CVarRecord* variable = console_.findVariable(name)) return variable->value;
    auto last = std::find_if(kept_.rbegin(), kept_.rend(),
                             [&](const KeptText& kept) { return kept.name == name; });
    if (last == kept_.rend()) return std::nullopt;
    return last->text;
}

}  // namespace hostsim
