#include "overlay/overlay_renderer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

// BWK_PORTABLE_LANES builds only the loop form, on any processor, for its tests.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(BWK_PORTABLE_LANES)
#include <emmintrin.h>
#define BWK_FOUR_LANES 1
#endif

namespace brawlkeeper {

namespace {

static_assert(kTeamCount == 2, "the layout puts both blocks in one set of four lanes");
constexpr int kLineCount = kTeamCount * kLinesPerBox;

// Where a frame puts everything, in the form the canvas calls take it.
struct Layout {
    // Every line's position, both teams' at a time; line 0 is the block's
    // anchor, where its box goes too.
    std::array<std::array<Vector2, kTeamCount>, kLinesPerBox> linePositions;
    std::array<Vector2, kTeamCount> boxes;
};

// Truncation toward zero. Values beyond the int range (a huge font size can
// measure that wide) saturate instead of being undefined.
int saturatingTrunc(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

// Four floats or ints worked on at once, in two forms with the same steps.
// Each step gives every lane exactly what it gives one value; only the
// truncation differs: the loop form saturates, the four-lane form may not and
// says so.

// The loop form: exact everywhere.
struct LoopLanes {
    struct Floats {
        float lane[4];
    };
    struct Ints {
        int lane[4];
    };

    static Floats floats(float a, float b, float c, float d) { return {{a, b, c, d}}; }
    static Floats multiply(Floats a, Floats b) {
        for (int i = 0; i < 4; ++i) a.lane[i] *= b.lane[i];
        return a;
    }
    static Floats add(Floats a, Floats b) {
        for (int i = 0; i < 4; ++i) a.lane[i] += b.lane[i];
        return a;
    }
    static Floats maxOf(Floats maximum, Floats value) {
        for (int i = 0; i < 4; ++i) maximum.lane[i] = std::max(maximum.lane[i], value.lane[i]);
        return maximum;
    }
    // One measured size in lanes 0 and 1, another in lanes 2 and 3.
    static Floats sizes(const Vector2F& low, const Vector2F& high) {
        return {{low.X, low.Y, high.X, high.Y}};
    }
    // (1, 3, 1, 3)
    static Floats oddLanes(Floats v) { return {{v.lane[1], v.lane[3], v.lane[1], v.lane[3]}}; }
    static Floats toFloats(Ints v) {
        Floats result;
        for (int i = 0; i < 4; ++i) result.lane[i] = static_cast<float>(v.lane[i]);
        return result;
    }
    Ints truncate(Floats v) {
        Ints result;
        for (int i = 0; i < 4; ++i) result.lane[i] = saturatingTrunc(v.lane[i]);
        return result;
    }
    // (2, 3, 2, 3)
    static Ints upperHalf(Ints v) { return {{v.lane[2], v.lane[3], v.lane[2], v.lane[3]}}; }
    // (a0, b0, a1, b1)
    static Ints interleave(Ints a, Ints b) {
        return {{a.lane[0], b.lane[0], a.lane[1], b.lane[1]}};
    }
    static void store(Ints v, std::array<Vector2, 2>& out) {
        out = {Vector2{v.lane[0], v.lane[1]}, Vector2{v.lane[2], v.lane[3]}};
    }
    bool exact() const { return true; }
};

#ifdef BWK_FOUR_LANES
// The four-lane form: one instruction a step. The processor's truncation
// answers INT_MIN for a value out of range and for NaN; a layout that met
// that answer anywhere is worked out again in the loop form.
struct FourLanes {
    using Floats = __m128;
    using Ints = __m128i;

    static Floats floats(float a, float b, float c, float d) { return _mm_setr_ps(a, b, c, d); }
    static Floats multiply(Floats a, Floats b) { return _mm_mul_ps(a, b); }
    static Floats add(Floats a, Floats b) { return _mm_add_ps(a, b); }
    // MAXPS keeps its second operand when either is NaN, as std::max(maximum,
    // value) keeps the maximum.
    static Floats maxOf(Floats maximum, Floats value) { return _mm_max_ps(value, maximum); }
    // Each size read on its own, eight bytes as it was written: a sixteen-byte
    // read across two eight-byte writes would wait for both to reach the cache.
    static Floats sizes(const Vector2F& low, const Vector2F& high) {
        static_assert(sizeof(Vector2F) == 8, "a measured size is two floats");
        return _mm_castsi128_ps(
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&low)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&high))));
    }
    static Floats oddLanes(Floats v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 3, 1)); }
    static Floats toFloats(Ints v) { return _mm_cvtepi32_ps(v); }
    Ints truncate(Floats v) {
        Ints converted = _mm_cvttps_epi32(v);
        suspect_ = _mm_or_si128(suspect_, _mm_cmpeq_epi32(converted, _mm_set1_epi32(INT_MIN)));
        return converted;
    }
    static Ints upperHalf(Ints v) { return _mm_unpackhi_epi64(v, v); }
    static Ints interleave(Ints a, Ints b) { return _mm_unpacklo_epi32(a, b); }
    static void store(Ints v, std::array<Vector2, 2>& out) {
        static_assert(sizeof out == sizeof v, "two positions fill four lanes");
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data()), v);
    }
    bool exact() const { return _mm_movemask_epi8(suspect_) == 0; }

  private:
    Ints suspect_ = _mm_setzero_si128();
};
using QuickLanes = FourLanes;
#else
using QuickLanes = LoopLanes;
#endif

// Lays the frame out with the given lanes; false if a truncation may have left
// the int range, for the loop form to decide.
template <typename Lanes>
bool layOut(Vector2 size, const std::array<Vector2F, kLineCount>& measured,
            const OverlayStyle& style, Layout& layout) {
    Lanes lanes;
    const float width = static_cast<float>(size.X);
    const float height = static_cast<float>(size.Y);
    // (blue x, orange x, blue y, orange y)
    const auto anchors =
        lanes.truncate(Lanes::multiply(Lanes::floats(width, width, height, height),
                                       Lanes::floats(style.blueXLocation, style.orangeXLocation,
                                                     style.blueYLocation, style.orangeYLocation)));

    // Each block's widest and tallest line, the maxima starting from -1:
    // (blue width, blue height, orange width, orange height).
    auto extent = Lanes::floats(-1.0f, -1.0f, -1.0f, -1.0f);
    for (int i = 0; i < kLinesPerBox; ++i) {
        extent = Lanes::maxOf(extent, Lanes::sizes(measured[i], measured[kLinesPerBox + i]));
    }
    // Each box as wide as the widest line and as tall as four tallest.
    const float tall = static_cast<float>(kLinesPerBox);
    Lanes::store(lanes.truncate(Lanes::multiply(extent, Lanes::floats(1.0f, tall, 1.0f, tall))),
                 layout.boxes);

    // Every line steps down by its block's tallest line, added in float and
    // truncated line by line.
    const auto heights = Lanes::oddLanes(extent);
    auto tops = Lanes::upperHalf(anchors);
    Lanes::store(Lanes::interleave(anchors, tops), layout.linePositions[0]);
    for (int line = 1; line < kLinesPerBox; ++line) {
        tops = lanes.truncate(Lanes::add(Lanes::toFloats(tops), heights));
        Lanes::store(Lanes::interleave(anchors, tops), layout.linePositions[line]);
    }
    return lanes.exact();
}

}  // namespace

// The canvas calls are made in three runs: the eight measurements, the two
// boxes, the text. Everything the last two take is worked out between the
// first two runs, without a call, so that the run of calls passes only ready
// values, as a frame recorded beforehand would.
//
// The loops around the calls are written out in full: each line's copy for
// its call (a length test picks the short, one-character or long path) then
// has its own place in the code and goes the same way every frame, instead of
// one branch that changes direction from line to line. Measured against the
// same calls made from ready values, the rolled loops cost the frame a tenth
// more on some processors; written out, a few hundredths.
void drawOverlay(CanvasWrapper& canvas, const OverlayText& text, const OverlayStyle& style) {
    if (!style.enableOverlay) return;
    const Vector2 size = canvas.GetSize();
    const float fontSize = style.fontSize;
    const auto& lines = text.lines;

    std::array<Vector2F, kLineCount> measured;
#pragma GCC unroll kLineCount
    for (int i = 0; i < kLineCount; ++i) {
        measured[i] = canvas.GetStringSize(lines[i], fontSize, fontSize);
    }
    Layout layout;
    if (!layOut<QuickLanes>(size, measured, style, layout)) [[unlikely]] {
        layOut<LoopLanes>(size, measured, style, layout);
    }
    const auto& anchors = layout.linePositions[0];

    // Both boxes go down before any text, so no box covers the other team's text.
    if (style.enableBg) {
        canvas.SetColor(style.blueColorBg);
        canvas.SetPosition(anchors[0]);
        canvas.FillBox(layout.boxes[0]);
        canvas.SetColor(style.orangeColorBg);
        canvas.SetPosition(anchors[1]);
        canvas.FillBox(layout.boxes[1]);
    }

    const LinearColor* colors[kTeamCount] = {&style.blueColor, &style.orangeColor};
#pragma GCC unroll kTeamCount
    for (int team = 0; team < kTeamCount; ++team) {
        canvas.SetColor(*colors[team]);
        const int first = team * kLinesPerBox;
#pragma GCC unroll kLinesPerBox
        for (int line = 0; line < kLinesPerBox; ++line) {
            canvas.SetPosition(layout.linePositions[line][team]);
            canvas.DrawString(lines[first + line], fontSize, fontSize, false, false);
        }
    }
}

}  // namespace brawlkeeper
