#include "score/score_ops.h"

#include "output/clock_file.h"
#include "output/stat_files.h"
#include "overlay/overlay_text.h"
#include "plugin/brawlkeeper.h"
#include "score/change_notice.h"

namespace brawlkeeper {

namespace {

ScoreTable table;
PointValues values;

}  // namespace

const ScoreTable& scoreTable() {
    return table;
}

const PointValues& pointValues() {
    return values;
}

void recordStat(StatKind kind, TeamIndex team) {
    std::int32_t& counter = table.at(team, kind);
    std::int32_t& points = table.at(team, StatKind::Points);
    counter = saturate(std::int64_t{counter} + 1);
    points = saturate(std::int64_t{points} + values[kind]);
    writeStatFiles(kind, team);
}

void setStatCounter(TeamIndex team, StatKind kind, std::int32_t value) {
    std::int32_t& counter = table.at(team, kind);
    std::int32_t& points = table.at(team, StatKind::Points);
    // Exact in 64 bits: |delta| < 2^32 and |point value| <= 2^31, and the
    // points bring the sum at most to the ends of the 64-bit range.
    std::int64_t delta = std::int64_t{value} - counter;
    counter = value;
    points = saturate(points + delta * values[kind]);
    writeStatFiles(kind, team);
}

void setTeamPoints(TeamIndex team, std::int32_t value) {
    table.at(team, StatKind::Points) = value;
    // Any counter kind would do: its file is rewritten with the value it already holds.
    writeStatFiles(StatKind::Demolitions, team);
}

void setPointValue(StatKind kind, std::int32_t value) {
    values[kind] = value;
    noticeChange();
}

void restoreBoard(const ScoreTable& board) {
    table = board;
}

void resetStats() {
    table = ScoreTable{};
    for (StatKind kind : {StatKind::Demolitions, StatKind::Exterminations, StatKind::Goals}) {
        writeStatFiles(kind, TeamIndex::Blue);
        writeStatFiles(kind, TeamIndex::Orange);
    }
    writeClockFile(kMatchSeconds);
    updateOverlayLines();
}

}  // namespace brawlkeeper

void Brawlkeeper::resetStats() {
    brawlkeeper::resetStats();
}
