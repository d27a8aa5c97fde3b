#include "overlay/overlay_renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace brawlkeeper {

namespace {

// Truncation toward zero. Values beyond the int range (a huge font size can
// measure that wide) saturate instead of being undefined.
int saturatingTrunc(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

// One team's block as a frame lays it out: its top-left corner, and its widest
// and tallest line, both starting from -1 so that any real measurement wins.
struct Block {
    Vector2 anchor;
    float width = -1.0f;
    float height = -1.0f;
};

Vector2 anchorAt(Vector2 size, float xLocation, float yLocation) {
    return {saturatingTrunc(static_cast<float>(size.X) * xLocation),
            saturatingTrunc(static_cast<float>(size.Y) * yLocation)};
}

}  // namespace

// All eight lines are measured before anything is drawn, and both boxes go
// down before any text, so that no box covers the other team's text.
void drawOverlay(CanvasWrapper& canvas, const OverlayText& text, const OverlayStyle& style) {
    if (!style.enableOverlay) return;
    const Vector2 size = canvas.GetSize();
    const float fontSize = style.fontSize;

    Block blocks[kTeamCount] = {
        {anchorAt(size, style.blueXLocation, style.blueYLocation)},
        {anchorAt(size, style.orangeXLocation, style.orangeYLocation)},
    };
    for (int team = 0; team < kTeamCount; ++team) {
        Block& block = blocks[team];
        for (int line = 0; line < kLinesPerBox; ++line) {
            const Vector2F measured =
                canvas.GetStringSize(text.lines[team * kLinesPerBox + line], fontSize, fontSize);
            block.width = std::max(block.width, measured.X);
            block.height = std::max(block.height, measured.Y);
        }
    }

    if (style.enableBg) {
        const LinearColor* boxColors[kTeamCount] = {&style.blueColorBg, &style.orangeColorBg};
        for (int team = 0; team < kTeamCount; ++team) {
            const Block& block = blocks[team];
            canvas.SetColor(*boxColors[team]);
            canvas.SetPosition(block.anchor);
            canvas.FillBox({saturatingTrunc(block.width),
                            saturatingTrunc(block.height * static_cast<float>(kLinesPerBox))});
        }
    }

    // Every line steps down by its block's tallest line, added in float and
    // truncated line by line.
    const LinearColor* textColors[kTeamCount] = {&style.blueColor, &style.orangeColor};
    for (int team = 0; team < kTeamCount; ++team) {
        const Block& block = blocks[team];
        canvas.SetColor(*textColors[team]);
        int y = block.anchor.Y;
        for (int line = 0; line < kLinesPerBox; ++line) {
            canvas.SetPosition({block.anchor.X, y});
            y = saturatingTrunc(static_cast<float>(y) + block.height);
            canvas.DrawString(text.lines[team * kLinesPerBox + line], fontSize, fontSize, false,
                              false);
        }
    }
}

}  // namespace brawlkeeper
