// The live feed as a streamer and an overlay maker use it: the real library
// in the host, bwk_feed_port set on the console, and the page, the state and
// the WebSocket read over real loopback sockets.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "dynamic_library.h"
#include "feed_client.h"
#include "file_faults.h"
#include "host_fixture.h"

namespace {

using namespace bwktest;
namespace json = boost::json;
using namespace std::string_literals;

// The state of a board just loaded and switched on, as an overlay maker reads it.
const char* const kFreshState =
    R"({"seq":1,"enabled":true,"overlay":true,"background":false,"clock":"5:00",)"
    R"("blue":{"name":"Blue Team","demolitions":0,"exterminations":0,"goals":0,"points":0,)"
    R"("color":"#00b5ffff","background_color":"#0000008c"},)"
    R"("orange":{"name":"Orange Team","demolitions":0,"exterminations":0,"goals":0,"points":0,)"
    R"("color":"#ff6200ff","background_color":"#0000008c"},)"
    R"("labels":{"demolitions":"Demolitions: ","exterminations":"Exterminations: ",)"
    R"("points":"Points: "},"values":{"demolition":1,"extermination":3,"goal":5},)"
    R"("match":{"kind":"none","replay":false,"teams":[]},"night":[],)"
    R"("standings":{"blue":{"won":0,"drawn":0,"lost":0,"demolitions":0,"exterminations":0,"goals":0,"points":0},)"
    R"("orange":{"won":0,"drawn":0,"lost":0,"demolitions":0,"exterminations":0,"goals":0,"points":0}}})";

// The same after one demolition for orange.
const char* const kAfterOneDemolition =
    R"({"seq":2,"enabled":true,"overlay":true,"background":false,"clock":"5:00",)"
    R"("blue":{"name":"Blue Team","demolitions":0,"exterminations":0,"goals":0,"points":0,)"
    R"("color":"#00b5ffff","background_color":"#0000008c"},)"
    R"("orange":{"name":"Orange Team","demolitions":1,"exterminations":0,"goals":0,"points":1,)"
    R"("color":"#ff6200ff","background_color":"#0000008c"},)"
    R"("labels":{"demolitions":"Demolitions: ","exterminations":"Exterminations: ",)"
    R"("points":"Points: "},"values":{"demolition":1,"extermination":3,"goal":5},)"
    R"("match":{"kind":"local","replay":false,"teams":[{"team":0,"name":"","color":"#1873ff"},)"
    R"({"team":1,"name":"","color":"#c26418"}]},"night":[],)"
    R"("standings":{"blue":{"won":0,"drawn":0,"lost":0,"demolitions":0,"exterminations":0,"goals":0,"points":0},)"
    R"("orange":{"won":0,"drawn":0,"lost":0,"demolitions":0,"exterminations":0,"goals":0,"points":0}}})";

class LiveFeed : public EnabledPluginFixture {
  protected:
    void SetUp() override {
        EnabledPluginFixture::SetUp();
        takeOutput();
    }
    // Sets bwk_feed_port to a free port and checks that the feed says where it is.
    void listen() {
        port_ = freePort();
        run("bwk_feed_port " + std::to_string(port_));
        ASSERT_EQ(takeOutput(), "[Brawlkeeper] feed: " + address() + "\n");
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // The next message of the socket, parsed; null when none came.
    static json::value nextState(FeedSocket& socket) {
        std::optional<std::string> message = socket.next();
        return message ? json::parse(*message) : json::value();
    }
    // The field of a state at a JSON pointer ("/blue/goals"); null where it
    // has none.
    static json::value field(const json::value& state, std::string_view pointer) {
        boost::system::error_code missing;
        const json::value* found = state.find_pointer(pointer, missing);
        return found != nullptr ? *found : json::value();
    }

    std::uint16_t port_ = 0;
};

TEST_F(LiveFeed, IsOffUntilAPortIsSetAndTheSwitchOpensMovesAndClosesIt) {
    std::uint16_t first = freePort();
    EXPECT_EQ(host().console().findVariable("bwk_feed_port")->value, "0");
    EXPECT_TRUE(connectionRefused(first));

    listen();
    FeedSocket client(port_);
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(field(nextState(client), "/seq"), 1);

    // The port it already listens on changes nothing: no line, no reconnect.
    run("bwk_feed_port " + std::to_string(port_));
    EXPECT_EQ(takeOutput(), "");
    run("sim_stat Goal blue");
    EXPECT_EQ(field(nextState(client), "/blue/goals"), 1);

    // Another port moves the listener, and the old connections go with it.
    std::uint16_t old = port_;
    listen();
    EXPECT_EQ(client.next(), std::nullopt);
    EXPECT_TRUE(client.closed());
    EXPECT_TRUE(connectionRefused(old));
    EXPECT_EQ(httpRequest(port_, "GET", "/state.json").status, 200);

    FeedSocket second(port_);
    ASSERT_TRUE(second.connected());
    nextState(second);
    run("bwk_feed_port 0");
    EXPECT_EQ(takeOutput(), "");
    EXPECT_EQ(second.next(), std::nullopt);
    EXPECT_TRUE(second.closed());
    EXPECT_TRUE(connectionRefused(port_));
}

TEST_F(LiveFeed, ServesThePageAndTheStateToAnyPage) {
    listen();
    HttpReply page = httpRequest(port_, "GET", "/?team=blue&clock=0");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8");
    EXPECT_EQ(page.body, readFile(BWK_SCOREBOARD_PAGE).value());
    HttpReply night = httpRequest(port_, "GET", "/night?names=game");
    EXPECT_EQ(night.status, 200);
    EXPECT_EQ(night.headers["content-type"], "text/html; charset=utf-8");
    EXPECT_EQ(night.body, readFile(BWK_NIGHT_PAGE).value());

    // The control page's buttons change the board: no other site may frame it.
    HttpReply control = httpRequest(port_, "GET", "/control");
    EXPECT_EQ(control.status, 200);
    EXPECT_EQ(control.headers["content-type"], "text/html; charset=utf-8");
    EXPECT_EQ(control.headers["x-frame-options"], "DENY");
    EXPECT_EQ(control.headers["content-security-policy"], "frame-ancestors 'none'");
    EXPECT_EQ(control.body, readFile(BWK_CONTROL_PAGE).value());
    EXPECT_EQ(page.headers.count("x-frame-options"), 0u);

    HttpReply state = httpRequest(port_, "GET", "/state.json");
    EXPECT_EQ(state.status, 200);
    EXPECT_EQ(state.headers["content-type"], "application/json");
    EXPECT_EQ(state.headers["access-control-allow-origin"], "*");
    EXPECT_EQ(state.body, kFreshState);

    // HEAD: the same head with no body, whatever the answer, so that the
    // next answer on the connection follows at once.
    HttpReply head = httpRequest(port_, "HEAD", "/");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.headers["content-length"], std::to_string(page.body.size()));
    const std::string host = "Host: localhost:" + std::to_string(port_) + "\r\n";
    std::string answers =
        rawExchange(port_, "HEAD /state.json HTTP/1.1\r\n" + host + "\r\n" +
                               "HEAD /missing HTTP/1.1\r\n" + host + "\r\n" +
                               "GET /state.json HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n");
    std::vector<std::string> heads;
    for (std::size_t at = 0; at < answers.size();) {
        std::size_t end = answers.find("\r\n\r\n", at);
        ASSERT_NE(end, std::string::npos) << answers;
        heads.push_back(answers.substr(at, answers.find("\r\n", at) - at));
        at = end + 4;
        if (heads.size() == 3) {
            EXPECT_EQ(answers.substr(at), kFreshState);
            break;
        }
    }
    EXPECT_EQ(heads, (std::vector<std::string>{"HTTP/1.1 200 OK", "HTTP/1.1 404 Not Found",
                                               "HTTP/1.1 200 OK"}));
}

TEST_F(LiveFeed, EveryChangeIsPushedAsTheWholeNewState) {
    listen();
    FeedSocket client(port_);
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.next(), kFreshState);

    run("sim_match local");
    run("sim_stat Demolish orange");
    EXPECT_EQ(client.next(), kAfterOneDemolition);

    struct Step {
        const char* line;
        const char* pointer;  // the field the line changes
        json::value value;
    } steps[] = {
        {"sim_stat Goal blue", "/blue/points", 5},
        {"bwk_orange_set_exterms 2", "/orange/points", 7},
        {"bwk_add blue goals -1", "/blue/goals", 0},
        {"bwk_undo", "/blue/goals", 1},
        {"sim_clock 254", "/clock", "4:14"},
        {"bwk_set_render_orange_team \"The Oranges\"", "/orange/name", "The Oranges"},
        {"bwk_set_render_points Pts:", "/labels/points", "Pts:"},
        {"bwk_blue_color #11223344", "/blue/color", "#11223344"},
        {"bwk_orange_color_bg #FFFFFF", "/orange/background_color", "#ffffffff"},
        {"bwk_enable_bg 1", "/background", true},
        {"bwk_enable_overlay 0", "/overlay", false},
        {"bwk_goal_value 7", "/values/goal", 7},
        {"bwk_enable 0", "/enabled", false},
        {"bwk_reset", "/blue/points", 0},
    };
    int seq = 2;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        run(step.line);
        json::value state = nextState(client);
        EXPECT_EQ(field(state, "/seq"), ++seq);
        EXPECT_EQ(field(state, step.pointer), step.value);
    }
}

TEST_F(LiveFeed, OneActionIsOneStateAndNoChangeIsNone) {
    listen();
    run("sim_match local");
    run("sim_stat Goal orange");
    run("sim_clock 100");
    FeedSocket client(port_);
    // The copy a client gets on connect is the current state, not a new one.
    EXPECT_EQ(field(nextState(client), "/seq"), 3);

    // A reset zeroes the board and puts the clock back: one state.
    run("bwk_reset");
    json::value reset = nextState(client);
    EXPECT_EQ(field(reset, "/seq"), 4);
    EXPECT_EQ(field(reset, "/orange/points"), 0);
    EXPECT_EQ(field(reset, "/clock"), "5:00");

    // Lines that leave everything a viewer sees as it was publish nothing.
    for (const char* line : {"bwk_enable_bg 0", "bwk_reset", "bwk_blue_set_goals 0",
                             "sim_clock 300", "bwk_font_size 3", "bwk_blue_x_location 0.5"}) {
        run(line);
    }
    EXPECT_EQ(client.next(200ms), std::nullopt);
    run("bwk_blue_set_goals 1");
    EXPECT_EQ(field(nextState(client), "/seq"), 5);
    EXPECT_EQ(field(json::parse(httpRequest(port_, "GET", "/state.json").body), "/seq"), 5);
}

TEST_F(LiveFeed, LabelsAreSentAsValidJsonText) {
    listen();
    FeedSocket client(port_);
    nextState(client);
    // A control character, a lone continuation byte, a cut sequence and UTF-8.
    run("bwk_set_render_blue_team \"a\x01"
        "b\x80"
        "c\xe2\x82"
        "d\xc3\xa9\"");
    std::optional<std::string> message = client.next();
    ASSERT_TRUE(message);
    EXPECT_NE(message->find(R"("name":"a\u0001b)"
                            "\xef\xbf\xbd"
                            "c"
                            "\xef\xbf\xbd"
                            "d\xc3\xa9\""),
              std::string::npos)
        << *message;
}

TEST_F(LiveFeed, NothingAClientSendsChangesTheBoard) {
    listen();
    run("sim_match local");
    run("sim_stat Goal blue");
    FeedSocket client(port_);
    nextState(client);
    takeOutput();
    for (const char* text : {"bwk_reset", "bwk_blue_set_goals 9", "{\"blue\":{\"goals\":9}}"}) {
        client.send(text);
    }
    EXPECT_EQ(rawExchange(port_, "GET /feed?bwk_reset HTTP/1.1\r\nHost: 127.0.0.1:" +
                                     std::to_string(port_) + "\r\n\r\n")
                  .substr(0, 12),
              "HTTP/1.1 400");
    EXPECT_EQ(client.next(300ms), std::nullopt);
    EXPECT_FALSE(client.closed());
    EXPECT_EQ(stat("blueGoals"), "1");
    EXPECT_EQ(takeOutput(), "");
}

TEST_F(LiveFeed, BadRequestsGetTheirStatusAndNoneHarmsTheFeed) {
    listen();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    const std::string upgrade =
        "GET /feed HTTP/1.1\r\n" + host + "Connection: Upgrade\r\nUpgrade: websocket\r\n";
    struct Case {
        const char* what;
        std::string request;
        const char* statusLine;
        const char* header = nullptr;  // a line the answer also carries
    } cases[] = {
        {"another host name",
         "GET / HTTP/1.1\r\nHost: attacker.example:" + std::to_string(port_) + "\r\n\r\n",
         "HTTP/1.1 403 Forbidden"},
        {"another port", "GET / HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n", "HTTP/1.1 403 Forbidden"},
        {"no host", "GET /state.json HTTP/1.0\r\n\r\n", "HTTP/1.0 403 Forbidden"},
        {"a method that writes",
         "POST /state.json HTTP/1.1\r\n" + host + "Content-Length: 2\r\n\r\n{}",
         "HTTP/1.1 405 Method Not Allowed"},
        {"an unknown path", "GET /config.cfg HTTP/1.1\r\n" + host + "\r\n",
         "HTTP/1.1 404 Not Found"},
        {"a path that climbs", "GET /../state.json HTTP/1.1\r\n" + host + "\r\n",
         "HTTP/1.1 404 Not Found"},
        {"a head over 8 KiB",
         "GET / HTTP/1.1\r\n" + host + "X-Pad: " + std::string(8200, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"a chunk line that never ends",
         "GET / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n1;" +
             std::string(20000, 'x'),
         "HTTP/1.1 400 Bad Request"},
        {"not HTTP", "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"the feed without an upgrade", "GET /feed HTTP/1.1\r\n" + host + "\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"no key", upgrade + "Sec-WebSocket-Version: 13\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"a key of the wrong size",
         upgrade + "Sec-WebSocket-Key: c2hvcnQ=\r\nSec-WebSocket-Version: 13\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        // The version it speaks, as RFC 6455 asks.
        {"an old version",
         upgrade +
             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 8\r\n\r\n",
         "HTTP/1.1 426 Upgrade Required", "\r\nSec-WebSocket-Version: 13\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string answer = rawExchange(port_, c.request);
        EXPECT_EQ(answer.substr(0, answer.find("\r\n")), c.statusLine);
        if (c.header != nullptr) {
            EXPECT_NE(answer.find(c.header), std::string::npos) << answer;
        }
    }
    HttpReply methodNotAllowed = httpRequest(port_, "DELETE", "/");
    EXPECT_EQ(methodNotAllowed.headers["allow"], "GET, HEAD");
    // An overlay maker's page on a file of its own may open the feed.
    std::string handshake =
        rawExchange(port_,
                    upgrade +
                        "Origin: null\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                        "Sec-WebSocket-Version: 13\r\n\r\n",
                    300ms);
    EXPECT_EQ(handshake.substr(0, 12), "HTTP/1.1 101") << handshake;
    EXPECT_EQ(httpRequest(port_, "GET", "/state.json").status, 200);
}

TEST_F(LiveFeed, AConnectionWithNoWholeRequestInTenSecondsIsClosed) {
    listen();
    RawConnection silent(port_);
    RawConnection slow(port_);
    slow.send("GET /state.json HTTP/1.1\r\nHost: 127.0.0.1");
    // A line whose body comes too slowly never runs.
    RawConnection slowLine(port_);
    slowLine.send("POST /command HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                  "\r\nContent-Length: 20\r\n\r\nbwk_add blue");
    std::this_thread::sleep_for(5s);
    slowLine.send(" goals");
    EXPECT_EQ(silent.receive(4s), "");
    EXPECT_FALSE(silent.closed());
    EXPECT_EQ(silent.receive(3s), "");
    EXPECT_TRUE(silent.closed());
    for (RawConnection* connection : {&slow, &slowLine}) {
        EXPECT_EQ(connection->receive(1s), "");
        EXPECT_TRUE(connection->closed());
    }
    EXPECT_EQ(host().postedWork().run(), 0u);
    EXPECT_EQ(stat("blueGoals"), "0");
}

TEST_F(LiveFeed, AConnectionAnsweredWithItsCloseGivesItsPlaceBackAtOnceAndIsReadWhole) {
    listen();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    const std::string foreignHandshake =
        "GET /feed HTTP/1.1\r\n" + host +
        "Connection: Upgrade\r\nUpgrade: websocket\r\nOrigin: https://attacker.example\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    // Pages elsewhere take their 8 places; 64 more are refused and keep
    // their sockets open.
    std::vector<std::unique_ptr<FeedSocket>> foreign;
    for (int i = 0; i < 8; ++i) {
        foreign.push_back(std::make_unique<FeedSocket>(port_, "/feed", 0, "https://a.example"));
        ASSERT_TRUE(foreign.back()->next());
    }
    std::vector<std::unique_ptr<RawConnection>> refused;
    for (int i = 0; i < 64; ++i) {
        refused.push_back(std::make_unique<RawConnection>(port_));
        refused.back()->send(foreignHandshake);
        std::string answer = refused.back()->receive(5s);
        ASSERT_EQ(answer.substr(0, 12), "HTTP/1.1 503") << i << ": " << answer;
    }
    // The page's own client and a program are served at once.
    FeedSocket page(port_, "/feed", 0, "http://127.0.0.1:" + std::to_string(port_));
    ASSERT_TRUE(page.connected());
    EXPECT_EQ(field(nextState(page), "/seq"), 1);
    EXPECT_EQ(httpRequest(port_, "GET", "/state.json").status, 200);

    // A client that sent more than was read still reads its answer whole.
    struct Case {
        std::string request;
        std::string answerEnd;
    } cases[] = {
        {"GET / HTTP/1.1\r\n" + host + "X-Pad: " + std::string(30000, 'a') + "\r\n\r\n",
         "\r\n\r\nRequest Header Fields Too Large\n"},
        {"POST /command HTTP/1.1\r\n" + host + "Content-Length: 40000\r\n\r\n" +
             std::string(40000, 'b'),
         "\r\n\r\n{\"error\":\"a line is at most 1 KiB\"}"},
    };
    for (const Case& c : cases) {
        RawConnection client(port_);
        client.send(c.request);
        std::string answer;
        while (!client.closed()) {
            std::string more = client.receive(3s);
            if (more.empty()) break;
            answer += more;
        }
        EXPECT_TRUE(client.closed());
        EXPECT_TRUE(answer.ends_with(c.answerEnd)) << answer;
    }
}

TEST_F(LiveFeed, SilentConnectionsGiveWayAndTheSixtyFifthServedOneIsTurnedAway) {
    listen();
    // 32 connections that never send a request hold their places only until
    // someone needs them: the longest silent gives way to each new one.
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < 32; ++i) silent.push_back(std::make_unique<RawConnection>(port_));
    std::vector<std::unique_ptr<FeedSocket>> clients;
    for (int i = 0; i < 64; ++i) {
        clients.push_back(std::make_unique<FeedSocket>(port_));
        ASSERT_TRUE(clients.back()->connected()) << "client " << i;
        ASSERT_TRUE(clients.back()->next()) << "client " << i;
    }
    for (auto& connection : silent) {
        EXPECT_EQ(connection->receive(1s), "");
        EXPECT_TRUE(connection->closed());
    }
    // With every one being served, the next is turned away.
    std::string refused = rawExchange(port_, "GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(refused.substr(0, refused.find("\r\n")), "HTTP/1.1 503 Service Unavailable");

    clients.pop_back();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(httpRequest(port_, "GET", "/state.json").status, 200);
    // The game goes on for every client left.
    run("bwk_blue_set_demos 4");
    for (auto& client : clients) EXPECT_EQ(field(nextState(*client), "/blue/demolitions"), 4);
}

TEST_F(LiveFeed, PagesOfOtherSitesShareEightSlotsAndNeverTakeThePagesOwn) {
    listen();
    const std::string port = std::to_string(port_);
    const std::string own = "http://127.0.0.1:" + port;
    // Pages elsewhere, a page on a file of its own ("null"), and look-alikes
    // of the page's own origin.
    std::vector<std::unique_ptr<FeedSocket>> foreign;
    for (const std::string& origin :
         {"https://attacker.example"s, "null"s, "http://127.0.0.1:1"s, "https://127.0.0.1:" + port,
          "http://localhost:" + port + ".attacker.example"s, "http://attacker.example"s,
          "http://127.0.0.1"s, "ws://localhost:" + port}) {
        foreign.push_back(std::make_unique<FeedSocket>(port_, "/feed", 0, origin));
    }
    for (auto& client : foreign) {
        ASSERT_TRUE(client->connected());
        ASSERT_TRUE(client->next());
    }
    // The ninth page of another site is refused at once, and only it.
    const std::string handshake =
        "GET /feed HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
        "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nOrigin: https://attacker.example\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    std::string refused = rawExchange(port_, handshake);
    EXPECT_EQ(refused.substr(0, refused.find("\r\n")), "HTTP/1.1 503 Service Unavailable");
    EXPECT_FALSE(FeedSocket(port_, "/feed", 0, "http://evil.example").connected());

    // The page's own origin in any case, a program with no Origin and
    // /state.json from anywhere are served.
    FeedSocket page(port_, "/feed", 0, own);
    FeedSocket pageByName(port_, "/feed", 0, "HTTP://LocalHost:" + port);
    FeedSocket program(port_);
    for (FeedSocket* client : {&page, &pageByName, &program}) {
        ASSERT_TRUE(client->connected());
        EXPECT_EQ(field(nextState(*client), "/seq"), 1);
    }
    EXPECT_EQ(
        httpRequest(port_, "GET", "/state.json", {{"Origin", "https://attacker.example"}}).status,
        200);

    // A foreign page that leaves frees its place for another.
    foreign.pop_back();
    std::this_thread::sleep_for(200ms);
    FeedSocket another(port_, "/feed", 0, "https://other.example");
    ASSERT_TRUE(another.next());
    run("bwk_blue_set_demos 2");
    for (FeedSocket* client : {&page, &pageByName, &program, &another}) {
        EXPECT_EQ(field(nextState(*client), "/blue/demolitions"), 2);
    }
}

TEST_F(LiveFeed, AClientThatFallsBehindGetsTheNewestStateAndHoldsNoOneBack) {
    listen();
    run("sim_match local");
    // Long labels and a small receive buffer fill the way to this client.
    run("bwk_set_render_points \"" + std::string(8000, 'p') + "\"");
    FeedSocket behind(port_, "/feed", 4096);
    ASSERT_TRUE(behind.connected());
    FeedSocket reader(port_);
    ASSERT_EQ(field(nextState(reader), "/seq"), 2);
    // Four seconds of a game far busier than any: an event every millisecond
    // or so, so that a new state goes out at every delivery.
    int events = 0;
    auto slowest = std::chrono::steady_clock::duration::zero();
    for (auto end = std::chrono::steady_clock::now() + 4s;
         std::chrono::steady_clock::now() < end;) {
        auto start = std::chrono::steady_clock::now();
        run("sim_stat Demolish blue");
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
        ++events;
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_LT(slowest, 100ms);
    const int newest = 2 + events;

    // The reader's states come in order, up to the newest.
    json::value last = json::object{{"seq", 2}};
    while (field(last, "/seq") != newest) {
        json::value state = nextState(reader);
        ASSERT_FALSE(state.is_null());
        ASSERT_GT(field(state, "/seq").as_int64(), field(last, "/seq").as_int64());
        last = state;
    }
    EXPECT_EQ(field(last, "/blue/demolitions"), events);

    // What was on its way to the slow one is delivered; after it, only the
    // newest state. The socket buffers hold a few hundred of these states,
    // while a client sent every delivered state would read well over a
    // thousand.
    int messages = 0;
    json::value state;
    do {
        state = nextState(behind);
        ++messages;
    } while (!state.is_null() && field(state, "/seq") != newest);
    EXPECT_EQ(field(state, "/blue/demolitions"), events);
    EXPECT_LT(messages, 1000);
}

// The feed in the test build of the library, whose feed's thread fails to
// render a state when told to, as it would out of memory.
class LiveFeedWithFaults : public LiveFeed {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        const fs::path library = FileFaults::libraryPath();
        library_ = hostsim::openLibrary(library);
        ASSERT_NE(library_, nullptr) << hostsim::lastLibraryError();
        failNextRender_ =
            reinterpret_cast<void (*)()>(hostsim::findSymbol(library_, "bwkFailNextStateRender"));
        ASSERT_NE(failNextRender_, nullptr);
        ASSERT_TRUE(rooted_->loadPlugin(library)) << takeErrors();
        run("bwk_enable 1");
        takeOutput();
    }
    void TearDown() override {
        HostFixture::TearDown();
        if (library_ != nullptr) hostsim::closeLibrary(library_);
    }

    void* library_ = nullptr;
    void (*failNextRender_)() = nullptr;
};

TEST_F(LiveFeedWithFaults, AStateThatCannotBeRenderedClosesItsClientsAndTheNextReachesAll) {
    listen();
    // A client whose first state cannot be rendered is closed.
    failNextRender_();
    run("sim_stat Goal blue");
    EXPECT_FALSE(FeedSocket(port_).connected());
    FeedSocket first(port_), second(port_);
    ASSERT_EQ(field(nextState(first), "/blue/goals"), 1);
    ASSERT_EQ(field(nextState(second), "/blue/goals"), 1);

    failNextRender_();
    run("sim_stat Goal blue");
    // No page is left showing the numbers before it as live.
    for (FeedSocket* client : {&first, &second}) {
        EXPECT_EQ(client->next(), std::nullopt);
        EXPECT_TRUE(client->closed());
    }
    // A page that comes back gets the board as it is now, and the next
    // change reaches every client.
    FeedSocket back(port_), other(port_);
    EXPECT_EQ(field(nextState(back), "/blue/goals"), 2);
    EXPECT_EQ(field(nextState(other), "/blue/goals"), 2);
    run("sim_stat Goal orange");
    for (FeedSocket* client : {&back, &other}) {
        EXPECT_EQ(field(nextState(*client), "/orange/goals"), 1);
    }
    EXPECT_EQ(field(json::parse(httpRequest(port_, "GET", "/state.json").body), "/orange/goals"),
              1);
}

TEST_F(LiveFeed, ATakenPortIsReportedOnceAndTriedAgainWhenSetAgain) {
    port_ = freePort();
    const std::string line = "bwk_feed_port " + std::to_string(port_);
    auto other = std::make_unique<PortHolder>(port_);
    run(line);
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] feed: cannot listen on 127.0.0.1:" +
                                std::to_string(port_) + ": " + addressInUseText() + "\n");
    // Everything else goes on.
    run("sim_match local");
    run("sim_stat Goal orange");
    EXPECT_EQ(stat("orangePoints"), "5");
    EXPECT_EQ(takeOutput(), "");

    other.reset();
    run(line);
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] feed: " + address() + "\n");
    FeedSocket client(port_);
    EXPECT_EQ(field(nextState(client), "/orange/points"), 5);
}

TEST_F(LiveFeed, UnloadClosesEveryClientAndTheNextLoadListensOnTheSavedPort) {
    listen();
    run("sim_match local");
    run("sim_stat Goal orange");
    FeedSocket client(port_);
    ASSERT_EQ(field(nextState(client), "/seq"), 2);

    run("sim_unload");
    EXPECT_EQ(client.next(), std::nullopt);
    EXPECT_TRUE(client.closed());
    EXPECT_TRUE(connectionRefused(port_));
    takeOutput();

    run("sim_load");
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] feed: " + address() + "\n");
    FeedSocket again(port_);
    // A new load numbers its states afresh, from its fresh board; the night
    // keeps the board the unload recorded.
    json::value state = nextState(again);
    json::value fresh = json::parse(kFreshState);
    EXPECT_EQ(field(state, "/night/0/cause"), "unload");
    EXPECT_EQ(field(state, "/standings/orange/won"), 1);
    for (auto* object : {&state.as_object(), &fresh.as_object()}) {
        object->erase("match");
        object->erase("night");
        object->erase("standings");
    }
    EXPECT_EQ(state, fresh);
}

#ifndef _WIN32
TEST_F(LiveFeed, AProgramTheGameStartsHoldsNoneOfTheFeedsSockets) {
    listen();
    FeedSocket client(port_);
    ASSERT_TRUE(client.next());
    // Any program started from the game's process while the feed listens.
    TempDir elsewhere;
    HostsimProcess child({"--no-config", "--root", elsewhere.path().string()}, elsewhere.path());
    // Checked once the program runs. The spawn returns while the child is
    // still starting, and until its start is over the system may still hold
    // the sockets marked to close on it: on a busy machine the listener can
    // outlive the feed's close by tens of milliseconds. A socket the child
    // inherited stays as long as the child.
    child.send("bwk_goal_value\n");
    ASSERT_TRUE(child.waitForOutput("bwk_goal_value = "));
    run("bwk_feed_port 0");
    EXPECT_TRUE(connectionRefused(port_));
    EXPECT_EQ(client.next(), std::nullopt);
    EXPECT_TRUE(client.closed());
    listen();
}
#endif

}  // namespace
