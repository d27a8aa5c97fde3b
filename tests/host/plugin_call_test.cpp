// The host counts plugin code on its stack to refuse unloading a plugin from
// inside it; a plugin that throws must not leave the count behind, or every
// later sim_unload would be refused. And a host made with nothing but its
// folders talks on the process's own streams.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "cvar_manager_wrapper.h"
#include "game_wrapper.h"
#include "host_fixture.h"
#include "plugin_context.h"

namespace {

using namespace bwktest;

class ThrowingPlugin : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        context.host = &host();
    }
    void TearDown() override {
        host().console().dropOwner(&context);
        host().events().dropOwner(&context);
        HostFixture::TearDown();
    }
    hostsim::PluginContext context{nullptr, "Probe"};
    CVarManagerWrapper manager{&context};
    GameWrapper game{&context};
};

[[noreturn]] void fail() {
    throw std::runtime_error("plugin failure");
}

TEST_F(ThrowingPlugin, EveryKindOfCallbackEndsItsPluginCallWhenItThrows) {
    struct Case {
        const char* what;
        std::function<void()> install;
        const char* line;
    } cases[] = {
        {"command",
         [&] {
             manager.registerNotifier(
                 "probe_fail", [](auto) { fail(); }, "", 0);
         },
         "probe_fail"},
        {"variable handler",
         [&] {
             manager.registerCvar("probe_value", "0").addOnValueChanged([](auto, auto) { fail(); });
         },
         "probe_value 1"},
        {"hook", [&] { game.HookEventPost("Function Probe.Fail", [](auto) { fail(); }); },
         "sim_call Function Probe.Fail"},
        {"drawable", [&] { game.RegisterDrawable([](auto) { fail(); }); }, "sim_frame"},
    };
    for (const Case& c : cases) {
        c.install();
        EXPECT_THROW(host().console().execute(c.line), std::runtime_error) << c.what;
        EXPECT_FALSE(host().inPluginCall()) << c.what;
        EXPECT_EQ(tryRun("sim_unload"), "sim_unload: no plugin is loaded") << c.what;
        host().console().dropOwner(&context);
        host().events().dropOwner(&context);
    }
}

// A removed callback must be destroyed before the plugin's code goes, even
// when the run that removed it ended in a throw.
TEST_F(ThrowingPlugin, CallbacksRemovedDuringAThrowingRunAreDestroyed) {
    auto token = std::make_shared<int>(0);
    game.HookEventPost("Function Probe.Fail", [&, token](auto) {
        game.UnhookEventPost("Function Probe.Fail");
        fail();
    });
    EXPECT_THROW(host().console().execute("sim_call Function Probe.Fail"), std::runtime_error);
    EXPECT_EQ(host().events().hookCount("Function Probe.Fail"), 0u);
    EXPECT_EQ(token.use_count(), 1) << "the removed hook is still held";
}

TEST(DefaultHost, TalksOnTheProcessStreams) {
    for (hostsim::HostOptions options : {hostsim::HostOptions{"root", "data"},
                                         hostsim::HostOptions{"root", "data", nullptr, nullptr}}) {
        hostsim::Host host(options);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(host.loadPlugin("no-such-plugin.so"));
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot load plugin"),
                  std::string::npos);

        hostsim::PluginContext context{&host, "Probe"};
        CVarManagerWrapper(&context).registerCvar("probe_value", "7");
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(host.console().execute("probe_value").has_value());
        std::cout.flush();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "probe_value = \"7\"\n");
        host.console().dropOwner(&context);
    }
}

}  // namespace
