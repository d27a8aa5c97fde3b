// The overlay's text: five labels a user may change and the eight display
// lines composed from them and the score table. Lines 0-3 are the blue box
// (title, demolitions, exterminations, points), lines 4-7 the orange box.
// The lines are composed whenever a label or a cell may have changed, never
// while drawing.
#pragma once

#include <array>
#include <string>

#include "score/score_table.h"

namespace brawlkeeper {

struct OverlayText {
    std::string blueTeamLabel = "Blue Team";
    std::string demolitionsLabel = "Demolitions: ";
    std::string exterminationsLabel = "Exterminations: ";
    std::string pointsLabel = "Points: ";
    std::string orangeTeamLabel = "Orange Team";
    std::array<std::string, 8> lines;
};

extern OverlayText overlayText;

// Recomposes all eight lines of text from its labels and the table.
void composeOverlayLines(OverlayText& text, const ScoreTable& table);
// Recomposes the process-wide overlay lines from the process-wide table.
void updateOverlayLines();
// Replaces one label, then recomposes the lines.
void setOverlayLabel(std::string OverlayText::*label, std::string value);

}  // namespace brawlkeeper
