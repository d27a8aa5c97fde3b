// Random nights through the real program and the real plugin: matches that
// follow each other with new MatchGuids, goal replays and replays from match
// history, the game going away and coming back, the stream cut anywhere.
// After each connection the stream files and history.csv must be what a
// plain count gives: the counted stat messages outside replays since the
// last match start, scored with the point values.
//
// BWK_SESSION_SEEDS=N runs the seeds 1 to N (3 by default); BWK_SESSION_DUMP
// set prints each connection's messages on the error stream.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "brawlkeeper_fixture.h"
#include "stats_api_samples.h"

namespace {

using namespace bwktest;
namespace samples = bwktest::stats_api_samples;

// What the count sees: a stat event's name, its column and its points.
struct Named {
    const char* name;
    int column;  // -1: not counted
    int points;
};
constexpr Named kNames[] = {
    {"Demolish", 0, 1},    {"Demolition", 1, 3}, {"Goal", 2, 5},    {"Shot", -1, 0},
    {"Save", -1, 0},       {"EpicSave", -1, 0},  {"Assist", -1, 0}, {"OvertimeGoal", -1, 0},
    {"AerialGoal", -1, 0}, {"goal", -1, 0},      {"Goals", -1, 0},  {"MVP", -1, 0},
};

// The plain count, from the rules a streamer is told: nothing of the program's.
struct Count {
    Board board{};
    std::vector<std::string> history;
    std::string lastGuid;
    bool replay = false;
    bool matchHistory = false;

    void matchStart() {
        if (board != Board{}) {
            std::string line = "match start";
            for (std::int32_t cell : board) line += "," + std::to_string(cell);
            history.push_back(line);
        }
        board = {};
    }
    // Any message's MatchGuid, before its own effect.
    void guid(const std::string& guid, bool matchCreated) {
        if (matchHistory) return;
        bool differs = !guid.empty() && !lastGuid.empty() && guid != lastGuid;
        if (differs || (matchCreated && guid.empty())) matchStart();
        if (!guid.empty()) lastGuid = guid;
    }
    void stat(const Named& named, int team) {
        if (replay || matchHistory || named.column < 0) return;
        board[team * 4 + named.column] += 1;
        board[team * 4 + 3] += named.points;
    }
};

class Session {
  public:
    explicit Session(std::uint32_t seed) : random_(seed) {}

    // One connection's messages, ending outside any replay with a clock
    // message whose seconds say the connection's messages were all read.
    std::vector<std::string> connection(int sentinel) {
        std::vector<std::string> messages;
        int steps = pick(20, 90);
        for (int i = 0; i < steps; ++i) step(messages);
        if (count_.replay) send(messages, "GoalReplayEnd", guid_);
        if (count_.matchHistory) destroy(messages, historyGuid_);
        sendData(messages, clockData(guid_, sentinel), "ClockUpdatedSeconds");
        return messages;
    }
    const Count& count() const { return count_; }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  private:
    void step(std::vector<std::string>& out) {
        int roll = pick(0, 99);
        const std::string& guid = count_.matchHistory ? historyGuid_ : guid_;
        if (roll < 45) {
            stat(out, guid, kNames[pick(0, static_cast<int>(std::size(kNames)) - 1)], pick(0, 1));
        } else if (roll < 55) {
            // A goal: its message, GoalScored, and the replay with messages inside.
            stat(out, guid, kNames[2], pick(0, 1));
            send(out, "GoalScored", guid);
            send(out, "GoalReplayStart", guid);
            for (int i = pick(0, 3); i > 0; --i) {
                if (pick(0, 1)) update(out, guid, true);
                stat(out, guid, kNames[pick(0, 5)], pick(0, 1));
            }
            send(out, pick(0, 2) ? "GoalReplayEnd" : "CountdownBegin", guid);
        } else if (roll < 63) {
            update(out, guid, count_.replay ? pick(0, 1) == 0 : pick(0, 9) == 0);
        } else if (roll < 70) {
            sendData(out, clockData(guid, pick(0, 299), pick(0, 5) == 0), "ClockUpdatedSeconds");
        } else if (roll < 76) {
            for (const char* noise : {"CrossbarHit", "BallHit", "MatchPaused", "RoundStarted"}) {
                if (pick(0, 1)) send(out, noise, guid);
            }
        } else if (roll < 82 && !count_.matchHistory) {
            // A new match: announced, or found from a message while the
            // connection was down.
            guid_ = samples::matchGuid(pick(100, 100000));
            if (pick(0, 3)) {
                send(out, "MatchCreated", guid_);
            } else {
                stat(out, guid_, kNames[pick(0, 2)], pick(0, 1));
            }
        } else if (roll < 85) {
            send(out, "MatchCreated", guid);  // rejoined the same match
        } else if (roll < 87 && !count_.matchHistory) {
            send(out, "MatchCreated", "");  // an offline match
        } else if (roll < 91) {
            destroy(out, guid);
        } else if (roll < 94 && !count_.matchHistory) {
            historyGuid_ = samples::matchGuid(pick(100, 100000));
            send(out, "ReplayCreated", historyGuid_);
        } else {
            for (int i = pick(1, 3); i > 0; --i) stat(out, guid, kNames[pick(0, 2)], pick(0, 1));
        }
    }

    // DATA's envelope, Data as a string mostly and now and then as the object.
    void sendData(std::vector<std::string>& out, const std::string& data, const char* event) {
        out.push_back(pick(0, 4) ? samples::envelope(event, data)
                                 : samples::envelopeWithDataObject(event, data));
    }
    void send(std::vector<std::string>& out, const char* event, const std::string& guid) {
        std::string_view name(event);
        // Loaded from its own message on: its MatchGuid starts nothing.
        if (name == "ReplayCreated") count_.matchHistory = true;
        count_.guid(guid, name == "MatchCreated");
        if (name == "GoalReplayStart" || name == "ReplayCreated") count_.replay = true;
        if (name == "GoalReplayEnd" || name == "CountdownBegin" || name == "RoundStarted" ||
            name == "MatchCreated") {
            count_.replay = false;
        }
        sendData(out, R"({"MatchGuid":")" + guid + R"("})", event);
    }
    void destroy(std::vector<std::string>& out, const std::string& guid) {
        send(out, "MatchDestroyed", guid);
        count_.matchHistory = false;
    }
    void stat(std::vector<std::string>& out, const std::string& guid, const Named& named,
              int team) {
        count_.guid(guid, false);
        count_.stat(named, team);
        std::string target = team ? R"({"Name":"O","Shortcut":5,"TeamNum":1})" : R"({"Name":"B"})";
        sendData(out,
                 R"({"MatchGuid":")" + guid + R"(","EventName":")" + named.name +
                     R"(","MainTarget":)" + target + "}",
                 "StatfeedEvent");
    }
    void update(std::vector<std::string>& out, const std::string& guid, bool replay) {
        count_.guid(guid, false);
        count_.replay = replay;
        if (pick(0, 9) == 0) {
            out.push_back(samples::updateState4v4(guid, pick(0, 299), false, replay));
            return;
        }
        sendData(out,
                 R"({"MatchGuid":")" + guid + R"(","Players":[],"Game":{"TimeSeconds":)" +
                     std::to_string(pick(0, 299)) + (replay ? R"(,"bReplay":true)" : "") + "}}",
                 "UpdateState");
    }
    std::string clockData(const std::string& guid, int seconds, bool overtime = false) {
        count_.guid(guid, false);
        return R"({"MatchGuid":")" + guid + R"(","TimeSeconds":)" + std::to_string(seconds) +
               (overtime ? R"(,"bOvertime":true})" : "}");
    }

    std::mt19937 random_;
    Count count_;
    std::string guid_ = samples::matchGuid(1);
    std::string historyGuid_;
};

std::string clockText(int seconds) {
    std::string rest = std::to_string(seconds % 60);
    return std::to_string(seconds / 60) + ":" + (rest.size() == 1 ? "0" : "") + rest;
}

std::vector<std::uint32_t> sessionSeeds() {
    const char* given = std::getenv("BWK_SESSION_SEEDS");
    int count = given ? std::atoi(given) : 3;
    std::vector<std::uint32_t> seeds;
    for (int seed = 1; seed <= std::max(count, 1); ++seed) seeds.push_back(seed);
    return seeds;
}

class RandomSessions : public BrawlkeeperFixture,
                       public ::testing::WithParamInterface<std::uint32_t> {};

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSessions, ::testing::ValuesIn(sessionSeeds()));

TEST_P(RandomSessions, TheFilesAreAPlainCountOfTheMessagesOutsideReplays) {
    const std::uint32_t seed = GetParam();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (BWK_SESSION_SEEDS runs more)");
    Session session(seed);
    const GameTransport transport = seed % 2 ? GameTransport::Tcp : GameTransport::WebSocket;
    saveSettings();
    startGame(transport);
    startProgram();
    int connections = session.pick(1, 3);
    for (int k = 1; k <= connections; ++k) {
        SCOPED_TRACE("connection " + std::to_string(k));
        waitConnected(k);
        const int sentinel = 600 + k;
        std::vector<std::string> messages = session.connection(sentinel);
        Delivery delivery =
            Delivery::randomSizes(seed * 100 + k, static_cast<std::size_t>(session.pick(1, 8192)));
        if (transport == GameTransport::WebSocket) {
            delivery.framePayload = static_cast<std::size_t>(session.pick(0, 3) * 700);
        }
        if (std::getenv("BWK_SESSION_DUMP")) {
            for (const auto& m : messages) std::cerr << m.substr(0, 300) << "\n";
        }
        ASSERT_TRUE(game().serve(messages, delivery));
        ASSERT_TRUE(waitForStreams(session.count().board, clockText(sentinel)))
            << testing::PrintToString(streams()) << ", not "
            << testing::PrintToString(streamTexts(session.count().board, clockText(sentinel)))
            << ", after " << messages.size() << " messages";
        EXPECT_EQ(historyLines(), session.count().history);
        if (k < connections) game().dropConnection();
    }
    ProcessResult end = stop();
    EXPECT_EQ(end.exitCode, 0) << end.err;
}

}  // namespace
