// Libraries that a host must refuse: one states another interface build,
// the other exports no record at all.
#include <memory>

#include "bakkesmod_plugin.h"

using BakkesMod::Plugin::BakkesModPlugin;

namespace {
class FakePlugin final : public BakkesModPlugin {};
std::shared_ptr<BakkesModPlugin> instance;
}  // namespace

#ifdef _WIN32
#define FAKE_EXPORT __declspec(dllexport)
#else
#define FAKE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

FAKE_EXPORT std::shared_ptr<BakkesModPlugin>* getPlugin() {
    if (!instance) instance = std::shared_ptr<BakkesModPlugin>(new FakePlugin());
    return &instance;
}

FAKE_EXPORT void deleteMe() {
    instance.reset();
}

#ifdef FAKE_PLUGIN_BUILD
FAKE_EXPORT extern const BakkesMod::Plugin::PluginInfo exports;
const BakkesMod::Plugin::PluginInfo exports = {
    FAKE_PLUGIN_BUILD, __FILE__, "FakePlugin", "Fake", "1.0", 0x20, &getPlugin, &deleteMe};
#endif
}
