/*
 * Keeps the followed match in current. A read fills reading from the host and swaps the two only
 * when they differ, so an unchanged match gives no notice. Replay and destroy events edit current
 * directly, again with a notice only on a difference; forgetting the match gives none.
 */
#include "score/game_match.h"

#include <cmath>

#include "score/change_notice.h"

namespace brawlkeeper {

namespace {

GameMatch current;
// Where the host's answers are read into, to be compared with the match as
// it stands: its strings keep their buffers from read to read.
GameMatch reading;

void readTeams(ServerWrapper match, std::vector<MatchTeam>& teams) {
    ArrayWrapper<TeamWrapper> found = match.GetTeams();
    int count = 0;
    for (int i = 0, end = found.Count(); i < end && count < kMaxMatchTeams; ++i) {
        TeamWrapper team = found.Get(i);
        if (team.IsNull()) continue;
        if (teams.size() <= static_cast<std::size_t>(count)) teams.emplace_back();
        MatchTeam& into = teams[static_cast<std::size_t>(count++)];
        into.team = team.GetTeamNum();
        into.name = team.GetCustomTeamName();
        LinearColor colour = team.GetPrimaryColor();
        into.color = {channelByte(colour.R), channelByte(colour.G), channelByte(colour.B)};
    }
    // Drops entries left from an earlier, longer read: two teams found after three leaves two.
    teams.resize(static_cast<std::size_t>(count));
}

void takeIfChanged() {
    if (reading == current) return;
    // The old match is now in reading, so a read must overwrite every field before comparing.
    std::swap(current, reading);
    noticeChange();
}

}  // namespace

std::uint8_t channelByte(float channel) {
    // Written as a negation so that NaN, which fails every comparison, gives 0 too. Further down,
    // 254.5 rounds to 255.
    if (!(channel > 0.0f)) return 0;
    if (channel >= 255.0f) return 255;
    return static_cast<std::uint8_t>(std::lround(channel));
}

const GameMatch& gameMatch() {
    return current;
}

void readGameMatch(GameWrapper& game, bool readReplay) {
    ServerWrapper match(0);
    if (game.IsInOnlineGame()) {
        reading.kind = MatchKind::Online;
        match = game.GetOnlineGame();
    } else if (game.IsInGame()) {
        reading.kind = MatchKind::Local;
        match = game.GetGameEventAsServer();
    } else {
        reading.kind = MatchKind::None;
    }
    // Without readReplay the flag is carried over from current, so it cannot cause a difference by
    // itself; with no match it is false either way.
    reading.replay =
        reading.kind != MatchKind::None && (readReplay ? game.IsInReplay() : current.replay);
    readTeams(match, reading.teams);
    takeIfChanged();
}

void setReplayShown(bool shown) {
    if (current.replay == shown) return;
    current.replay = shown;
    noticeChange();
}

void gameMatchDestroyed() {
    if (current == GameMatch{}) return;
    current.kind = MatchKind::None;
    current.replay = false;
    current.teams.clear();
    noticeChange();
}

void forgetGameMatch() {
    current = GameMatch{};
}

}  // namespace brawlkeeper
