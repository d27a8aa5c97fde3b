// The simulated world as the SDK shows it to a plugin.
#include <gtest/gtest.h>

#include <cstring>

#include "game_wrapper.h"
#include "host_fixture.h"
#include "plugin_context.h"

namespace {

using namespace bwktest;

// Drives a simulated host with sim_ console lines and checks what a plugin would then read through
// GameWrapper: the kind of match, the local player's team, hook calls and drawn frames. run()
// changes the world inside the host, and game looks at that world through context. SetUp joins the
// two before a test body begins.
class GameWorldView : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        // game was built with the address of context before this runs, so the host is set on that
        // same object.
        context.host = &host();
    }
    hostsim::PluginContext context{nullptr, "Probe"};
    GameWrapper game{&context};
};

TEST_F(GameWorldView, MatchesAnswerAsTheGameDoes) {
    struct Case {
        const char* line;
        bool online, onlineMatch, localMatch;
    } cases[] = {
        {"sim_match none", false, false, false},
        {"sim_match local", false, false, true},
        {"sim_match online", true, true, false},
    };
    for (const auto& c : cases) {
        run(c.line);
        EXPECT_EQ(game.IsInOnlineGame(), c.online) << c.line;
        EXPECT_EQ(!game.GetOnlineGame().IsNull(), c.onlineMatch) << c.line;
        EXPECT_EQ(!game.GetGameEventAsServer().IsNull(), c.localMatch) << c.line;
    }
    // The loop ends on an online match, where the server wrapper is null, so a local match has to
    // start again before its clock can be read.
    run("sim_match local");
    run("sim_clock 754");
    EXPECT_EQ(game.GetGameEventAsServer().GetSecondsRemaining(), 754);
}

// Team 0 alone proves nothing: blue gives it, and so does the null PriWrapper that a missing
// controller returns. The bool tells the two apart, which is why each row states both.
TEST_F(GameWorldView, TheLocalPlayerHasATeamOrNoController) {
    struct Case {
        const char* line;
        bool controller;
        int team;
    } cases[] = {
        {"sim_player blue", true, 0},        {"sim_player orange", true, 1},
        {"sim_player spectator", true, 255}, {"sim_player 7", true, 7},
        {"sim_player none", false, 0},
    };
    for (const auto& c : cases) {
        run(c.line);
        PlayerControllerWrapper controller = game.GetPlayerController();
        EXPECT_EQ(static_cast<bool>(controller), c.controller) << c.line;
        PriWrapper pri = controller.GetPRI();
        EXPECT_EQ(static_cast<bool>(pri), c.controller) << c.line;
        EXPECT_EQ(pri.GetTeamNum(), c.team) << c.line;
        // GetTeamNum2 is reached through the base class and must agree with GetTeamNum, for the
        // null wrapper too.
        EXPECT_EQ(static_cast<const ActorWrapper&>(pri).GetTeamNum2(), c.team) << c.line;
    }
}

TEST_F(GameWorldView, AStatTickerHookGetsARealBlockOfThreeAddresses) {
    struct Seen {
        bool receiverNull;
        int receiverTeam;
        bool otherNull;
        std::string name;
    };
    std::vector<Seen> seen;
    game.HookEventWithCallerPost<ServerWrapper>(
        "Function TAGame.GFxHUD_TA.HandleStatTickerMessage",
        [&](ServerWrapper, void* params, std::string name) {
            EXPECT_EQ(name, "Function TAGame.GFxHUD_TA.HandleStatTickerMessage");
            // params is read as three addresses in a row: the receiver, a second PriWrapper and
            // the stat event. Copying them out with memcpy avoids reading the void pointer as if
            // it pointed to this array type.
            std::uintptr_t block[3];
            std::memcpy(block, params, sizeof block);
            PriWrapper receiver(block[0]);
            seen.push_back({receiver.IsNull(), receiver.GetTeamNum(), PriWrapper(block[1]).IsNull(),
                            StatEventWrapper(block[2]).GetEventName()});
        });
    runAll({"sim_stat Demolish orange", "sim_stat Goal blue", "sim_stat Demolition null",
            "sim_stat \"\" 200"});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_FALSE(seen[0].receiverNull);
    EXPECT_EQ(seen[0].receiverTeam, 1);
    EXPECT_EQ(seen[0].name, "Demolish");
    EXPECT_EQ(seen[1].receiverTeam, 0);
    EXPECT_TRUE(seen[2].receiverNull);
    EXPECT_EQ(seen[2].name, "Demolition");
    EXPECT_EQ(seen[3].receiverTeam, 200);
    EXPECT_EQ(seen[3].name, "");
    for (const auto& s : seen) EXPECT_FALSE(s.otherNull);
}

TEST_F(GameWorldView, HooksRunInOrderAndUnhookRemovesBothKinds) {
    std::vector<std::string> calls;
    const char* fn = "Function Engine.PlayerInput.InitInputSystem";
    game.HookEventPost(fn, [&](std::string) { calls.push_back("plain"); });
    game.HookEventWithCallerPost<ServerWrapper>(
        fn, [&](ServerWrapper, void*, std::string) { calls.push_back("caller"); });
    game.HookEventPost(fn, [&](std::string) { calls.push_back("plain again"); });
    run("sim_call Function Engine.PlayerInput.InitInputSystem");
    EXPECT_EQ(calls, (std::vector<std::string>{"plain", "caller", "plain again"}));
    game.UnhookEventPost(fn);
    run("sim_match_start");
    // Still the three calls from before the unhook: one UnhookEventPost by name dropped both plain
    // hooks and the caller hook.
    EXPECT_EQ(calls.size(), 3u);

    int frames = 0;
    game.RegisterDrawable([&](CanvasWrapper canvas) {
        EXPECT_EQ(canvas.GetSize().X, 640);
        ++frames;
    });
    run("sim_frame 640x360");
    game.UnregisterDrawables();
    run("sim_frame 640x360");
    EXPECT_EQ(frames, 1);
}

}  // namespace
