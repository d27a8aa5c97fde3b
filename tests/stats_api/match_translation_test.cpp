// The game world's calls the Stats API's events make, over whole sessions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match_translation.h"

namespace {

using stats_api::MatchTranslator;
using stats_api::StatsEvent;
using stats_api::StatsEventKind;
using Calls = std::vector<std::string>;
using Team = std::optional<std::uint8_t>;

// A missing team is written as "null", which keeps it apart from team 0. std::to_string turns the
// 8-bit number into digits, where streaming it would print a character.
std::string team(Team number) {
    return number ? std::to_string(*number) : "null";
}

// Writes every call down as a short line.
class RecordedGame : public stats_api::GameActions {
  public:
    Calls calls;
    // The exchange leaves the list empty, so each step is compared with its own calls and not with
    // those of earlier steps.
    Calls take() { return std::exchange(calls, {}); }

    void setOnlineMatch(bool exists) override { calls.push_back(exists ? "match" : "no match"); }
    void runMatchStart() override { calls.push_back("start"); }
    void setSecondsRemaining(std::int32_t seconds) override {
        calls.push_back("seconds " + std::to_string(seconds));
    }
    void runClockUpdate() override { calls.push_back("clock"); }
    void runStatTicker(const std::string& eventName, Team receiverTeam, Team otherTeam) override {
        calls.push_back("stat " + eventName + " " + team(receiverTeam) + " " + team(otherTeam));
    }
    // Only teams that name anyone: most sessions here have none.
    void setTeams(const std::vector<stats_api::StatsTeam>& teams) override {
        if (teams.empty()) return;
        std::string line = "teams";
        // Numbers and names are written in the order given, as in "teams 0:Blue 1:Red Devils".
        // Colours are left out, so these tests don't check them.
        for (const auto& t : teams) line += " " + std::to_string(t.teamNum) + ":" + t.name;
        calls.push_back(line);
    }
    void runReplay(bool shown) override { calls.push_back(shown ? "replay on" : "replay off"); }
    void runMatchDestroyed() override { calls.push_back("destroyed"); }
};

// Three online matches and one replay from match history, told apart by guid. Sessions without a
// guid use an empty string instead.
const std::string kA = "A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0";
const std::string kB = "B1B1B1B1B1B1B1B1B1B1B1B1B1B1B1B1";
const std::string kC = "C2C2C2C2C2C2C2C2C2C2C2C2C2C2C2C2";
const std::string kHistory = "D3D3D3D3D3D3D3D3D3D3D3D3D3D3D3D3";

// The other builders start from this one, so any field they don't set keeps the default of
// StatsEvent.
StatsEvent plain(StatsEventKind kind, std::string guid) {
    StatsEvent event;
    event.kind = kind;
    event.matchGuid = std::move(guid);
    return event;
}
StatsEvent created(std::string guid) {
    return plain(StatsEventKind::MatchCreated, guid);
}
StatsEvent destroyed(std::string guid) {
    return plain(StatsEventKind::MatchDestroyed, guid);
}
StatsEvent other(std::string guid) {
    return plain(StatsEventKind::Other, guid);
}
// Without otherPri the second team stays empty, and the recorded line ends in "null", as in "stat
// Goal 0 null".
StatsEvent stat(std::string guid, std::string name, Team receiver, Team otherPri = {}) {
    StatsEvent event = plain(StatsEventKind::StatfeedEvent, guid);
    event.statName = std::move(name);
    event.receiverTeam = receiver;
    event.otherTeam = otherPri;
    return event;
}
StatsEvent clock(std::string guid, std::int32_t seconds, bool overtime = false) {
    StatsEvent event = plain(StatsEventKind::ClockUpdatedSeconds, guid);
    event.timeSeconds = seconds;
    event.overtime = overtime;
    return event;
}
StatsEvent update(std::string guid, std::int32_t seconds, bool replay = false,
                  bool overtime = false) {
    StatsEvent event = plain(StatsEventKind::UpdateState, guid);
    event.timeSeconds = seconds;
    event.replay = replay;
    event.overtime = overtime;
    return event;
}

// The event is taken by value and returned with the teams added, so it can wrap any builder's
// result. The colour is a filler, as the recorder doesn't write it down.
StatsEvent named(StatsEvent event, std::vector<std::pair<int, std::string>> teams) {
    for (auto& [number, name] : teams) {
        event.teams.push_back({static_cast<std::uint8_t>(number), name, {0, 0, 0}});
    }
    return event;
}

// One step of a session: what happens, and the calls it makes.
struct Step {
    // calls is the exact list in order, so an empty one asserts that the step makes no recorded
    // call.
    enum What { Event, Connected, Lost } what = Event;
    StatsEvent event;
    Calls calls;
};
Step connected(Calls calls = {}) {
    return {Step::Connected, {}, std::move(calls)};
}
Step lost(Calls calls) {
    return {Step::Lost, {}, std::move(calls)};
}
Step on(StatsEvent event, Calls calls) {
    return {Step::Event, std::move(event), std::move(calls)};
}

// One translator lives through all the steps, so each expectation depends on the guids, replays
// and connections before it; moving or removing a step can change the later ones. The game is
// declared first because the translator calls it and must not outlive it. A mismatch doesn't stop
// the run, so one early fault may show up in several steps.
void play(const std::vector<Step>& steps) {
    RecordedGame game;
    MatchTranslator translator(game);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (step.what == Step::Connected) translator.connected();
        if (step.what == Step::Lost) translator.connectionLost();
        if (step.what == Step::Event) translator.handle(step.event);
        EXPECT_EQ(game.take(), step.calls) << "step " << i;
    }
}

// An UpdateState sets the seconds each time but runs the clock update just for the first one of
// the connection, which is why kB's first update gives "seconds 300" alone. ClockUpdatedSeconds
// runs it every time. In overtime the time passed on is 0, whatever the event says: 12 and 14 both
// become "seconds 0". Stats that arrive during a replay are dropped, and equal stats outside one
// each count. A second MatchCreated for kB does nothing, as that match has already started.
TEST(MatchTranslation, AWholeMatchWithAGoalReplayThenTheNext) {
    play({
        connected(),
        // The run's first MatchGuid is no new match: the board as loaded.
        on(created(kA), {"match"}),
        on(plain(StatsEventKind::CountdownBegin, kA), {}),
        on(update(kA, 300), {"seconds 300", "clock"}),
        on(named(update(kA, 300), {{0, "Blue"}, {1, "Red Devils"}}),
           {"teams 0:Blue 1:Red Devils", "seconds 300"}),
        on(plain(StatsEventKind::RoundStarted, kA), {}),
        on(clock(kA, 299), {"seconds 299", "clock"}),
        on(stat(kA, "Demolish", 1, 0), {"stat Demolish 1 0"}),
        on(stat(kA, "Demolish", 1, 0), {"stat Demolish 1 0"}),
        on(stat(kA, "Goal", 0), {"stat Goal 0 null"}),
        on(plain(StatsEventKind::GoalReplayStart, kA), {"replay on"}),
        on(stat(kA, "Goal", 0), {}),
        on(update(kA, 250, true), {"seconds 250"}),
        on(stat(kA, "Save", 1), {}),
        on(plain(StatsEventKind::GoalReplayEnd, kA), {"replay off"}),
        on(stat(kA, "Shot", 1), {"stat Shot 1 null"}),
        // A skipped replay's end is seen in the next UpdateState.
        on(update(kA, 180, true), {"replay on", "seconds 180"}),
        on(stat(kA, "Goal", 1), {}),
        on(update(kA, 180), {"replay off", "seconds 180"}),
        on(stat(kA, "Goal", 1), {"stat Goal 1 null"}),
        on(clock(kA, 0), {"seconds 0", "clock"}),
        on(clock(kA, 12, true), {"seconds 0", "clock"}),
        on(update(kA, 14, false, true), {"seconds 0"}),
        on(other(kA), {}),
        on(stat(kA, "Win", 1), {"stat Win 1 null"}),
        on(destroyed(kA), {"destroyed", "no match"}),
        on(created(kB), {"match", "start"}),
        on(update(kB, 300), {"seconds 300"}),
        on(stat(kB, "Goal", 0), {"stat Goal 0 null"}),
        on(created(kB), {}),
    });
}

// The first guid seen belongs to a match already under way, so the stat brings "match" but no
// "start", and the board isn't reset. The first UpdateState then shows the time at once, without
// waiting for a clock event.
TEST(MatchTranslation, StartedMidMatchKeepsTheBoardAndShowsTheClock) {
    play({
        connected(),
        on(stat(kA, "Goal", 1), {"match", "stat Goal 1 null"}),
        on(update(kA, 141), {"seconds 141", "clock"}),
        on(clock(kA, 140), {"seconds 140", "clock"}),
    });
}

// Losing the connection ends the match for the game, but its guid is remembered. When kA comes
// back, "match" returns without "start", and a later MatchCreated for kA is silent too. The clock
// update runs again with the first UpdateState after reconnecting, at 150, and not with the next,
// at 149.
TEST(MatchTranslation, AReconnectWithinTheMatchResetsNothing) {
    play({
        connected(),
        on(update(kA, 200), {"match", "seconds 200", "clock"}),
        on(stat(kA, "Demolish", 0, 1), {"stat Demolish 0 1"}),
        lost({"destroyed", "no match"}),
        on(stat(kA, "Demolish", 0, 1), {"match", "stat Demolish 0 1"}),
        connected(),
        on(update(kA, 150), {"seconds 150", "clock"}),
        // The game rejoined the same match.
        on(created(kA), {}),
        on(update(kA, 149), {"seconds 149"}),
    });
}

// Any event with a new guid can start a match, so the stat for kB gives "start" before its own
// call and the MatchCreated that follows adds nothing. For kC the first message is already its
// end: the board is started and then destroyed, with no "match" in between and so no "no match".
// The empty guid afterwards names no new match, so it gives "match" without "start".
TEST(MatchTranslation, AMatchBegunWhileDisconnectedStartsWithItsFirstMessage) {
    play({
        connected(),
        on(update(kA, 30), {"match", "seconds 30", "clock"}),
        lost({"destroyed", "no match"}),
        connected(),
        on(stat(kB, "Goal", 1), {"match", "start", "stat Goal 1 null"}),
        on(update(kB, 290), {"seconds 290", "clock"}),
        on(created(kB), {}),
        lost({"destroyed", "no match"}),
        connected(),
        // Begun and left while the connection was down.
        on(destroyed(kC), {"start", "destroyed"}),
        on(update("", 300), {"match", "seconds 300", "clock"}),
    });
}

// Here the end of the replay picture and the end of the replay session are separate. An
// UpdateState without the replay flag gives "replay off", yet stats and MatchCreated events stay
// ignored until the replay's own MatchDestroyed. The ignored kB isn't remembered either: its
// MatchCreated at the end still gives "start", while kA, known from before the replay, returns
// without one.
TEST(MatchTranslation, AReplayFromMatchHistoryStartsAndCountsNothing) {
    play({
        connected(),
        on(created(kA), {"match"}),
        on(stat(kA, "Goal", 0), {"stat Goal 0 null"}),
        on(destroyed(kA), {"destroyed", "no match"}),
        on(plain(StatsEventKind::ReplayCreated, kHistory), {"match", "replay on"}),
        on(update(kHistory, 120, false), {"replay off", "seconds 120", "clock"}),
        on(plain(StatsEventKind::CountdownBegin, kHistory), {}),
        on(stat(kHistory, "Goal", 1), {}),
        on(created(""), {}),
        on(created(kB), {}),
        on(destroyed(kHistory), {"destroyed", "no match"}),
        // Rejoining the match before the replay is no new match.
        on(created(kA), {"match"}),
        on(stat(kA, "Goal", 0), {"stat Goal 0 null"}),
        on(created(kB), {"start"}),
    });
}

// With no guid to compare, each MatchCreated counts as a new match and gives "start", even two in
// a row without a MatchDestroyed between them. It doesn't report an online match, and neither does
// the clock event; the UpdateState is what brings "match".
TEST(MatchTranslation, OfflineMatchesStartOnEveryMatchCreated) {
    play({
        connected(),
        on(created(""), {"start"}),
        on(clock("", 299), {"seconds 299", "clock"}),
        on(update("", 299), {"match", "seconds 299", "clock"}),
        on(stat("", "Goal", 1), {"stat Goal 1 null"}),
        on(stat("", "Goal", 1), {"stat Goal 1 null"}),
        on(created(""), {"start"}),
        on(destroyed(""), {"destroyed", "no match"}),
        on(created(""), {"start"}),
    });
}

// kA still exists when the replay opens, so "replay on" comes without a second "match". Losing the
// connection doesn't send "replay off" by itself: that call comes with the next match's first
// event, after "match" and "start". The goal that follows counts, which shows that the replay no
// longer holds stats back.
TEST(MatchTranslation, AHistoryReplayEndsWithTheConnection) {
    play({
        connected(),
        on(created(kA), {"match"}),
        on(plain(StatsEventKind::ReplayCreated, kHistory), {"replay on"}),
        lost({"destroyed", "no match"}),
        connected(),
        on(created(kB), {"match", "start", "replay off"}),
        on(plain(StatsEventKind::RoundStarted, kB), {}),
        on(stat(kB, "Goal", 1), {"stat Goal 1 null"}),
    });
}

}  // namespace
