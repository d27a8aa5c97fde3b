// [x] loading a plugin library by path, its exports record, getPlugin, onLoad
// [x] unloading: onUnload, then every hook, drawable, handler and command of
//     the plugin, the host's reference, deleteMe, and the library itself
// [x] cl_settings_refreshplugins
// [ ] plugin folders, hot reload on file change, plugin settings persistence
#include "host.h"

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
      console_(*options_.out, *options_.err, pluginCalls_),
      events_(pluginCalls_) {
    console_.addHostCommand("cl_settings_refreshplugins",
                            [this](const std::vector<std::string>&) -> std::optional<std::string> {
                                settingsPages_.refresh(options_.rootFolder / "plugins" / "settings",
                                                       err());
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
        err() << "hostsim: cannot load plugin " << utf8Text(library) << ": " << why << "\n";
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
        err() << "hostsim: refusing plugin " << utf8Text(library) << ": " << refusal << "\n";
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
    if (failure.empty()) return true;

    err() << "hostsim: plugin " << plugin.context.className << " failed to load: " << failure
          << "\n";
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

void Host::unload(LoadedPlugin& plugin, bool callOnUnload) {
    if (callOnUnload) {
        PluginCall call(pluginCalls_);
        plugin.plugin->onUnload();
    }
    // Nothing of the plugin may run, or even be destroyed, once its code is gone.
    events_.dropOwner(&plugin.context);
    console_.dropOwner(&plugin.context);
    plugin.plugin.reset();
    plugin.info->deleteFunc();
    closeLibrary(plugin.library);
}

void Host::callGameFunction(const std::string& functionName, std::uintptr_t caller, void* params) {
    events_.callFunction(functionName, caller, params);
}

}  // namespace hostsim
