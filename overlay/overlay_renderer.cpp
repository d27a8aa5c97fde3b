#include "overlay/overlay_renderer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

// The same, quicker where the processor's own truncation can say whether the
// value was in range: it answers INT_MIN for every value out of range and for
// NaN, so only that answer needs a second look.
inline int truncToInt(float value) {
#if defined(__SSE2__) || defined(_M_X64)
    int converted = _mm_cvtt_ss2si(_mm_set_ss(value));
    if (converted != INT_MIN) [[likely]] {
        return converted;
    }
#endif
    return saturatingTrunc(value);
}

constexpr int kLineCount = kTeamCount * kLinesPerBox;

// One team's block: its anchor and its widest and tallest measured line.
struct Block {
    Vector2 anchor;
    Vector2F extent;
};

// The widest and the tallest of a block's measured lines, each maximum
// starting from -1 and passing over NaN, as std::max(maximum, measured)
// does. Where the processor has four-float maxima, both come out of one each
// per line: MAXPS keeps its second operand when either is NaN.
Vector2F extentOf(const Vector2F* measured) {
#if defined(__SSE2__) || defined(_M_X64)
    __m128 extent = _mm_set1_ps(-1.0f);
    for (int i = 0; i < kLinesPerBox; ++i) {
        double pair;
        std::memcpy(&pair, &measured[i], sizeof pair);
        extent = _mm_max_ps(_mm_castpd_ps(_mm_set_sd(pair)), extent);
    }
    float lanes[4];
    _mm_storeu_ps(lanes, extent);
    return {lanes[0], lanes[1]};
#else
    Vector2F extent{-1.0f, -1.0f};
    for (int i = 0; i < kLinesPerBox; ++i) {
        extent.X = std::max(extent.X, measured[i].X);
        extent.Y = std::max(extent.Y, measured[i].Y);
    }
    return extent;
#endif
}

Vector2 anchorAt(Vector2 size, float xLocation, float yLocation) {
    return {truncToInt(static_cast<float>(size.X) * xLocation),
            truncToInt(static_cast<float>(size.Y) * yLocation)};
}

}  // namespace

// The canvas calls are made in three runs: the eight measurements, the two
// boxes, the text. Everything the last two take is worked out between the
// first two runs, in loops without a call in them, so that the run of calls
// passes only ready values, as a frame recorded beforehand would.
void drawOverlay(CanvasWrapper& canvas, const OverlayText& text, const OverlayStyle& style) {
    if (!style.enableOverlay) return;
    const Vector2 size = canvas.GetSize();
    const float fontSize = style.fontSize;
    const auto& lines = text.lines;

    std::array<Vector2F, kLineCount> measured;
    for (int i = 0; i < kLineCount; ++i) {
        measured[i] = canvas.GetStringSize(lines[i], fontSize, fontSize);
    }

    Block blocks[kTeamCount] = {
        {anchorAt(size, style.blueXLocation, style.blueYLocation), {}},
        {anchorAt(size, style.orangeXLocation, style.orangeYLocation), {}},
    };
    // Every line steps down by its block's tallest line, added in float and
    // truncated line by line.
    std::array<Vector2, kLineCount> positions;
    for (int team = 0; team < kTeamCount; ++team) {
        Block& block = blocks[team];
        const int first = team * kLinesPerBox;
        block.extent = extentOf(&measured[first]);
        int y = block.anchor.Y;
        for (int i = first; i < first + kLinesPerBox; ++i) {
            positions[i] = {block.anchor.X, y};
            y = truncToInt(static_cast<float>(y) + block.extent.Y);
        }
    }

    // Both boxes go down before any text, so no box covers the other team's text.
    if (style.enableBg) {
        const Vector2 boxes[kTeamCount] = {
            {truncToInt(blocks[0].extent.X),
             truncToInt(blocks[0].extent.Y * static_cast<float>(kLinesPerBox))},
            {truncToInt(blocks[1].extent.X),
             truncToInt(blocks[1].extent.Y * static_cast<float>(kLinesPerBox))},
        };
        canvas.SetColor(style.blueColorBg);
        canvas.SetPosition(blocks[0].anchor);
        canvas.FillBox(boxes[0]);
        canvas.SetColor(style.orangeColorBg);
        canvas.SetPosition(blocks[1].anchor);
        canvas.FillBox(boxes[1]);
    }

    const LinearColor* colors[kTeamCount] = {&style.blueColor, &style.orangeColor};
    for (int team = 0; team < kTeamCount; ++team) {
        canvas.SetColor(*colors[team]);
        const int first = team * kLinesPerBox;
        for (int i = first; i < first + kLinesPerBox; ++i) {
            canvas.SetPosition(positions[i]);
            canvas.DrawString(lines[i], fontSize, fontSize, false, false);
        }
    }
}

}  // namespace brawlkeeper
