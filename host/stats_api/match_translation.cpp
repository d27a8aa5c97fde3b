// [x] a match from any MatchGuid or UpdateState; a new match from MatchCreated or a new MatchGuid
// [x] replays, goal replays and match history, never counted
// [x] the clock from ClockUpdatedSeconds and, once a connection, from UpdateState
// [x] the teams from UpdateState; a replay's start and end; a match destroyed or lost
// [ ] the game's own player ids: events name no stable player, so PRIs are by team only
#include "match_translation.h"

namespace stats_api {

void MatchTranslator::connected() {
    clockShownThisConnection_ = false;
}

void MatchTranslator::connectionLost() {
    // The plugin hears of the match's end at once, as at a MatchDestroyed.
    if (match_) game_.runMatchDestroyed();
    setMatch(false);
    // A lost connection is mostly the game closed: whatever replay it had
    // loaded is gone with it.
    historyReplay_ = false;
}

void MatchTranslator::setMatch(bool exists) {
    if (exists == match_) return;
    match_ = exists;
    game_.setOnlineMatch(exists);
}

void MatchTranslator::setReplayShown(bool shown) {
    if (shown == replayShown_) return;
    replayShown_ = shown;
    game_.runReplay(shown);
}

// The run's first MatchGuid is not a new one: a program started mid-match
// keeps the board it was started with.
bool MatchTranslator::startsMatch(const StatsEvent& event) const {
    if (historyReplay_) return false;
    bool newGuid = !event.matchGuid.empty() && !lastGuid_.empty() && event.matchGuid != lastGuid_;
    if (event.kind == StatsEventKind::MatchCreated) return event.matchGuid.empty() || newGuid;
    return newGuid;
}

void MatchTranslator::handle(const StatsEvent& event) {
    const StatsEventKind kind = event.kind;
    // Loaded before anything else, so that the replay's own MatchGuid starts
    // nothing.
    if (kind == StatsEventKind::ReplayCreated) historyReplay_ = true;

    bool start = startsMatch(event);
    if (!event.matchGuid.empty() && !historyReplay_) lastGuid_ = event.matchGuid;
    if (kind != StatsEventKind::MatchDestroyed &&
        (!event.matchGuid.empty() || kind == StatsEventKind::UpdateState)) {
        setMatch(true);
    }
    if (start) game_.runMatchStart();

    switch (kind) {
        case StatsEventKind::StatfeedEvent:
            if (!replayShown_ && !historyReplay_) {
                game_.runStatTicker(event.statName, event.receiverTeam, event.otherTeam);
            }
            break;
        case StatsEventKind::ClockUpdatedSeconds:
            game_.setSecondsRemaining(event.overtime ? 0 : event.timeSeconds);
            game_.runClockUpdate();
            break;
        case StatsEventKind::UpdateState:
            setReplayShown(event.replay);
            game_.setTeams(event.teams);
            game_.setSecondsRemaining(event.overtime ? 0 : event.timeSeconds);
            if (!clockShownThisConnection_) {
                clockShownThisConnection_ = true;
                game_.runClockUpdate();
            }
            break;
        case StatsEventKind::GoalReplayStart:
        case StatsEventKind::ReplayCreated:
            setReplayShown(true);
            break;
        case StatsEventKind::GoalReplayEnd:
        case StatsEventKind::CountdownBegin:
        case StatsEventKind::RoundStarted:
        case StatsEventKind::MatchCreated:
            setReplayShown(false);
            break;
        case StatsEventKind::MatchDestroyed:
            historyReplay_ = false;
            game_.runMatchDestroyed();
            setMatch(false);
            break;
        case StatsEventKind::Other:
            break;
    }
}

}  // namespace stats_api
