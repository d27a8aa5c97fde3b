// The connection to the game against the fake game over loopback: what the
// game sends arrives whole, the console's lines follow each change, attempts
// come a second apart, the game hears nothing of ours, and stop() ends it
// at once whatever the game does.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <string>
#include <vector>

#include "fake_game.h"
#include "stats_api_link.h"

namespace {

using namespace std::chrono_literals;
using bwktest::Delivery;
using bwktest::FakeGame;
using bwktest::GameTransport;
using stats_api_link::StatsApiLink;
using Clock = std::chrono::steady_clock;

// Everything the link reports, in order.
struct Recorder : stats_api_link::StatsApiListener {
    // Status lines and the other reports share one list, so a test can check their order against
    // each other, such as the console's line coming before "connected".
    std::vector<std::string> events;  // lines, "connected", "lost", "malformed: ..."
    // Chunks are run together and their bounds forgotten, since TCP may cut the stream anywhere.
    // WebSocket messages keep their bounds in the list below.
    std::string bytes;
    std::vector<std::string> messages;
    // Kept apart from events so that a test can wait for the nth connection, and can clear events
    // without losing the count.
    int connects = 0;

    void onStatusLine(std::string_view line) override { events.emplace_back(line); }
    void onConnected() override {
        ++connects;
        events.emplace_back("connected");
    }
    void onBytes(std::string_view chunk) override { bytes += chunk; }
    void onMessage(std::string_view message) override { messages.emplace_back(message); }
    void onMalformedMessage(std::string_view reason) override {
        events.push_back("malformed: " + std::string(reason));
    }
    void onLost() override { events.emplace_back("lost"); }
};

// A short session as the game writes it, with an UpdateState of a 4v4
// match's size among stat messages.
std::vector<std::string> session() {
    // Eight players, on teams 0 and 1 in turn, each with 1000 letters of padding. That takes this
    // one message past 8000 bytes, so that small writes cut it many times.
    std::string players;
    for (int i = 0; i < 8; ++i) {
        if (i) players += ",";
        players += R"({"Name":"Player )" + std::to_string(i) +
                   R"(","PrimaryId":"Steam|7656119|0","Shortcut":)" + std::to_string(i) +
                   R"(,"TeamNum":)" + std::to_string(i % 2) +
                   R"(,"Score":120,"Goals":1,"Loadout":{"Car":"Octane","Wheels":")" +
                   std::string(1000, 'w') + R"("}})";
    }
    const std::string guid = R"("MatchGuid":"0123456789ABCDEF0123456789ABCDEF")";
    // One name holds escaped quotes, and the last message is built by the other envelope helper,
    // so both forms have to come through unaltered.
    return {
        bwktest::gameEnvelope("MatchCreated", "{" + guid + "}"),
        bwktest::gameEnvelope("UpdateState",
                              "{" + guid + R"(,"Players":[)" + players +
                                  R"(],"Game":{"TimeSeconds":300,"bReplay":false}})"),
        bwktest::gameEnvelope(
            "StatfeedEvent",
            "{" + guid +
                R"(,"EventName":"Demolish","Type":"Demolition","MainTarget":{"Name":"Player \"1\"","Shortcut":1,"TeamNum":1},"SecondaryTarget":{"Name":"Player 2","Shortcut":2}})"),
        bwktest::gameEnvelopeWithObject("ClockUpdatedSeconds",
                                        "{" + guid + R"(,"TimeSeconds":299})"),
    };
}

// Compared without printing kilobytes of envelopes on a failure.
void expectSameMessages(const std::vector<std::string>& got, const std::vector<std::string>& sent) {
    // ASSERT leaves only this helper, not the test that called it. It is needed here because the
    // loop indexes both lists by the length of one.
    ASSERT_EQ(got.size(), sent.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(got[i] == sent[i])
            << "message " << i << ": " << got[i].size() << " bytes, not " << sent[i].size();
    }
}

void expectSameBytes(const std::string& got, const std::string& sent) {
    // With both ends given, mismatch stops at the end of the shorter text. If 10 of 12 bytes came
    // and all were right, the first difference is reported at 10.
    auto differ = std::mismatch(got.begin(), got.end(), sent.begin(), sent.end());
    EXPECT_TRUE(got == sent) << got.size() << " bytes, not " << sent.size()
                             << "; the first difference at " << (differ.first - got.begin());
}

std::string joined(const std::vector<std::string>& messages) {
    std::string all;
    for (const auto& m : messages) all += m;
    return all;
}

// What a WebSocket connection got from us must be its handshake request, whole, and no more.
void expectOnlyAHandshake(const std::string& sent, const FakeGame& game) {
    // rfind from position 0 can match only at the start, so this asks whether the request begins
    // with that line.
    EXPECT_EQ(sent.rfind("GET / HTTP/1.1\r\n", 0), 0u) << sent;
    EXPECT_NE(sent.find("\r\nHost: 127.0.0.1:" + std::to_string(game.port()) + "\r\n"),
              std::string::npos)
        << sent;
    // The first blank line must also be the last four bytes. Anything sent after the request, such
    // as a ping or a close frame, would put more bytes behind it and fail.
    EXPECT_EQ(sent.find("\r\n\r\n"), sent.size() - 4) << sent;
}

class StatsApiLinkTest : public ::testing::Test {
  protected:
    // Runs the link's context until done() holds or limit passes. What must
    // come gets a limit far beyond its time: a loaded machine stretches a
    // fake game's paced writes well past their pauses.
    template <class Done>
    bool runUntil(Done done, std::chrono::milliseconds limit = 30s) {
        // done() is asked before the clock, so a condition that already holds succeeds whatever
        // the limit. Handlers run inside this loop, on the test's own thread, so done() can read
        // the recorder without a lock.
        auto end = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() >= end) return false;
            // A context that ran out of work counts as stopped, and run_for() on it would return
            // at once without running anything queued since.
            io.restart();
            io.run_for(5ms);
        }
        return true;
    }
    // Waits the time out with a condition that never holds. Tests use it to give something
    // unwanted the chance to show up before they compare.
    void runFor(std::chrono::milliseconds time) {
        runUntil([] { return false; }, time);
    }
    StatsApiLink& connectTo(const std::string& address) {
        std::string error;
        auto parsed = stats_api_link::parseStatsApiAddress(address, error);
        EXPECT_TRUE(parsed) << error;
        // This destroys the link of an earlier round. Tests that connect in a loop have stopped
        // that one through timeToStop() first.
        link = std::make_unique<StatsApiLink>(io, *parsed, recorder);
        link->start();
        return *link;
    }
    // How long the context takes to run out of work after stop().
    std::chrono::milliseconds timeToStop() {
        // run_for() returns early once no work is left, so the time measured ends with the last
        // handler. A timer or a read left pending would hold it for the full 3 s, far over the 500
        // ms the tests allow.
        auto start = Clock::now();
        link->stop();
        io.restart();
        io.run_for(3s);
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    }

    // The order matters: members are destroyed from the last to the first, so the link goes while
    // the context and the recorder it was given still exist.
    boost::asio::io_context io;
    Recorder recorder;
    std::unique_ptr<StatsApiLink> link;
};

TEST_F(StatsApiLinkTest, TcpBytesArriveWholeHoweverTheGameCutsThemAndTheGameHearsNothing) {
    // The same session in different cuts, down to single bytes. The seeds are fixed and shown in
    // the trace, so a failing row can be picked out and run again.
    const Delivery deliveries[] = {
        Delivery::eachMessage(),
        Delivery::allAtOnce(),
        Delivery::inSizes({1, 2, 3, 7, 500}, 1ms),
        Delivery::randomSizes(23, 300),
        Delivery::randomSizes(24, 5000, 1ms),
    };
    for (const Delivery& delivery : deliveries) {
        SCOPED_TRACE(testing::Message()
                     << "cut " << static_cast<int>(delivery.cut) << " seed " << delivery.seed);
        recorder = Recorder();
        FakeGame game(GameTransport::Tcp);
        connectTo(game.address());
        ASSERT_TRUE(runUntil([&] { return recorder.connects == 1; }));
        std::vector<std::string> messages = session();
        game.startServing(messages, delivery);
        std::string all = joined(messages);
        // Waits for at least the expected size, not exactly it, so that surplus bytes end the wait
        // and fail in the comparison instead of running into the time limit.
        ASSERT_TRUE(runUntil([&] { return recorder.bytes.size() >= all.size(); }));
        ASSERT_TRUE(game.waitServed());
        // A little longer, so that repeated bytes or a further status line would be in the record
        // before it is compared.
        runFor(50ms);
        expectSameBytes(recorder.bytes, all);
        EXPECT_EQ(recorder.events, (std::vector<std::string>{connectedLine(game), "connected"}));
        EXPECT_LT(timeToStop(), 500ms);
        // Only once our side has closed is the record of what it sent complete.
        ASSERT_TRUE(game.waitForClientClose());
        // One connection that sent nothing. An empty list would mean that no connection was made
        // at all.
        EXPECT_EQ(game.received(), std::vector<std::string>{""});
    }
}

// The link sees its connection made before the game's thread has taken
// it; a serve asked for in between waits for the connection, as it does
// here, where the link has not even started.
TEST_F(StatsApiLinkTest, TheFakeGameServesAConnectionItHasNotTakenYet) {
    for (GameTransport transport : {GameTransport::Tcp, GameTransport::WebSocket}) {
        SCOPED_TRACE(transport == GameTransport::Tcp ? "tcp" : "ws");
        recorder = Recorder();
        FakeGame game(transport);
        const std::vector<std::string> messages = session();
        game.startServing(messages);
        connectTo(game.address());
        ASSERT_TRUE(runUntil([&] {
            // One condition for both transports: TCP fills only bytes and WebSocket only messages,
            // so the other half stays false.
            return recorder.bytes.size() >= joined(messages).size() ||
                   recorder.messages.size() >= messages.size();
        }));
        ASSERT_TRUE(game.waitServed());
        if (transport == GameTransport::Tcp) {
            expectSameBytes(recorder.bytes, joined(messages));
        } else {
            expectSameMessages(recorder.messages, messages);
        }
        EXPECT_LT(timeToStop(), 500ms);
    }
}

TEST_F(StatsApiLinkTest, WebSocketMessagesArriveWholeAndTheGameHearsOnlyTheHandshake) {
    // With 100 bytes to a frame, the UpdateState of over 8000 has to be put together from more
    // than 80 frames, while the writes of 3 and 1000 bytes end in the middle of frames.
    Delivery fragmented = Delivery::inSizes({3, 1000}, 1ms);
    fragmented.framePayload = 100;
    const Delivery deliveries[] = {
        Delivery::eachMessage(1ms),
        Delivery::allAtOnce(),
        Delivery::randomSizes(5, 200),
        fragmented,
    };
    for (const Delivery& delivery : deliveries) {
        SCOPED_TRACE(testing::Message() << "cut " << static_cast<int>(delivery.cut));
        recorder = Recorder();
        FakeGame game(GameTransport::WebSocket);
        connectTo(game.address());
        ASSERT_TRUE(runUntil([&] { return recorder.connects == 1; }));
        std::vector<std::string> messages = session();
        game.startServing(messages, delivery);
        ASSERT_TRUE(runUntil([&] { return recorder.messages.size() >= messages.size(); }));
        ASSERT_TRUE(game.waitServed());
        runFor(50ms);
        expectSameMessages(recorder.messages, messages);
        EXPECT_EQ(recorder.events, (std::vector<std::string>{connectedLine(game), "connected"}));
        EXPECT_LT(timeToStop(), 500ms);
        ASSERT_TRUE(game.waitForClientClose());
        auto sent = game.received();
        ASSERT_EQ(sent.size(), 1u);
        expectOnlyAHandshake(sent[0], game);
    }
}

TEST_F(StatsApiLinkTest, AWebSocketMessageOverOneMebibyteIsSkippedAndTheConnectionGoesOn) {
    const std::size_t limit = stats_api_link::kMessageLimit;
    FakeGame game(GameTransport::WebSocket);
    connectTo(game.address());
    ASSERT_TRUE(runUntil([&] { return recorder.connects == 1; }));
    // The limit itself still passes and one byte more does not. Each text has a letter of its own,
    // so a message delivered in place of another would show.
    const std::string atTheLimit(limit, 'a');
    const std::string overIt(limit + 1, 'b');
    const std::string huge(2 * limit, 'c');
    // In 64 KiB frames a message at the limit takes 16 of them, and no single frame is near the
    // limit. The size has to be added up over the whole message, not judged frame by frame.
    for (std::size_t framePayload : {std::size_t{0}, std::size_t{64 * 1024}}) {
        SCOPED_TRACE(framePayload);
        // The connection stays the same for both rounds, so the lists are emptied but connects is
        // not.
        recorder.messages.clear();
        recorder.events.clear();
        Delivery delivery = Delivery::eachMessage();
        delivery.framePayload = framePayload;
        // Each message that is too long has a good one after it, which shows that skipping ends
        // exactly where the long one does.
        game.startServing({"first", overIt, atTheLimit, huge, "last"}, delivery);
        // The link reads only while the context runs here, so this has to come before
        // waitServed(). With over 4 MiB to send, a game that nobody reads from would fill the
        // socket's buffers and never finish.
        ASSERT_TRUE(runUntil(
            [&] { return !recorder.messages.empty() && recorder.messages.back() == "last"; }));
        ASSERT_TRUE(game.waitServed());
        ASSERT_EQ(recorder.messages.size(), 3u);
        EXPECT_EQ(recorder.messages[0], "first");
        EXPECT_TRUE(recorder.messages[1] == atTheLimit) << recorder.messages[1].size();
        EXPECT_EQ(recorder.messages[2], "last");
        // One report for each skipped message, and no "lost" between them.
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"malformed: a message over 1 MiB",
                                                             "malformed: a message over 1 MiB"}));
    }
    EXPECT_EQ(recorder.connects, 1);
}

// Its test runs once for each transport and asks GetParam() where they differ: bytes or messages
// received, silence or a handshake sent.
class StatsApiLinkOverEitherTransport : public StatsApiLinkTest,
                                        public ::testing::WithParamInterface<GameTransport> {};

TEST_P(StatsApiLinkOverEitherTransport, TheConsoleShowsOneLineForEachChangeAsTheGameComesAndGoes) {
    FakeGame game(GetParam());
    game.goAway();
    connectTo(game.address());
    // Three failed attempts show one line.
    runFor(2500ms);
    EXPECT_EQ(recorder.events, std::vector<std::string>{waitingLine(game)});

    game.comeBack();
    // The next attempt may be up to a second away when the game returns, so 3 s leaves room for it
    // and still fails if the attempts come much further apart.
    ASSERT_TRUE(runUntil([&] { return recorder.connects == 1; }, 3s));
    const std::vector<std::string> messages = session();
    game.serve({messages[0]});
    // The message must have arrived before the game goes away, or it could be lost with the
    // connection and the comparison at the end would fail.
    ASSERT_TRUE(runUntil([&] { return !recorder.bytes.empty() || !recorder.messages.empty(); }));

    // The game closes mid-night: lost, then one waiting line however long it is gone.
    game.goAway();
    runFor(2500ms);
    game.comeBack();
    ASSERT_TRUE(runUntil([&] { return recorder.connects == 2; }, 3s));
    game.serve({messages[2]});
    // The record runs on over both connections, so the second message is expected behind the
    // first.
    ASSERT_TRUE(runUntil([&] {
        return recorder.bytes == messages[0] + messages[2] || recorder.messages.size() == 2;
    }));
    // Dropped while the game goes on listening: connected again, with no waiting between.
    game.dropConnection();
    ASSERT_TRUE(runUntil([&] { return recorder.connects == 3; }, 3s));
    // Each change gives the console's line first and then the callback. The second "lost" has no
    // waiting line after it because the very next attempt succeeds.
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{waitingLine(game), connectedLine(game), "connected",
                                        lostLine(game), "lost", waitingLine(game),
                                        connectedLine(game), "connected", lostLine(game), "lost",
                                        connectedLine(game), "connected"}));
    if (GetParam() == GameTransport::WebSocket) {
        expectSameMessages(recorder.messages, {messages[0], messages[2]});
    } else {
        expectSameBytes(recorder.bytes, messages[0] + messages[2]);
    }

    // The game heard nothing but handshakes.
    EXPECT_LT(timeToStop(), 500ms);
    ASSERT_TRUE(game.waitForClientClose());
    auto sent = game.received();
    // One entry for each connection made: after each of the two returns and after the drop.
    // Attempts made while the game was away never reached it.
    EXPECT_EQ(sent.size(), 3u);
    for (const auto& bytes : sent) {
        if (GetParam() == GameTransport::WebSocket) {
            expectOnlyAHandshake(bytes, game);
        } else {
            EXPECT_EQ(bytes, "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, StatsApiLinkOverEitherTransport,
                         ::testing::Values(GameTransport::Tcp, GameTransport::WebSocket),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names. Without this function the two runs would be called 0 and 1.
                             return info.param == GameTransport::Tcp ? "Tcp" : "WebSocket";
                         });

TEST_F(StatsApiLinkTest, AttemptsComeASecondApartAndAHungHandshakeCountsAsFailed) {
    FakeGame game(GameTransport::WebSocket);
    // The game takes the connection but leaves the upgrade request unanswered, so each attempt
    // gets past TCP and then hangs.
    game.holdHandshakes(true);
    connectTo(game.address());
    runFor(3500ms);
    // Attempts at 0, 1, 2 and 3 s, each given up after a second.
    auto attempts = game.received();
    // Four attempts fit into 3.5 s; one fewer or one more is allowed for a slow machine.
    EXPECT_GE(attempts.size(), 3u);
    EXPECT_LE(attempts.size(), 5u);
    for (const auto& sent : attempts) expectOnlyAHandshake(sent, game);
    // No "connected" may show, since a WebSocket connection counts only after its handshake. A
    // hanging game looks the same on the console as an absent one.
    EXPECT_EQ(recorder.events, std::vector<std::string>{waitingLine(game)});
    EXPECT_LT(timeToStop(), 500ms);
}

TEST_F(StatsApiLinkTest, AGameThatDropsEveryConnectionIsTriedOnceASecondNotInALoop) {
    FakeGame game(GameTransport::Tcp);
    connectTo(game.address());
    auto start = Clock::now();
    int dropped = 0;
    while (Clock::now() - start < 3500ms) {
        // Each connection is dropped once, as soon as the game's count passes the number dropped
        // so far.
        if (game.connections() > dropped) {
            game.dropConnection();
            ++dropped;
        }
        runFor(10ms);
    }
    // Without a pause between attempts, a turn of 10 ms could bring a new connection each time,
    // hundreds in 3.5 s. At one a second there are about four.
    EXPECT_GE(dropped, 3);
    EXPECT_LE(dropped, 5);
    // Each dropped connection was first reported as made, so none was dropped unseen by the link.
    EXPECT_EQ(recorder.connects, dropped);
}

TEST_F(StatsApiLinkTest, StopEndsAtOnceWhateverTheGameDoes) {
    for (GameTransport transport : {GameTransport::Tcp, GameTransport::WebSocket}) {
        SCOPED_TRACE(transport == GameTransport::Tcp ? "a silent game over tcp"
                                                     : "a silent game over ws");
        recorder = Recorder();
        FakeGame game(transport);
        connectTo(game.address());
        ASSERT_TRUE(runUntil([&] { return recorder.connects == 1; }));
        // Long enough for any keep-alive of ours to show.
        runFor(1500ms);
        EXPECT_LT(timeToStop(), 500ms);
        EXPECT_TRUE(game.waitForClientClose(2s));
        EXPECT_EQ(recorder.events, (std::vector<std::string>{connectedLine(game), "connected"}));
        auto sent = game.received();
        ASSERT_EQ(sent.size(), 1u);
        if (transport == GameTransport::WebSocket) {
            expectOnlyAHandshake(sent[0], game);
        } else {
            EXPECT_EQ(sent[0], "");
        }
    }
    {
        SCOPED_TRACE("a game that is not there");
        recorder = Recorder();
        FakeGame game(GameTransport::WebSocket);
        game.goAway();
        connectTo(game.address());
        // Long enough for the first attempt to be refused and too short for the second, so stop()
        // meets a link that is waiting out its second.
        runFor(300ms);
        EXPECT_LT(timeToStop(), 500ms);
    }
    // This comes last because GTEST_SKIP leaves the test where it stands; the cases above have run
    // by then.
    bwktest::StalledPort stalled;
    if (!stalled.stalled()) GTEST_SKIP() << "this system refuses or completes every connection";
    {
        SCOPED_TRACE("a computer that never answers");
        recorder = Recorder();
        std::string address = "tcp://127.0.0.1:" + std::to_string(stalled.port());
        connectTo(address);
        // The attempt is given up after a second, not after the system's minutes.
        ASSERT_TRUE(runUntil([&] { return !recorder.events.empty(); }, 1500ms));
        EXPECT_EQ(recorder.events,
                  std::vector<std::string>{"stats api: waiting for the game at " + address +
                                           " (is its Stats API switched on? see README)"});
        // Runs on into the next attempt, so that stop() has to break off a connect that is still
        // unanswered.
        runFor(500ms);
        EXPECT_LT(timeToStop(), 500ms);
    }
}

}  // namespace
