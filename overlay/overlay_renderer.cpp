#include "overlay/overlay_renderer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

// BWK_PORTABLE_LANES builds the loop form on any processor, for its tests.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(BWK_PORTABLE_LANES)
#include <emmintrin.h>
#define BWK_FOUR_LANES 1
#endif

namespace brawlkeeper {

namespace {

// The layout works on both blocks at once: the blue block in lanes 0 and 1
// (x and y), the orange block in lanes 2 and 3.
static_assert(kTeamCount == 2, "two blocks of two lanes each");
constexpr int kLineCount = kTeamCount * kLinesPerBox;

// Truncation toward zero. Values beyond the int range (a huge font size can
// measure that wide) saturate instead of being undefined.
int saturatingTrunc(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

// Four floats or ints worked on at once. Where the processor has four-lane
// instructions each step is one of them, else a loop; either way every lane
// gets exactly what the same step on one value gives.
#ifdef BWK_FOUR_LANES
using Floats = __m128;
using Ints = __m128i;

Floats floats(float a, float b, float c, float d) {
    return _mm_setr_ps(a, b, c, d);
}
Floats multiply(Floats a, Floats b) {
    return _mm_mul_ps(a, b);
}
Floats add(Floats a, Floats b) {
    return _mm_add_ps(a, b);
}
// std::max(maximum, value) per lane: MAXPS keeps its second operand when
// either is NaN, so a NaN value leaves the maximum as it was.
Floats maxOf(Floats maximum, Floats value) {
    return _mm_max_ps(value, maximum);
}
// One measured size in lanes 0 and 1, another in lanes 2 and 3.
Floats sizes(const Vector2F& low, const Vector2F& high) {
    double a, b;
    std::memcpy(&a, &low, sizeof a);
    std::memcpy(&b, &high, sizeof b);
    return _mm_castpd_ps(_mm_setr_pd(a, b));
}
Floats toFloats(Ints value) {
    return _mm_cvtepi32_ps(value);
}
// The processor's truncation answers INT_MIN for a value out of range and
// for NaN, so only a lane with that answer needs a second look.
Ints truncate(Floats value) {
    Ints converted = _mm_cvttps_epi32(value);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(converted, _mm_set1_epi32(INT_MIN)))) [[unlikely]] {
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, value);
        return _mm_setr_epi32(saturatingTrunc(lanes[0]), saturatingTrunc(lanes[1]),
                              saturatingTrunc(lanes[2]), saturatingTrunc(lanes[3]));
    }
    return converted;
}
std::array<int, 4> lanesOf(Ints value) {
    std::array<int, 4> lanes;
    std::memcpy(lanes.data(), &value, sizeof value);
    return lanes;
}
#else
struct Floats {
    float lane[4];
};
struct Ints {
    int lane[4];
};

Floats floats(float a, float b, float c, float d) {
    return {{a, b, c, d}};
}
Floats multiply(Floats a, Floats b) {
    for (int i = 0; i < 4; ++i) a.lane[i] *= b.lane[i];
    return a;
}
Floats add(Floats a, Floats b) {
    for (int i = 0; i < 4; ++i) a.lane[i] += b.lane[i];
    return a;
}
Floats maxOf(Floats maximum, Floats value) {
    for (int i = 0; i < 4; ++i) maximum.lane[i] = std::max(maximum.lane[i], value.lane[i]);
    return maximum;
}
Floats sizes(const Vector2F& low, const Vector2F& high) {
    return {{low.X, low.Y, high.X, high.Y}};
}
Floats toFloats(Ints value) {
    Floats result;
    for (int i = 0; i < 4; ++i) result.lane[i] = static_cast<float>(value.lane[i]);
    return result;
}
Ints truncate(Floats value) {
    Ints result;
    for (int i = 0; i < 4; ++i) result.lane[i] = saturatingTrunc(value.lane[i]);
    return result;
}
std::array<int, 4> lanesOf(Ints value) {
    return {value.lane[0], value.lane[1], value.lane[2], value.lane[3]};
}
#endif

// Where a frame puts everything, worked out from the canvas size, the eight
// measurements and the style alone.
struct Layout {
    std::array<int, 4> anchors;  // blue x, y, orange x, y
    std::array<int, 4> boxes;    // blue width, height, orange width, height
    // Each block's line tops, in lanes 1 and 3 (lanes 0 and 2 are carried
    // along and never read).
    std::array<std::array<int, 4>, kLinesPerBox> lineTops;
};

Layout layOut(Vector2 size, const std::array<Vector2F, kLineCount>& measured,
              const OverlayStyle& style) {
    const float width = static_cast<float>(size.X);
    const float height = static_cast<float>(size.Y);
    const Ints anchors = truncate(multiply(floats(width, height, width, height),
                                           floats(style.blueXLocation, style.blueYLocation,
                                                  style.orangeXLocation, style.orangeYLocation)));

    // Each block's widest and tallest line, the maxima starting from -1.
    Floats extent = floats(-1.0f, -1.0f, -1.0f, -1.0f);
    for (int i = 0; i < kLinesPerBox; ++i) {
        extent = maxOf(extent, sizes(measured[i], measured[kLinesPerBox + i]));
    }

    Layout layout;
    layout.anchors = lanesOf(anchors);
    // Each box as wide as the widest line and as tall as all four tallest.
    const float tall = static_cast<float>(kLinesPerBox);
    layout.boxes = lanesOf(truncate(multiply(extent, floats(1.0f, tall, 1.0f, tall))));
    // Every line steps down by its block's tallest line, added in float and
    // truncated line by line.
    Ints top = anchors;
    layout.lineTops[0] = lanesOf(top);
    for (int line = 1; line < kLinesPerBox; ++line) {
        top = truncate(add(toFloats(top), extent));
        layout.lineTops[line] = lanesOf(top);
    }
    return layout;
}

}  // namespace

// The canvas calls are made in three runs: the eight measurements, the two
// boxes, the text. Everything the last two take is worked out between the
// first two runs, without a call, so that the run of calls passes only ready
// values, as a frame recorded beforehand would.
void drawOverlay(CanvasWrapper& canvas, const OverlayText& text, const OverlayStyle& style) {
    if (!style.enableOverlay) return;
    const Vector2 size = canvas.GetSize();
    const float fontSize = style.fontSize;
    const auto& lines = text.lines;

    std::array<Vector2F, kLineCount> measured;
    for (int i = 0; i < kLineCount; ++i) {
        measured[i] = canvas.GetStringSize(lines[i], fontSize, fontSize);
    }
    const Layout layout = layOut(size, measured, style);
    const auto anchor = [&](int team) {
        return Vector2{layout.anchors[2 * team], layout.anchors[2 * team + 1]};
    };

    // Both boxes go down before any text, so no box covers the other team's text.
    if (style.enableBg) {
        canvas.SetColor(style.blueColorBg);
        canvas.SetPosition(anchor(0));
        canvas.FillBox({layout.boxes[0], layout.boxes[1]});
        canvas.SetColor(style.orangeColorBg);
        canvas.SetPosition(anchor(1));
        canvas.FillBox({layout.boxes[2], layout.boxes[3]});
    }

    const LinearColor* colors[kTeamCount] = {&style.blueColor, &style.orangeColor};
    for (int team = 0; team < kTeamCount; ++team) {
        canvas.SetColor(*colors[team]);
        const int first = team * kLinesPerBox;
        for (int line = 0; line < kLinesPerBox; ++line) {
            canvas.SetPosition({layout.anchors[2 * team], layout.lineTops[line][2 * team + 1]});
            canvas.DrawString(lines[first + line], fontSize, fontSize, false, false);
        }
    }
}

}  // namespace brawlkeeper
