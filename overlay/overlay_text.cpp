/*
 * Keeps the process-wide text and rebuilds its display lines from labels and score cells. A new
 * label is stored first, then takes the same full recompose as a score update. The change notice
 * comes last, so a listener finds finished lines.
 */
#include "overlay/overlay_text.h"

#include "score/change_notice.h"
#include "score/decimal_text.h"

namespace brawlkeeper {

namespace {

OverlayText text;

// Replaces a line in place, so that its buffer is reused from call to call.
void composeLine(std::string& line, const std::string& label, std::int32_t value) {
    line.assign(label);
    appendDecimal(line, value);
}

void composeTeam(OverlayText& out, const ScoreTable& table, TeamIndex team, int first,
                 const std::string& title) {
    out.lines[first].assign(title);
    composeLine(out.lines[first + 1], out.demolitionsLabel, table.at(team, StatKind::Demolitions));
    composeLine(out.lines[first + 2], out.exterminationsLabel,
                table.at(team, StatKind::Exterminations));
    composeLine(out.lines[first + 3], out.pointsLabel, table.at(team, StatKind::Points));
}

}  // namespace

const OverlayText& overlayText() {
    return text;
}

void composeOverlayLines(OverlayText& out, const ScoreTable& table) {
    composeTeam(out, table, TeamIndex::Blue, kBlueFirstLine, out.blueTeamLabel);
    composeTeam(out, table, TeamIndex::Orange, kOrangeFirstLine, out.orangeTeamLabel);
}

void updateOverlayLines() {
    composeOverlayLines(text, scoreTable());
    noticeChange();
}

void setOverlayLabel(std::string OverlayText::*label, std::string value) {
    text.*label = std::move(value);
    updateOverlayLines();
}

}  // namespace brawlkeeper
