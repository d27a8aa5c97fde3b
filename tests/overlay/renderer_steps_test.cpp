// The renderer's arithmetic against a canvas that reports chosen sizes:
// fractional and uneven line heights, 0 x 0 and negative measurements.
#include <gtest/gtest.h>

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

// Reports for each line the size chosen for it; draws nothing.
class ChosenSizes : public hostsim::Canvas {
  public:
    Vector2 size{1000, 500};
    std::map<std::string, Vector2F> sizes;

    Vector2 getSize() override { return size; }
    Vector2F getStringSize(const std::string& text, float, float) override {
        return sizes.at(text);
    }
    void setPosition(Vector2) override {}
    void setColor(LinearColor) override {}
    void fillBox(Vector2) override {}
    void drawString(const std::string&, float, float, bool, bool) override {}
};

// Draws one frame whose blue lines measure `blue` and orange lines `orange`;
// the anchors are (250, 0) and (500, 125).
Trace drawFrame(const Sizes& blue, const Sizes& orange) {
    brawlkeeper::OverlayText text;
    ChosenSizes canvas;
    for (int i = 0; i < 4; ++i) {
        text.lines[i] = "blue " + std::to_string(i);
        text.lines[i + 4] = "orange " + std::to_string(i);
        canvas.sizes[text.lines[i]] = blue[i];
        canvas.sizes[text.lines[i + 4]] = orange[i];
    }
    brawlkeeper::OverlayStyle style;
    style.enableBg = true;
    style.fontSize = 1.5f;
    style.blueXLocation = 0.25f;
    style.orangeXLocation = 0.5f;
    style.orangeYLocation = 0.25f;

    std::ostringstream out;
    hostsim::CallPrintingCanvas printing(canvas, out);
    CanvasWrapper wrapper(&printing);
    brawlkeeper::drawOverlay(wrapper, text, style);
    return bwktest::splitLines(out.str());
}

Sizes same(Vector2F size) {
    return {size, size, size, size};
}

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
        {"each block is sized from its own lines",
         same({300.0f, 40.25f}),
         {{{5.0f, 1.0f}, {6.0f, 2.0f}, {7.9f, 3.75f}, {4.0f, 0.0f}}},
         {"250 0 300 161", "500 125 7 15"},
         joined(stacked(250, 0, 40), Trace{"500 125", "500 128", "500 131", "500 134"})},
    };
    for (const auto& c : cases) {
        Trace frame = drawFrame(c.blue, c.orange);
        EXPECT_EQ(filledBoxes(frame), c.boxes) << c.what;
        EXPECT_EQ(textPositions(frame), c.positions) << c.what;
    }
}

TEST(RendererSteps, MeasuresAndDrawsWithTheFontSizeAsBothFactors) {
    Trace frame = drawFrame(same({1.0f, 1.0f}), same({1.0f, 1.0f}));
    ASSERT_EQ(frame.size(), 33u);
    EXPECT_EQ(frame[1], "canvas GetStringSize \"blue 0\" 1.5 1.5 -> 1 1");
    EXPECT_EQ(frame[32], "canvas DrawString \"orange 3\" 1.5 1.5 false false");
}

}  // namespace
