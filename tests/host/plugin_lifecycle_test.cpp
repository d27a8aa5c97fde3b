// The plugin's entry points used directly, as a host of our own making:
// one object per getPlugin/deleteMe round, process-wide state that outlives it.
#include <gtest/gtest.h>

#include "bakkesmod_plugin.h"
#include "dynamic_library.h"
#include "host_fixture.h"
#include "plugin_context.h"

namespace {

using namespace bwktest;
using BakkesMod::Plugin::BakkesModPlugin;
using BakkesMod::Plugin::PluginInfo;

class EntryPoints : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        context.host = &host();
        library = hostsim::openLibrary(pluginPath());
        ASSERT_NE(library, nullptr) << hostsim::lastLibraryError();
        info = static_cast<const PluginInfo*>(hostsim::findSymbol(library, "exports"));
        ASSERT_NE(info, nullptr);
    }
    void TearDown() override {
        host().console().dropOwner(&context);
        host().events().dropOwner(&context);
        info->deleteFunc();
        hostsim::closeLibrary(library);
        HostFixture::TearDown();
    }
    // Fills in the host pointers and runs onLoad, as the host's loader does.
    void loadInto(const std::shared_ptr<BakkesModPlugin>& plugin) {
        plugin->cvarManager = std::make_shared<CVarManagerWrapper>(&context);
        plugin->gameWrapper = std::make_shared<GameWrapper>(&context);
        plugin->onLoad();
    }
    // What a host does before it lets go: no handler of the object may stay.
    void dropRegistrations() {
        host().console().dropOwner(&context);
        host().events().dropOwner(&context);
    }

    void* library = nullptr;
    const PluginInfo* info = nullptr;
    hostsim::PluginContext context{nullptr, "Brawlkeeper"};
};

TEST_F(EntryPoints, GetPluginCreatesOneObjectAndDeleteMeLetsGo) {
    info->deleteFunc();  // before any getPlugin: nothing to do
    std::shared_ptr<BakkesModPlugin>* instance = info->initializeFunc();
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->get(), nullptr);
    EXPECT_EQ(instance->use_count(), 1);
    EXPECT_EQ(info->initializeFunc(), instance);
    BakkesModPlugin* first = instance->get();
    EXPECT_EQ(info->initializeFunc()->get(), first);

    std::shared_ptr<BakkesModPlugin> hostCopy = *instance;
    std::weak_ptr<BakkesModPlugin> watch = hostCopy;
    info->deleteFunc();
    EXPECT_EQ(instance->get(), nullptr);
    info->deleteFunc();  // a second deleteMe does nothing
    EXPECT_FALSE(watch.expired()) << "the host's copy keeps the object alive";
    hostCopy.reset();
    EXPECT_TRUE(watch.expired());

    EXPECT_NE(info->initializeFunc()->get(), nullptr) << "a new object after deleteMe";
}

TEST_F(EntryPoints, DestroyingTheObjectReleasesGameAccessFirst) {
    std::vector<std::string> released;
    {
        std::shared_ptr<BakkesModPlugin> plugin = *info->initializeFunc();
        plugin->cvarManager = std::shared_ptr<CVarManagerWrapper>(new CVarManagerWrapper(&context),
                                                                  [&](CVarManagerWrapper* p) {
                                                                      released.push_back("console");
                                                                      delete p;
                                                                  });
        plugin->gameWrapper =
            std::shared_ptr<GameWrapper>(new GameWrapper(&context), [&](GameWrapper* p) {
                released.push_back("game");
                delete p;
            });
        info->deleteFunc();
    }
    EXPECT_EQ(released, (std::vector<std::string>{"game", "console"}));
}

TEST_F(EntryPoints, StateOutlivesTheObjectAndTheNextLoadKeepsTheLabels) {
    std::shared_ptr<BakkesModPlugin> plugin = *info->initializeFunc();
    loadInto(plugin);
    runAll({"bwk_enable 1", "bwk_set_render_points \"Pts: \"", "sim_stat Goal blue"});
    expectStream("bluePoints.txt", "5");
    dropRegistrations();
    plugin.reset();
    info->deleteFunc();

    plugin = *info->initializeFunc();
    loadInto(plugin);
    // onLoad zeroes the board but keeps the label the previous object was given.
    expectStream("bluePoints.txt", "0");
    run("bwk_enable 1");
    EXPECT_EQ(overlayLines()[3], "Pts: 0");
    // onUnload takes out the hooks and the drawable, as switching off does,
    // for a host that would keep them; every variable and the command stay.
    plugin->onUnload();
    run("bwk_reset");
    for (const char* function : {"Function TAGame.GFxHUD_TA.HandleStatTickerMessage",
                                 "Function GameEvent_Soccar_TA.WaitingForPlayers.BeginState",
                                 "Function Engine.PlayerInput.InitInputSystem",
                                 "Function TAGame.GameEvent_Soccar_TA.OnGameTimeUpdated"}) {
        EXPECT_EQ(host().events().hookCount(function), 0u) << function;
    }
    EXPECT_EQ(host().events().drawableCount(), 0u);
}

}  // namespace
