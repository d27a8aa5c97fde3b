// The host's loader: the record it reads, what it refuses, and unloading
// that leaves nothing of the plugin behind but the texts of its saved variables.
#include <gtest/gtest.h>

#include <cstring>

#include "bakkesmod_plugin.h"
#include "dynamic_library.h"
#include "host_fixture.h"
#include "host_lists.h"
#include "test_platform.h"
#include "utf8_path.h"

namespace {

using namespace bwktest;
using hostsim::findSymbol;
using hostsim::kStatTicker;

TEST(ExportsRecord, ReadsAsAHostReadsIt) {
    hostsim::LibraryHandle library = hostsim::openLibrary(pluginPath());
    ASSERT_NE(library, nullptr) << hostsim::lastLibraryError();
    const auto* bytes = static_cast<const unsigned char*>(findSymbol(library, "exports"));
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
    EXPECT_EQ(pointer(48), findSymbol(library, "getPlugin"));
    EXPECT_EQ(pointer(56), findSymbol(library, "deleteMe"));

    // Every pointer of the record points into the library itself.
    const void* base = libraryBaseOf(bytes);
    ASSERT_NE(base, nullptr);
    for (int offset : {8, 16, 24, 32, 48, 56}) {
        EXPECT_EQ(libraryBaseOf(pointer(offset)), base) << offset;
    }
    EXPECT_STRNE(static_cast<const char*>(pointer(8)), "");
    hostsim::closeLibrary(library);
}

class Loader : public HostFixture {};

TEST_F(Loader, RefusesALibraryWithoutExportsOrForAnotherBuild) {
    fs::path notALibrary = temp_.path() / "notes.txt";
    writeFile(notALibrary, "plain text, not a library");
    fs::path missing = temp_.path() / "missing.so";
    // The same words on every platform. A file the loader cannot open is
    // followed by the loader's own words, which differ: dlerror() on Linux,
    // the system's message for the error code on Windows.
    struct Case {
        fs::path library;
        std::string message;
        bool loaderWords;
    } cases[] = {
        {FAKE_PLUGIN_NO_EXPORTS,
         "refusing plugin " + hostsim::utf8Text(FAKE_PLUGIN_NO_EXPORTS) +
             ": it has no \"exports\" record\n",
         false},
        {FAKE_PLUGIN_OLD_BUILD,
         "refusing plugin " + hostsim::utf8Text(FAKE_PLUGIN_OLD_BUILD) +
             ": it was built for host interface build 94, this host speaks build 95\n",
         false},
        {notALibrary, "cannot load plugin " + hostsim::utf8Text(notALibrary) + ": ", true},
        {missing, "cannot load plugin " + hostsim::utf8Text(missing) + ": ", true},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(host().loadPlugin(c.library)) << c.library;
        std::string errors = takeErrors();
        if (!c.loaderWords) {
            EXPECT_EQ(errors, "hostsim: " + c.message);
            continue;
        }
        EXPECT_EQ(errors.rfind("hostsim: " + c.message, 0), 0u) << errors;
        // One line, with the loader's words after the fixed ones.
        EXPECT_GT(errors.size(), 9 + c.message.size() + 1) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    }
    EXPECT_FALSE(host().pluginLoaded());
    EXPECT_TRUE(host().loadFailed());
}

TEST_F(Loader, UnloadDropsEverythingThePluginRegistered) {
    ASSERT_TRUE(load());
    ASSERT_TRUE(libraryResident(pluginPath()));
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
    EXPECT_FALSE(libraryResident(pluginPath()));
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
    fs::path copy =
        temp_.path() / (pluginPath().stem().string() + "Copy" + pluginPath().extension().string());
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
