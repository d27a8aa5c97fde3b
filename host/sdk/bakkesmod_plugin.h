// The plugin base class and the record every plugin library exports.
//
//   BakkesMod::Plugin::PluginInfo       the 64-byte record behind the export "exports"
//   BakkesMod::Plugin::BakkesModPlugin  base of every plugin class
//   BAKKESMOD_API_BUILD                 the interface build this host speaks
//
// A plugin library exports, with C linkage: "exports" (a PluginInfo),
// "getPlugin" and "deleteMe".
//
// [x] the plugin base with its two host pointers, onLoad, onUnload, the export record
// [ ] plugin types beyond the flag value, the SDK's registration macro
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "cvar_manager_wrapper.h"
#include "game_wrapper.h"

namespace BakkesMod::Plugin {

inline constexpr std::int32_t BAKKESMOD_API_BUILD = 95;

class BakkesModPlugin;

// The record a host reads from a plugin library before it creates the plugin.
struct PluginInfo {
    std::int32_t apiBuildVersion;
    const char* fileName;
    const char* className;
    const char* pluginName;
    const char* pluginVersion;
    std::uint32_t pluginType;
    std::shared_ptr<BakkesModPlugin>* (*initializeFunc)();
    void (*deleteFunc)();
};

static_assert(sizeof(PluginInfo) == 64);
static_assert(offsetof(PluginInfo, apiBuildVersion) == 0);
static_assert(offsetof(PluginInfo, fileName) == 8);
static_assert(offsetof(PluginInfo, className) == 16);
static_assert(offsetof(PluginInfo, pluginName) == 24);
static_assert(offsetof(PluginInfo, pluginVersion) == 32);
static_assert(offsetof(PluginInfo, pluginType) == 40);
static_assert(offsetof(PluginInfo, initializeFunc) == 48);
static_assert(offsetof(PluginInfo, deleteFunc) == 56);

// Base of every plugin. The host fills both pointers before it calls onLoad.
// Plain value semantics: copies share both pointers, moves hand them over.
class BakkesModPlugin {
  public:
    std::shared_ptr<CVarManagerWrapper> cvarManager;
    std::shared_ptr<GameWrapper> gameWrapper;

    virtual void onLoad() {}
    virtual void onUnload() {}
};

}  // namespace BakkesMod::Plugin
