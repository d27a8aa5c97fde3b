// A sloppy host (--keep-hooks) leaves an unloaded plugin's hooks and
// drawables in place. Nothing of a closed library may run all the same.
#include <gtest/gtest.h>

#include "host_fixture.h"
#include "test_platform.h"

namespace {

using namespace bwktest;

const char* const kTick = "Function TAGame.Fake.Tick";

class KeepHooks : public HostFixture {
  protected:
    void startHost(bool keepHooks) { rooted_->restart(keepHooks); }
};

TEST_F(KeepHooks, ALeftHookStaysInPlaceButItsClosedLibraryIsNeverCalled) {
    const std::string left = std::string("hostsim: ") + kTick +
                             " still has a hook of an unloaded plugin; it was not called\n"
                             "hostsim: sim_frame: a drawable of an unloaded plugin is still in "
                             "place; it was not called\n";
    struct Case {
        bool keepHooks;
        std::string errors;
    } cases[] = {{true, left}, {false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepHooks);
        startHost(c.keepHooks);
        ASSERT_TRUE(host().loadPlugin(FAKE_PLUGIN_SLOPPY)) << takeErrors();
        EXPECT_EQ(host().events().hookCount(kTick), 1u);
        EXPECT_EQ(host().events().drawableCount(), 1u);
        runAll({std::string("sim_call ") + kTick, "sim_frame"});
        EXPECT_EQ(takeErrors(), "");

        host().unloadPlugins();
        // Closed for real: calling into it now would be fatal.
        EXPECT_FALSE(libraryResident(FAKE_PLUGIN_SLOPPY));
        EXPECT_EQ(host().events().hookCount(kTick), 0u);
        EXPECT_EQ(host().events().drawableCount(), 0u);
        runAll({std::string("sim_call ") + kTick, "sim_frame"});
        EXPECT_EQ(takeErrors(), c.errors);
    }
}

TEST_F(KeepHooks, APluginsWorkRunsOnTheGameThreadOrIsDroppedAtItsUnload) {
    for (bool runFirst : {true, false}) {
        SCOPED_TRACE(runFirst);
        startHost(true);
        ASSERT_TRUE(host().loadPlugin(FAKE_PLUGIN_SLOPPY)) << takeErrors();
        takeOutput();
        if (runFirst) {
            EXPECT_EQ(host().postedWork().run(), 1u);
            EXPECT_EQ(takeOutput(), "[FakePlugin] ran on the game thread\n");
        }
        // What is left is destroyed before the library closes, not after.
        host().unloadPlugins();
        EXPECT_FALSE(libraryResident(FAKE_PLUGIN_SLOPPY));
        EXPECT_EQ(host().postedWork().run(), 0u);
        EXPECT_EQ(takeOutput(), "");
    }
}

// The plugin removes its own hooks and drawable at unload, so even a host
// that keeps them reaches no plugin code afterwards.
TEST(KeepHooksInHostsim, NoGameFunctionOrFrameReachesTheUnloadedPlugin) {
    TempDir temp;
    ProcessResult result = runHostsim(
        {"--no-config", "--keep-hooks"}, temp.path(),
        "bwk_enable 1\nsim_match local\nsim_stat Goal blue\nsim_unload\n"
        "sim_stat Goal blue\nsim_stat Demolish orange\nsim_clock 10\nsim_match_start\nsim_frame\n"
        "sim_call Function TAGame.GFxHUD_TA.HandleStatTickerMessage\n"
        "sim_load\nsim_stat Goal orange\nsim_frame\nsim_unload\nsim_stat Goal orange\nsim_frame\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const fs::path files = temp.path() / "hostsim-root" / "data" / "Brawlkeeper";
    EXPECT_EQ(readFile(files / "blueGoals.txt"), "0")
        << "zeroed by the second load, then untouched";
    EXPECT_EQ(readFile(files / "orangeGoals.txt"), "1");
    EXPECT_EQ(readFile(files / "time.txt"), "5:00");
}

}  // namespace
