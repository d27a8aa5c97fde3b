// What a host looks up in this library: the "exports" record, getPlugin and
// deleteMe. The plugin object is created on the first getPlugin and lives
// until both the library and the host have let go of it.
#include <cstdint>
#include <memory>

#include "plugin/brawlkeeper.h"
#include "plugin/export.h"

using BakkesMod::Plugin::BakkesModPlugin;
using BakkesMod::Plugin::PluginInfo;

namespace {

std::shared_ptr<BakkesModPlugin> pluginInstance;

// The record's two numbers are the host's: its interface build, and the type
// flags it knows this kind of plugin by.
constexpr std::int32_t kHostInterfaceBuild = BakkesMod::Plugin::BAKKESMOD_API_BUILD;
constexpr std::uint32_t kPluginTypeFlags = 0x20;

}  // namespace

extern "C" {

BWK_EXPORT std::shared_ptr<BakkesModPlugin>* getPlugin() {
    if (!pluginInstance) {
        // Owned as a Brawlkeeper: the base has no virtual destructor.
        pluginInstance = std::shared_ptr<BakkesModPlugin>(new Brawlkeeper());
    }
    return &pluginInstance;
}

BWK_EXPORT void deleteMe() {
    // Empty the instance before the object goes, so nothing can reach a dying plugin.
    std::shared_ptr<BakkesModPlugin> released = std::move(pluginInstance);
}

BWK_EXPORT extern const PluginInfo exports;
const PluginInfo exports = {
    .apiBuildVersion = kHostInterfaceBuild,
    .fileName = __FILE__,
    .className = "Brawlkeeper",
    .pluginName = "Brawlkeeper scoreboard",
    .pluginVersion = "3.0",
    .pluginType = kPluginTypeFlags,
    .initializeFunc = &getPlugin,
    .deleteFunc = &deleteMe,
};

}  // extern "C"
