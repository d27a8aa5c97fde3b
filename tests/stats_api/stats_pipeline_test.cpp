// The reading end to end: bytes and WebSocket messages to the game world's
// calls, and the one console line about what was skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats_api_samples.h"
#include "stats_pipeline.h"

namespace {

namespace samples = bwktest::stats_api_samples;
using Lines = std::vector<std::string>;

// Stands in for the game and keeps only the stat ticker calls and a count of match starts. The
// other calls are empty, so whatever the pipeline sends there has no effect on the test.
class CountedGoals : public stats_api::GameActions {
  public:
    // One entry for each ticker call, the event name and the receiver's team: "Goal 1", or
    // "Demolish null" when there is no team.
    Lines stats;
    int starts = 0;

    void setOnlineMatch(bool) override {}
    void runMatchStart() override { ++starts; }
    void setSecondsRemaining(std::int32_t) override {}
    void runClockUpdate() override {}
    void runStatTicker(const std::string& eventName, std::optional<std::uint8_t> receiverTeam,
                       std::optional<std::uint8_t>) override {
        stats.push_back(eventName + " " + (receiverTeam ? std::to_string(*receiverTeam) : "null"));
    }
    void setTeams(const std::vector<stats_api::StatsTeam>&) override {}
    void runReplay(bool) override {}
    void runMatchDestroyed() override {}
};

TEST(StatsPipeline, AFieldOfTheWrongTypeSkipsItsMessageOnly) {
    CountedGoals game;
    Lines lines;
    stats_api::StatsPipeline pipeline(game,
                                      [&](const std::string& line) { lines.push_back(line); });
    const std::string guid = samples::matchGuid(9);
    const std::string badTeam =
        samples::envelope("StatfeedEvent", R"({"EventName":"Goal","MainTarget":{"TeamNum":1.5}})");
    // The malformed message lies between two good ones with nothing to separate them, so the
    // reader must find each end from the bytes and go on after the bad one.
    const std::string stream = samples::statfeedEvent(guid, "Goal", 1) + badTeam +
                               samples::statfeedEvent(guid, "Demolish", std::nullopt);
    pipeline.connected();
    // Pieces of seven bytes cut through keys, numbers and escapes, so messages must be put
    // together across calls.
    for (std::size_t at = 0; at < stream.size(); at += 7) pipeline.readBytes(stream.substr(at, 7));
    EXPECT_EQ(game.stats, (Lines{"Goal 1", "Demolish null"}));
    EXPECT_EQ(
        lines,
        Lines{"stats api: skipped a malformed message: MainTarget.TeamNum is not a team number"});

    pipeline.connectionLost();
    pipeline.connected();
    pipeline.readMessage(samples::statfeedEvent(guid, "Shot", 0));
    pipeline.readMessage(R"({"Event":"StatfeedEvent","Data":7})");
    pipeline.readMessage(badTeam);
    EXPECT_EQ(game.stats, (Lines{"Goal 1", "Demolish null", "Shot 0"}));
    // Two messages were skipped on the second connection but only one line was added, and it names
    // the first of them. Reconnecting is what allowed a new line.
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.back(),
              "stats api: skipped a malformed message: Data is neither a string nor an object");
    EXPECT_EQ(game.starts, 0);
}

}  // namespace
