// The renderer's arithmetic against a canvas that reports chosen sizes:
// fractional and uneven line heights, 0 x 0 and negative measurements.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <map>
#include <sstream>

#include "call_printing_canvas.h"
#include "frame_calls.h"
#include "harness.h"
#include "overlay/overlay_renderer.h"

namespace {

using namespace overlaytest;
using Trace = std::vector<std::string>;
using Sizes = std::array<Vector2F, 4>;
// Draws single frames through drawOverlay and compares the printed calls with numbers worked out
// by hand. drawFrame gives eight texts their chosen sizes, puts a printing canvas in front of
// ChosenSizes and returns the calls as lines, from which the tests pick boxes and text positions.
// Blue comes before orange in those lists. The expected values pin down where fractions are cut to
// integers, so adding and truncating in another order shows up here.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Reports for each line the size chosen for it; draws nothing.
class ChosenSizes : public hostsim::Canvas {
  public:
    Vector2 size{1000, 500};
    std::map<std::string, Vector2F> sizes;

    Vector2 getSize() override { return size; }
    Vector2F getStringSize(const std::string& text, float, float) override {
        // The size depends on the text alone, and at() throws for a text that drawFrame did not
        // register.
        return sizes.at(text);
    }
    void setPosition(Vector2) override {}
    void setColor(LinearColor) override {}
    void fillBox(Vector2) override {}
    void drawString(const std::string&, float, float, bool, bool) override {}
};

// Backgrounds on, font size 1.5, anchors (250, 0) and (500, 125).
brawlkeeper::OverlayStyle chosenStyle() {
    brawlkeeper::OverlayStyle style;
    style.enableBg = true;
    style.fontSize = 1.5f;
    // blueYLocation keeps its default, which must put the blue block at y 0 for the rows expected
    // below.
    style.blueXLocation = 0.25f;
    style.orangeXLocation = 0.5f;
    style.orangeYLocation = 0.25f;
    return style;
}

// Draws one frame on a 1000 x 500 canvas whose blue lines measure `blue` and
// orange lines `orange`.
Trace drawFrame(const Sizes& blue, const Sizes& orange,
                const brawlkeeper::OverlayStyle& style = chosenStyle()) {
    brawlkeeper::OverlayText text;
    ChosenSizes canvas;
    for (int i = 0; i < 4; ++i) {
        // The map is keyed by text, so equal texts would share the last size stored.
        text.lines[i] = "blue " + std::to_string(i);
        text.lines[i + 4] = "orange " + std::to_string(i);
        canvas.sizes[text.lines[i]] = blue[i];
        canvas.sizes[text.lines[i + 4]] = orange[i];
    }
    std::ostringstream out;
    hostsim::CallPrintingCanvas printing(canvas, out);
    CanvasWrapper wrapper(&printing);
    brawlkeeper::drawOverlay(wrapper, text, style);
    return bwktest::splitLines(out.str());
}

Sizes same(Vector2F size) {
    return {size, size, size, size};
}

// A box is as wide as the widest line and four times as high as the tallest, truncated at the end.
// The text steps by the untruncated height, but each sum is cut before the next: with 20.5 the
// rows are 0, 20, 40 and 60, not 61, while the box is 82 high.
TEST(RendererSteps, OneStepPerBlockFromItsTallestLineTruncatedAfterEveryLine) {
    struct Case {
        const char* what;
        Sizes blue, orange;
        Trace boxes;
        Trace positions;
    } cases[] = {
        {"the tallest and the widest line may be any line; an empty one still steps",
         {{{10.9f, 3.0f}, {50.75f, 20.5f}, {2.0f, 7.0f}, {0.0f, 0.0f}}},
         same({1.0f, 0.5f}),
         {"250 0 50 82", "500 125 1 2"},
         // Half a pixel truncated away after each line never adds up.
         joined(Trace{"250 0", "250 20", "250 40", "250 60"}, stacked(500, 125, 0))},
        {"0 x 0 lines: a 0 x 0 box, all four lines at the anchor",
         same({0.0f, 0.0f}),
         same({0.0f, 0.0f}),
         {"250 0 0 0", "500 125 0 0"},
         joined(stacked(250, 0, 0), stacked(500, 125, 0))},
        {"measurements below -1 leave the maxima at their start of -1",
         same({-5.0f, -3.0f}),
         {{{-7.0f, -1.5f}, {-0.5f, -9.0f}, {-2.0f, -0.25f}, {-3.0f, -4.0f}}},
         {"250 0 -1 -4", "500 125 0 -1"},
         joined(stacked(250, 0, -1), Trace{"500 125", "500 124", "500 123", "500 122"})},
        {"a NaN measurement is passed over",
         {{{kNaN, kNaN}, {10.5f, 4.0f}, {kNaN, 6.5f}, {2.0f, kNaN}}},
         same({1.0f, 0.5f}),
         {"250 0 10 26", "500 125 1 2"},
         joined(Trace{"250 0", "250 6", "250 12", "250 18"}, stacked(500, 125, 0))},
        {"each block is sized from its own lines",
         same({300.0f, 40.25f}),
         {{{5.0f, 1.0f}, {6.0f, 2.0f}, {7.9f, 3.75f}, {4.0f, 0.0f}}},
         {"250 0 300 161", "500 125 7 15"},
         joined(stacked(250, 0, 40), Trace{"500 125", "500 128", "500 131", "500 134"})},
    };
    for (const auto& c : cases) {
        // In the row below -1 the orange maxima are -0.5 and -0.25: the width truncates to 0, the
        // height is 4 * -0.25 = -1, and 125 - 0.25 = 124.75 is cut to 124, so the text climbs a
        // pixel per line.
        Trace frame = drawFrame(c.blue, c.orange);
        EXPECT_EQ(filledBoxes(frame), c.boxes) << c.what;
        EXPECT_EQ(textPositions(frame), c.positions) << c.what;
    }
}

// An anchor is the location times the canvas size: -0.0015 * 1000 = -1.5 becomes -1, and 0.0031 *
// 500 = 1.55 becomes 1.
TEST(RendererSteps, AnchorsTruncateTowardZeroAndSaturateBeyondTheIntegerRange) {
    struct Case {
        const char* what;
        float x, y;  // the blue block's locations on the 1000 x 500 canvas
        Trace positions;
    } cases[] = {
        {"-1.5 and 1.55 truncate toward zero", -0.0015f, 0.0031f, stacked(-1, 1, 2)},
        {"NaN gives 0", kNaN, kNaN, stacked(0, 0, 2)},
        // The lines below an anchor at the lowest int stay there: a step of 2
        // is lost in the float sum.
        {"beyond either end", 1e10f, -1e10f,
         Trace(4, std::to_string(INT_MAX) + " " + std::to_string(INT_MIN))},
        {"the other way round", -1e10f, 1e10f,
         Trace(4, std::to_string(INT_MIN) + " " + std::to_string(INT_MAX))},
    };
    for (const auto& c : cases) {
        brawlkeeper::OverlayStyle style = chosenStyle();
        style.blueXLocation = c.x;
        style.blueYLocation = c.y;
        Trace positions = textPositions(drawFrame(same({1.0f, 2.0f}), same({1.0f, 2.0f}), style));
        // The iterators below step four elements in, so the count must hold first.
        ASSERT_EQ(positions.size(), 8u) << c.what;
        EXPECT_EQ(Trace(positions.begin(), positions.begin() + 4), c.positions) << c.what;
        // The orange block must not move, whatever the blue locations are.
        EXPECT_EQ(Trace(positions.begin() + 4, positions.end()), stacked(500, 125, 2)) << c.what;
    }
}

TEST(RendererSteps, MeasuresAndDrawsWithTheFontSizeAsBothFactors) {
    Trace frame = drawFrame(same({1.0f, 1.0f}), same({1.0f, 1.0f}));
    // Stops the test before index 32, the last call, is read from a shorter trace.
    ASSERT_EQ(frame.size(), 33u);
    EXPECT_EQ(frame[1], "canvas GetStringSize \"blue 0\" 1.5 1.5 -> 1 1");
    EXPECT_EQ(frame[32], "canvas DrawString \"orange 3\" 1.5 1.5 false false");
}

}  // namespace
