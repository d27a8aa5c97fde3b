#include "overlay/overlay_text.h"

#include "score/decimal_text.h"

namespace brawlkeeper {

OverlayText overlayText;

namespace {

// Replaces a line in place, so that its buffer is reused from call to call.
void composeLine(std::string& line, const std::string& label, std::int32_t value) {
    line.assign(label);
    appendDecimal(line, value);
}

void composeTeam(OverlayText& text, const ScoreTable& table, TeamIndex team, int first,
                 const std::string& title) {
    text.lines[first].assign(title);
    composeLine(text.lines[first + 1], text.demolitionsLabel,
                table.at(team, StatKind::Demolitions));
    composeLine(text.lines[first + 2], text.exterminationsLabel,
                table.at(team, StatKind::Exterminations));
    composeLine(text.lines[first + 3], text.pointsLabel, table.at(team, StatKind::Points));
}

}  // namespace

void composeOverlayLines(OverlayText& text, const ScoreTable& table) {
    composeTeam(text, table, TeamIndex::Blue, 0, text.blueTeamLabel);
    composeTeam(text, table, TeamIndex::Orange, 4, text.orangeTeamLabel);
}

void updateOverlayLines() {
    composeOverlayLines(overlayText, scoreTable);
}

void setOverlayLabel(std::string OverlayText::*label, std::string value) {
    overlayText.*label = std::move(value);
    updateOverlayLines();
}

}  // namespace brawlkeeper
