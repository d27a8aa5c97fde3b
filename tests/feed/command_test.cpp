// Console lines over HTTP (POST /command) as a Stream Deck, a control page
// and an attacker's page send them: the real library in the host, the test's
// thread its game thread, running the lines the feed hands over.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/json.hpp>
#include <future>
#include <thread>

#include "feed_client.h"
#include "host_fixture.h"

namespace {

using namespace bwktest;
namespace json = boost::json;
using namespace std::string_literals;

class LineOverHttp : public EnabledPluginFixture {
  protected:
    void SetUp() override {
        EnabledPluginFixture::SetUp();
        port_ = freePort();
        run("bwk_feed_port " + std::to_string(port_));
        takeOutput();
    }
    std::string host() const { return "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n"; }
    // A POST /command of the body, with more header lines before the blank one.
    std::string post(std::string_view body, std::string_view headers = "") const {
        return "POST /command HTTP/1.1\r\n" + host() +
               "Content-Length: " + std::to_string(body.size()) + "\r\n" + std::string(headers) +
               "\r\n" + std::string(body);
    }
    // Plays the game thread until the client's work is done.
    template <class T>
    T playUntil(std::future<T>& done) {
        while (done.wait_for(0ms) != std::future_status::ready) {
            hostsim::PostedWork& work = EnabledPluginFixture::host().postedWork();
            work.waitFor(2ms);
            work.run();
        }
        return done.get();
    }
    // A line sent as curl sends it, answered while the game thread runs.
    HttpReply line(std::string_view body) {
        auto reply = std::async(std::launch::async, [this, body = std::string(body)] {
            return httpRequest(port_, "POST", "/command", {}, body);
        });
        return playUntil(reply);
    }
    // Runs what the feed handed over; how many pieces.
    std::size_t runHandedOver() { return EnabledPluginFixture::host().postedWork().run(); }
    static json::value field(const json::value& value, std::string_view pointer) {
        boost::system::error_code missing;
        const json::value* found = value.find_pointer(pointer, missing);
        return found != nullptr ? *found : json::value();
    }
    static json::value said(std::initializer_list<const char*> lines) {
        json::array array;
        for (const char* line : lines) array.emplace_back(line);
        return array;
    }

    std::uint16_t port_ = 0;
};

TEST_F(LineOverHttp, ALineRunsAsTypedAndIsAnsweredWithWhatThePluginSaidAndTheStateAfter) {
    HttpReply added = line("bwk_add blue goals 1");
    ASSERT_EQ(added.status, 200) << added.body;
    EXPECT_EQ(added.headers["content-type"], "application/json");
    json::value answer = json::parse(added.body);
    EXPECT_EQ(field(answer, "/line"), "bwk_add blue goals 1");
    EXPECT_EQ(field(answer, "/said"), json::array());
    // The state as /state.json serves it right after.
    EXPECT_EQ(field(answer, "/state"), json::parse(httpRequest(port_, "GET", "/state.json").body));
    EXPECT_EQ(field(answer, "/state/blue/goals"), 1);
    EXPECT_EQ(field(answer, "/state/blue/points"), 5);
    EXPECT_EQ(stat("blueGoals"), "1");

    struct Step {
        const char* body;
        const char* line;  // as it ran
        json::value said;
        const char* pointer;  // a field of the state after it
        json::value value;
    } steps[] = {
        {"bwk_undo\r\n", "bwk_undo", said({"undone: bwk_add blue goals 1 (blue 0, orange 0)"}),
         "/blue/goals", 0},
        {"bwk_undo\n", "bwk_undo", said({"bwk_undo: nothing to undo"}), "/seq", 3},
        {"bwk_set_render_blue_team \"Red Devils\"", "bwk_set_render_blue_team \"Red Devils\"",
         said({}), "/blue/name", "Red Devils"},
        {"bwk_blue_set_points 40", "bwk_blue_set_points 40", said({}), "/blue/points", 40},
        {"bwk_goal_value 10", "bwk_goal_value 10", said({}), "/values/goal", 10},
        {"bwk_orange_color #11223344", "bwk_orange_color #11223344", said({}), "/orange/color",
         "#11223344"},
        {"  bwk_add   orange  exterms  2 ", "  bwk_add   orange  exterms  2 ", said({}),
         "/orange/exterminations", 2},
        {"bwk_reset", "bwk_reset", said({}), "/orange/points", 0},
        {"bwk_enable 0", "bwk_enable 0", said({}), "/enabled", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.body);
        HttpReply reply = line(step.body);
        ASSERT_EQ(reply.status, 200) << reply.body;
        json::value ran = json::parse(reply.body);
        EXPECT_EQ(field(ran, "/line"), step.line);
        EXPECT_EQ(field(ran, "/said"), step.said);
        EXPECT_EQ(field(ran, "/state" + std::string(step.pointer)), step.value);
    }
    // The console shows what the plugin said, with the host's prefix.
    EXPECT_EQ(takeOutput(),
              "[Brawlkeeper] undone: bwk_add blue goals 1 (blue 0, orange 0)\n"
              "[Brawlkeeper] bwk_undo: nothing to undo\n");
    EXPECT_EQ(takeErrors(), "");
    // Each line was one step back.
    run("bwk_undo");
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] undone: reset (blue 40, orange 6)\n");
}

TEST_F(LineOverHttp, EveryRefusedRequestIsAnsweredWithItsReasonAndRunsNothing) {
    const std::string port = std::to_string(port_);
    const std::string own = "Origin: http://127.0.0.1:" + port + "\r\n";
    struct Case {
        std::string what;
        std::string request;
        int status;
        std::string error = "";  // the whole reason, when the test names it
    };
    std::vector<Case> cases = {
        {"a page elsewhere", post("bwk_reset", "Origin: https://attacker.example\r\n"), 403},
        {"a page on a file", post("bwk_reset", "Origin: null\r\n"), 403},
        {"a file's origin", post("bwk_reset", "Origin: file://\r\n"), 403},
        {"another port's page", post("bwk_reset", "Origin: http://127.0.0.1:1\r\n"), 403},
        {"a look-alike",
         post("bwk_reset", "Origin: http://localhost:" + port + ".attacker.example\r\n"), 403},
        {"https", post("bwk_reset", "Origin: https://127.0.0.1:" + port + "\r\n"), 403},
        {"cross-site", post("bwk_reset", "Sec-Fetch-Site: cross-site\r\n"), 403},
        {"cross-site from the own origin",
         post("bwk_reset", own + "Sec-Fetch-Site: CROSS-SITE\r\n"), 403},
        {"another host name",
         "POST /command HTTP/1.1\r\nHost: attacker.example:" + port +
             "\r\nContent-Length: 9\r\n\r\nbwk_reset",
         403},
        {"another port",
         "POST /command HTTP/1.1\r\nHost: 127.0.0.1:1\r\nContent-Length: 9\r\n\r\nbwk_reset", 403},
        {"no port",
         "POST /command HTTP/1.1\r\nHost: localhost\r\nContent-Length: 9\r\n\r\nbwk_reset", 403},
        {"no host", "POST /command HTTP/1.0\r\nContent-Length: 9\r\n\r\nbwk_reset", 403},
        {"GET", "GET /command?bwk_reset HTTP/1.1\r\n" + host() + "\r\n", 405},
        {"PUT", "PUT /command HTTP/1.1\r\n" + host() + "Content-Length: 9\r\n\r\nbwk_reset", 405},
        {"OPTIONS", "OPTIONS /command HTTP/1.1\r\n" + host() + own + "\r\n", 405},
        {"a body of 1 KiB + 1", post("bwk_set_render_blue_team " + std::string(1000, 'a')), 413,
         "a line is at most 1 KiB"},
        {"a body beyond what is read", post(std::string(20000, 'a')), 413},
        {"not UTF-8", post("bwk_set_render_blue_team \xff"), 400, "not UTF-8"},
        {"an overlong form", post("bwk_set_render_blue_team \xc0\xaf"), 400, "not UTF-8"},
        {"a NUL", post("bwk_reset\0"s), 400},
        {"a CR", post("bwk_undo\rbwk_reset"), 400},
        {"a second line", post("bwk_undo\nbwk_reset"), 400},
        {"two line ends", post("bwk_undo\n\n"), 400},
        {"a tab", post("bwk_add\tblue goals 1"), 400},
        {"DEL", post("bwk_reset\x7f"), 400},
        {"a backslash", post("bwk_set_render_blue_team \"a\\\"b\""), 400, "a backslash"},
        {"a ; outside quotes", post("bwk_undo; bwk_reset"), 400},
        {"a ; inside quotes", post("bwk_set_render_blue_team \"a;b\""), 400},
        {"an unclosed quote", post("bwk_set_render_blue_team \"Red"), 400, "an unclosed quote"},
        {"an empty line", post(""), 400, "an empty line"},
        {"blanks", post("   "), 400, "an empty line"},
        {"a variable with no value", post("bwk_goal_value"), 400,
         "no value for bwk_goal_value (read the state for it)"},
        {"a label with no value", post("bwk_set_render_blue_team"), 400},
        {"a word for a number", post("bwk_goal_value ten"), 400},
        {"a fraction for a whole number", post("bwk_goal_value 2.5"), 400},
        {"a word for a switch", post("bwk_enable true"), 400},
        {"a size with a unit", post("bwk_font_size 2px"), 400},
        {"a colour by name", post("bwk_blue_color red"), 400},
        {"bwk_add with no number", post("bwk_add blue goals x"), 400},
        {"bwk_add for no team", post("bwk_add purple goals 1"), 400},
        {"bwk_undo with words", post("bwk_undo please"), 400, "bwk_undo: usage: bwk_undo"},
        {"the port", post("bwk_feed_port 0"), 400, "set the port at the console"},
        {"the port alone", post("bwk_feed_port"), 400, "set the port at the console"},
        {"a prefix of a name", post("bwk_ad blue goals 1"), 400},
        {"a name in capitals", post("BWK_RESET"), 400},
        {"a comment", post("#bwk_reset"), 400},
        {"unload", post("unload Brawlkeeper"), 400},
        {"exec", post("exec config.cfg"), 400},
        {"bind", post("bind F1 bwk_reset"), 400},
    };
    for (const std::string& command : EnabledPluginFixture::host().console().hostCommands()) {
        cases.push_back({"the host's " + command, post(command + " Goal blue"), 400,
                         "not a variable or command of the scoreboard: " + command});
    }
    ASSERT_GE(cases.size(), 60u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string answer = rawExchange(port_, c.request, 50ms);
        EXPECT_EQ(answer.substr(9, 3), std::to_string(c.status)) << answer;
        std::size_t body = answer.find("\r\n\r\n");
        ASSERT_NE(body, std::string::npos) << answer;
        if (c.status == 405) {
            EXPECT_NE(answer.find("\r\nAllow: POST\r\n"), std::string::npos) << answer;
        }
        if (c.what == "OPTIONS") continue;
        EXPECT_NE(answer.find("\r\nContent-Type: application/json\r\n"), std::string::npos);
        json::value reason = json::parse(answer.substr(body + 4));
        ASSERT_TRUE(reason.as_object().at("error").is_string()) << answer;
        if (!c.error.empty()) {
            EXPECT_EQ(reason.at("error"), c.error.c_str());
        }
    }
    // Nothing was handed to the game, said or changed.
    EXPECT_EQ(runHandedOver(), 0u);
    EXPECT_EQ(statFiles(), std::vector<std::string>(8, "0"));
    EXPECT_EQ(takeOutput(), "");
    EXPECT_EQ(takeErrors(), "");
    // The feed serves on.
    EXPECT_EQ(line("bwk_add blue goals 1").status, 200);
}

TEST_F(LineOverHttp, BurstsOnOneConnectionAndOnTwoHundredAreAnsweredAndNeverLost) {
    // 200 lines in one write on one kept-alive connection: answered in turn.
    std::string burst;
    for (int i = 0; i < 199; ++i) burst += post("bwk_add blue goals 1");
    burst += post("bwk_add blue goals 1", "Connection: close\r\n");
    auto answers = std::async(std::launch::async, [&] { return rawExchange(port_, burst, 3s); });
    std::string all = playUntil(answers);
    std::size_t oks = 0;
    for (std::size_t at = 0; (at = all.find("HTTP/1.1 200 OK\r\n", at)) != std::string::npos;
         ++at) {
        ++oks;
    }
    EXPECT_EQ(oks, 200u);
    EXPECT_EQ(stat("blueGoals"), "200");

    // 200 connections at once: each is answered 200 or 503, or gave way
    // before its request was read; what ran is what was answered 200.
    auto statuses = std::async(std::launch::async, [this] {
        std::vector<std::unique_ptr<RawConnection>> connections;
        for (int i = 0; i < 200; ++i) {
            connections.push_back(std::make_unique<RawConnection>(port_));
            connections.back()->send(post("bwk_add orange goals 1", "Connection: close\r\n"));
        }
        std::vector<std::string> firstLines;
        for (auto& connection : connections) {
            std::string answer;
            while (!connection->closed()) {
                std::string more = connection->receive(5s);
                if (more.empty()) break;
                answer += more;
            }
            EXPECT_TRUE(connection->closed());
            firstLines.push_back(answer.substr(0, answer.find("\r\n")));
        }
        return firstLines;
    });
    int ran = 0, refused = 0, gaveWay = 0;
    for (const std::string& status : playUntil(statuses)) {
        if (status == "HTTP/1.1 200 OK") {
            ++ran;
        } else if (status == "HTTP/1.1 503 Service Unavailable") {
            ++refused;
        } else {
            EXPECT_EQ(status, "");
            ++gaveWay;
        }
    }
    EXPECT_GT(ran, 0);
    EXPECT_EQ(ran + refused + gaveWay, 200);
    EXPECT_EQ(stat("orangeGoals"), std::to_string(ran));
    EXPECT_EQ(runHandedOver(), 0u);
}

TEST_F(LineOverHttp, SixteenLinesWaitAtMostAndOneNotBegunInTwoSecondsNeverRuns) {
    std::vector<std::unique_ptr<RawConnection>> waiting;
    for (int i = 0; i < 16; ++i) {
        waiting.push_back(std::make_unique<RawConnection>(port_));
        waiting.back()->send(post("bwk_add blue goals 1"));
    }
    std::this_thread::sleep_for(300ms);
    std::string seventeenth = rawExchange(port_, post("bwk_add blue goals 1"));
    EXPECT_EQ(seventeenth.substr(0, 12), "HTTP/1.1 503") << seventeenth;
    EXPECT_NE(seventeenth.find(R"({"error":"too many lines are waiting"})"), std::string::npos);
    // The game thread is stuck: none begins within its two seconds.
    for (auto& connection : waiting) {
        std::string answer = connection->receive(3s);
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 503") << answer;
        EXPECT_NE(answer.find(R"({"error":"the game did not take it in time"})"),
                  std::string::npos);
    }
    // When it comes back, the work it was handed runs none of them.
    EXPECT_EQ(runHandedOver(), 16u);
    EXPECT_EQ(stat("blueGoals"), "0");
    EXPECT_EQ(takeOutput(), "");
    EXPECT_EQ(line("bwk_add blue goals 1").status, 200);
}

TEST_F(LineOverHttp, LinesWaitingWhenTheFeedGoesOffOrThePluginUnloadsNeverRun) {
    for (const char* end : {"bwk_feed_port 0", "sim_unload"}) {
        SCOPED_TRACE(end);
        std::vector<std::unique_ptr<RawConnection>> waiting;
        for (int i = 0; i < 5; ++i) {
            waiting.push_back(std::make_unique<RawConnection>(port_));
            waiting.back()->send(post("bwk_add blue goals 1"));
        }
        std::this_thread::sleep_for(300ms);
        run(end);
        for (auto& connection : waiting) {
            EXPECT_EQ(connection->receive(2s), "");
            EXPECT_TRUE(connection->closed());
        }
        // Switched off, the handed-over work runs nothing; unloaded, it is gone.
        EXPECT_EQ(runHandedOver(), std::string(end) == "sim_unload" ? 0u : 5u);
        if (std::string(end) == "sim_unload") {
            run("sim_load");
            run("bwk_enable 1");
        }
        EXPECT_EQ(stat("blueGoals"), "0");
        run("bwk_feed_port " + std::to_string(port_));
        takeOutput();
        EXPECT_EQ(line("bwk_add blue goals 1").status, 200);
        run("bwk_reset");
        takeOutput();
    }
}

TEST_F(LineOverHttp, AThousandLinesFromEightClientsAddUpWithTheGamesEventsAndUndoInOrder) {
    // Each line a unique number of points, so that the undo names it.
    struct Ran {
        std::int64_t seq;
        std::string change;
    };
    constexpr int kClients = 8, kLines = 125;
    std::atomic<int> clientsLeft{kClients};
    std::vector<std::future<std::vector<Ran>>> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.push_back(std::async(std::launch::async, [this, c, &clientsLeft] {
            std::vector<Ran> ran;
            for (int i = 0; i < kLines; ++i) {
                const int points = c * kLines + i + 1;
                const std::string team = points % 2 == 1 ? "blue" : "orange";
                const std::string text = "bwk_add " + team + " points " + std::to_string(points);
                HttpReply reply = httpRequest(port_, "POST", "/command", {}, text);
                EXPECT_EQ(reply.status, 200) << reply.body;
                if (reply.status != 200) continue;
                json::value answer = json::parse(reply.body);
                ran.push_back({field(answer, "/state/seq").as_int64(), text});
            }
            --clientsLeft;
            return ran;
        }));
    }
    // The game thread counts goals while the lines come.
    std::vector<Ran> changes;
    int goals = 0;
    while (clientsLeft > 0) {
        run("sim_stat Goal orange");
        ++goals;
        json::value state = json::parse(httpRequest(port_, "GET", "/state.json").body);
        changes.push_back({field(state, "/seq").as_int64(), "Goal for orange"});
        for (int i = 0; i < 10; ++i) {
            EnabledPluginFixture::host().postedWork().waitFor(1ms);
            runHandedOver();
        }
    }
    std::int64_t blue = 0, orange = 5 * goals;
    for (auto& client : clients) {
        for (Ran& ran : client.get()) changes.push_back(std::move(ran));
    }
    ASSERT_EQ(changes.size(), static_cast<std::size_t>(goals + kClients * kLines));
    for (int points = 1; points <= kClients * kLines; ++points) {
        (points % 2 == 1 ? blue : orange) += points;
    }
    EXPECT_EQ(stat("bluePoints"), std::to_string(blue));
    EXPECT_EQ(stat("orangePoints"), std::to_string(orange));
    EXPECT_EQ(stat("orangeGoals"), std::to_string(goals));

    // Every change had a state of its own; undo takes the last hundred back
    // newest first.
    std::sort(changes.begin(), changes.end(),
              [](const Ran& a, const Ran& b) { return a.seq < b.seq; });
    for (std::size_t i = 1; i < changes.size(); ++i) {
        ASSERT_LT(changes[i - 1].seq, changes[i].seq);
    }
    takeOutput();
    for (int i = 0; i < 100; ++i) {
        run("bwk_undo");
        std::string undone = takeOutput();
        const std::string& change = changes[changes.size() - 1 - i].change;
        ASSERT_EQ(undone.rfind("[Brawlkeeper] undone: " + change + " (", 0), 0u)
            << undone << " is not " << change;
    }
}

#ifndef _WIN32
// hostsim waits on its standard input; a line over HTTP runs at once, and
// one that cannot run never ends the run.
TEST(LineOverHttpInHostsim, AnIdleHostsimAnswersAtOnceAndARefusedLineNeverEndsItsRun) {
    TempDir folder;
    const std::uint16_t port = freePort();
    HostsimProcess hostsim({"--no-config", "--root", folder.path().string()}, folder.path());
    hostsim.send("bwk_enable 1\nbwk_feed_port " + std::to_string(port) + "\n");
    ASSERT_TRUE(hostsim.waitForOutput("[Brawlkeeper] feed: http://127.0.0.1:"));
    for (const char* refused : {"bwk_goal_value \"ten", "sim_unload", "bwk_goal_value ten"}) {
        EXPECT_EQ(httpRequest(port, "POST", "/command", {}, refused).status, 400);
    }
    auto start = std::chrono::steady_clock::now();
    HttpReply reply = httpRequest(port, "POST", "/command", {}, "bwk_add blue goals 2");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_NE(reply.body.find(R"("goals":2)"), std::string::npos) << reply.body;
    reply = httpRequest(port, "POST", "/command", {}, "bwk_undo");
    EXPECT_NE(reply.body.find(R"x("said":["undone: bwk_add blue goals 2 (blue 0, orange 0)"])x"),
              std::string::npos)
        << reply.body;
    hostsim.send("bwk_blue_set_goals\n");
    ASSERT_TRUE(hostsim.waitForOutput("bwk_blue_set_goals = \"0\""));
    hostsim.closeInput();
    ProcessResult result = hostsim.finish();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("[Brawlkeeper] undone: bwk_add blue goals 2 (blue 0, orange 0)\n"),
              std::string::npos)
        << result.out;
}
#endif

}  // namespace
