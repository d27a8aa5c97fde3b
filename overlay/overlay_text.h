// The overlay's text: five labels a user may change and the eight display
// lines composed from them and the score table. Each box has kLinesPerBox
// lines (title, demolitions, exterminations, points): the blue box first,
// then the orange box. The lines are composed whenever a label or a cell may
// have changed, never while drawing; only the functions below change the
// process-wide text.
#pragma once

#include <array>
#include <string>

#include "score/score_table.h"

namespace brawlkeeper {

inline constexpr int kLinesPerBox = 4;
// Where each team's box starts in the display lines.
inline constexpr int kBlueFirstLine = 0;
inline constexpr int kOrangeFirstLine = kLinesPerBox;

struct OverlayText {
    std::string blueTeamLabel = "Blue Team";
    std::string demolitionsLabel = "Demolitions: ";
    std::string exterminationsLabel = "Exterminations: ";
    std::string pointsLabel = "Points: ";
    std::string orangeTeamLabel = "Orange Team";
    std::array<std::string, kTeamCount * kLinesPerBox> lines;
};

// Read-only view of the process-wide text.
const OverlayText& overlayText();

// Recomposes all eight lines of text from its labels and the table.
void composeOverlayLines(OverlayText& text, const ScoreTable& table);
// Recomposes the process-wide overlay lines from the process-wide table.
void updateOverlayLines();
// Replaces one label, then recomposes the lines.
void setOverlayLabel(std::string OverlayText::*label, std::string value);

}  // namespace brawlkeeper
