// The host's loader: the record it reads, what it refuses, and unloading
// that leaves nothing of the plugin behind but the texts of its saved variables.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "bakkesmod_plugin.h"
#include "host_fixture.h"

namespace {

using namespace bwktest;

const char* const kStatTicker = "Function TAGame.GFxHUD_TA.HandleStatTickerMessage";

TEST(ExportsRecord, ReadsAsAHostReadsIt) {
    void* library = dlopen(pluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto* bytes = static_cast<const unsigned char*>(dlsym(library, "exports"));
    ASSERT_NE(bytes, nullptr);

    auto word32 = [&](int offset) {
        std::uint32_t value;
        std::memcpy(&value, bytes + offset, 4);
        return value;
    };
    auto pointer = [&](int offset) {
        const void* value;
        std::memcpy(&value, bytes + offset, 8);
        return value;
    };
    EXPECT_EQ(word32(0), 95u);
    EXPECT_EQ(word32(4), 0u);
    EXPECT_STREQ(static_cast<const char*>(pointer(16)), "Brawlkeeper");
    EXPECT_STREQ(static_cast<const char*>(pointer(24)), "Brawlkeeper scoreboard");
    EXPECT_STREQ(static_cast<const char*>(pointer(32)), "3.0");
    EXPECT_EQ(word32(40), 0x20u);
    EXPECT_EQ(word32(44), 0u);
    EXPECT_EQ(pointer(48), dlsym(library, "getPlugin"));
    EXPECT_EQ(pointer(56), dlsym(library, "deleteMe"));

    // Every pointer of the record points into the library itself.
    Dl_info recordInfo{}, info{};
    ASSERT_NE(dladdr(bytes, &recordInfo), 0);
    for (int offset : {8, 16, 24, 32, 48, 56}) {
        ASSERT_NE(dladdr(pointer(offset), &info), 0) << offset;
        EXPECT_EQ(info.dli_fbase, recordInfo.dli_fbase) << offset;
    }
    EXPECT_STRNE(static_cast<const char*>(pointer(8)), "");
    dlclose(library);
}

TEST(ExportsRecord, TheLibraryDefinesNoOtherDynamicSymbol) {
    std::string command = "nm -D --defined-only --format=posix '" + pluginPath().string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> names;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        names.push_back(text.substr(0, text.find(' ')));
    }
    ASSERT_EQ(pclose(pipe), 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"deleteMe", "exports", "getPlugin"}));
}

class Loader : public HostFixture {};

TEST_F(Loader, RefusesALibraryWithoutExportsOrForAnotherBuild) {
    EXPECT_FALSE(host().loadPlugin(FAKE_PLUGIN_NO_EXPORTS));
    EXPECT_NE(takeErrors().find("it has no \"exports\" record"), std::string::npos);
    EXPECT_FALSE(host().loadPlugin(FAKE_PLUGIN_OLD_BUILD));
    EXPECT_NE(
        takeErrors().find("it was built for host interface build 94, this host speaks build 95"),
        std::string::npos);
    EXPECT_FALSE(host().loadPlugin(temp_.path() / "missing.so"));
    EXPECT_NE(takeErrors().find("cannot load plugin"), std::string::npos);
    EXPECT_FALSE(host().pluginLoaded());
    EXPECT_TRUE(host().loadFailed());
}

TEST_F(Loader, UnloadDropsEverythingThePluginRegistered) {
    ASSERT_TRUE(load());
    runAll({"bwk_enable 1", "bwk_goal_value 7"});
    EXPECT_EQ(host().events().hookCount(kStatTicker), 1u);
    EXPECT_EQ(host().events().drawableCount(), 1u);

    host().unloadPlugins();
    EXPECT_EQ(host().events().hookCount(kStatTicker), 0u);
    EXPECT_EQ(host().events().drawableCount(), 0u);
    EXPECT_EQ(tryRun("bwk_reset"), "unknown command or variable: bwk_reset");
    EXPECT_EQ(tryRun("bwk_goal_value 3"), "unknown command or variable: bwk_goal_value");
    EXPECT_TRUE(host().console().variables().empty());
    EXPECT_TRUE(host().console().registrations().empty());
    // The host holds the saved texts, not the variables.
    EXPECT_EQ(host().savedText("bwk_goal_value"), "7");
    EXPECT_EQ(host().savedText("bwk_blue_set_goals"), std::nullopt) << "not a saved variable";
    // The library is closed for real, not kept resident.
    EXPECT_EQ(dlopen(pluginPath().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(Loader, NoPluginCodeRunsAfterUnload) {
    ASSERT_TRUE(load());
    runAll({"bwk_enable 1", "sim_stat Goal blue"});
    host().unloadPlugins();
    takeOutput();
    // Under AddressSanitizer any call into the closed library or its freed state is fatal.
    runAll({"sim_stat Goal blue", "sim_match_start", "sim_clock 10", "sim_frame"});
    for (const char* line : {"bwk_enable 0", "bwk_blue_set_goals 4", "bwk_set_render_points x"}) {
        EXPECT_TRUE(tryRun(line).has_value()) << line;
    }
    EXPECT_EQ(takeOutput(), "");
    expectStream("blueGoals.txt", "1");
}

TEST_F(Loader, AFailedOnLoadIsReportedAndTheHostGoesOn) {
    writeFile(data() / "Brawlkeeper", "a file where the folder belongs");
    EXPECT_FALSE(load());
    std::string errors = takeErrors();
    EXPECT_NE(errors.find("plugin Brawlkeeper failed to load: "), std::string::npos) << errors;
    EXPECT_FALSE(host().pluginLoaded());
    // Everything it registered is gone again; the host still runs lines.
    EXPECT_EQ(host().console().findVariable("bwk_set_render_orange_team"), nullptr);
    run("sim_match local");
    fs::remove(data() / "Brawlkeeper");
    EXPECT_TRUE(load());
}

TEST_F(Loader, ReloadingGivesTheLibraryFreshState) {
    ASSERT_TRUE(load());
    runAll({"bwk_enable 1", "bwk_set_render_points \"Pts: \"", "sim_player spectator",
            "sim_stat Goal blue"});
    EXPECT_EQ(overlayLines()[3], "Pts: 5");
    runAll({"sim_unload", "sim_load"});
    // The library starts again; the host's replay gives it the kept texts.
    EXPECT_EQ(host().console().findVariable("bwk_set_render_points")->value, "Pts: ");
    EXPECT_EQ(overlayLines()[3], "Pts: 0");
    // A fresh spectator toggle: the first message while spectating counts.
    run("sim_stat Goal blue");
    expectStream("blueGoals.txt", "1");
}

TEST_F(Loader, TwoPluginsInOneProcessKeepTheirOwnState) {
    fs::path copy = temp_.path() / "libBrawlkeeperCopy.so";
    fs::copy_file(pluginPath(), copy);
    ASSERT_TRUE(load());
    run("bwk_set_render_blue_team First");
    ASSERT_TRUE(host().loadPlugin(copy));
    // The second copy registered the label with its own, untouched default.
    run("bwk_enable 1");
    std::vector<std::string> lines = overlayLines();
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0], "First");
    EXPECT_EQ(lines[8], "Blue Team");
}

}  // namespace
