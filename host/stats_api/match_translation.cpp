// [x] a match from any MatchGuid or UpdateState; a new match from MatchCreated or a new MatchGuid
// [x] replays, goal replays and match history, never counted
// [x] the clock from ClockUpdatedSeconds and, once a connection, from UpdateState
// [ ] the game's own player ids: events name no stable player, so PRIs are by team only
#include "match_translation.h"

namespace stats_api {

void MatchTranslator::connected() {
    clockShownThisConnection_ = false;
}

void MatchTranslator::connectionLost() {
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
            replayShown_ = event.replay;
            game_.setSecondsRemaining(event.overtime ? 0 : event.timeSeconds);
            if (!clockShownThisConnection_) {
                clockShownThisConnection_ = true;
                game_.runClockUpdate();
            }
            break;
        case StatsEventKind::GoalReplayStart:
        case StatsEventKind::ReplayCreated:
            replayShown_ = true;
            break;
        case StatsEventKind::GoalReplayEnd:
        case StatsEventKind::CountdownBegin:
        case StatsEventKind::RoundStarted:
        case StatsEventKind::MatchCreated:
            replayShown_ = false;
            break;
        case StatsEventKind::MatchDestroyed:
            historyReplay_ = false;
            setMatch(false);
            break;
        case StatsEventKind::Other:
            break;
    }
}

}  // namespace stats_api
