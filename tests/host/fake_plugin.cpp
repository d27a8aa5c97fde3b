// Libraries that a host must refuse: one states another interface build,
// the other exports no record at all. With FAKE_PLUGIN_SLOPPY, a plugin that
// a host loads, and that leaves its hook and drawable behind at unload, and
// hands the game thread a piece of work at load.
#include <memory>
#include <thread>

#include "bakkesmod_plugin.h"

using BakkesMod::Plugin::BakkesModPlugin;

namespace {
#ifdef FAKE_PLUGIN_SLOPPY
class FakePlugin final : public BakkesModPlugin {
  public:
    void onLoad() override {
        // State the callbacks own: destroying them runs this library's code.
        auto calls = std::make_shared<int>(0);
        gameWrapper->HookEventPost(FAKE_PLUGIN_SLOPPY, [calls](std::string) { ++*calls; });
        gameWrapper->RegisterDrawable([calls](CanvasWrapper) { ++*calls; });
        // From another thread, as a plugin's own thread would.
        std::thread([this, calls] {
            gameWrapper->Execute(
                [this, calls](GameWrapper*) { cvarManager->log("ran on the game thread"); });
        }).join();
    }
};
#else
class FakePlugin final : public BakkesModPlugin {};
#endif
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
