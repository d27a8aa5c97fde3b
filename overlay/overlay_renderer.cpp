#include "overlay/overlay_renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "plugin/brawlkeeper.h"

namespace brawlkeeper {

namespace {

// Truncation toward zero. Values beyond the int range (a huge font size can
// measure that wide) saturate instead of being undefined.
int truncToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

struct Block {
    Vector2 anchor;
    float width = -1.0f;
    float height = -1.0f;
};

Block measureBlock(CanvasWrapper& canvas, const OverlayText& text, int first, Vector2 size,
                   float xLocation, float yLocation, float fontSize) {
    Block block;
    block.anchor = {truncToInt(static_cast<float>(size.X) * xLocation),
                    truncToInt(static_cast<float>(size.Y) * yLocation)};
    for (int i = first; i < first + kLinesPerBox; ++i) {
        Vector2F measured = canvas.GetStringSize(text.lines[i], fontSize, fontSize);
        block.width = std::max(block.width, measured.X);
        block.height = std::max(block.height, measured.Y);
    }
    return block;
}

void fillBackground(CanvasWrapper& canvas, const Block& block, LinearColor color) {
    canvas.SetColor(color);
    canvas.SetPosition(block.anchor);
    canvas.FillBox(
        {truncToInt(block.width), truncToInt(block.height * static_cast<float>(kLinesPerBox))});
}

// Every line steps down by the block's tallest line, added in float and
// truncated line by line.
void drawLines(CanvasWrapper& canvas, const OverlayText& text, int first, const Block& block,
               LinearColor color, float fontSize) {
    canvas.SetColor(color);
    int y = block.anchor.Y;
    for (int i = first; i < first + kLinesPerBox; ++i) {
        canvas.SetPosition({block.anchor.X, y});
        y = truncToInt(static_cast<float>(y) + block.height);
        canvas.DrawString(text.lines[i], fontSize, fontSize, false, false);
    }
}

}  // namespace

void drawOverlay(CanvasWrapper& canvas, const OverlayText& text, const OverlayStyle& style) {
    if (!style.enableOverlay) return;
    Vector2 size = canvas.GetSize();
    Block blue = measureBlock(canvas, text, kBlueFirstLine, size, style.blueXLocation,
                              style.blueYLocation, style.fontSize);
    Block orange = measureBlock(canvas, text, kOrangeFirstLine, size, style.orangeXLocation,
                                style.orangeYLocation, style.fontSize);
    // Both boxes go down before any text, so no box covers the other team's text.
    if (style.enableBg) {
        fillBackground(canvas, blue, style.blueColorBg);
        fillBackground(canvas, orange, style.orangeColorBg);
    }
    drawLines(canvas, text, kBlueFirstLine, blue, style.blueColor, style.fontSize);
    drawLines(canvas, text, kOrangeFirstLine, orange, style.orangeColor, style.fontSize);
}

}  // namespace brawlkeeper

void Brawlkeeper::renderOverlay(CanvasWrapper canvas) {
    brawlkeeper::drawOverlay(canvas, brawlkeeper::overlayText(), brawlkeeper::overlayStyle());
}
