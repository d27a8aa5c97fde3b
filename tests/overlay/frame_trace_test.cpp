// The overlay as the real plugin draws it on the fixed-metrics canvas, whose text
// measures 6 x bytes x scale wide and 10 x scale high.
#include <gtest/gtest.h>

#include "frame_calls.h"
#include "host_fixture.h"

namespace {

using namespace bwktest;
using namespace overlaytest;
using Trace = std::vector<std::string>;

// Compares the sequence of canvas calls the overlay makes in a frame with exact expected traces. A
// frame asks for the canvas size, measures all eight lines, fills the two boxes if backgrounds are
// on, then draws blue's text and orange's. The expected calls are kept as whole frames or picked
// out by index, which works because a frame has 27 calls without boxes and 33 with them. Tests
// that index into a frame therefore need bwk_enable_bg 1 first. Positions come from 0.86 x 1920 =
// 1651.2 and 0.12 x 1080 = 129.6, both truncated.
const Trace kDefaultFrame = {
    "canvas GetSize -> 1920 1080",
    "canvas GetStringSize \"Blue Team\" 2 2 -> 108 20",
    "canvas GetStringSize \"Demolitions: 0\" 2 2 -> 168 20",
    "canvas GetStringSize \"Exterminations: 0\" 2 2 -> 204 20",
    "canvas GetStringSize \"Points: 0\" 2 2 -> 108 20",
    "canvas GetStringSize \"Orange Team\" 2 2 -> 132 20",
    "canvas GetStringSize \"Demolitions: 0\" 2 2 -> 168 20",
    "canvas GetStringSize \"Exterminations: 0\" 2 2 -> 204 20",
    "canvas GetStringSize \"Points: 0\" 2 2 -> 108 20",
    "canvas SetColor 0 181 255 255",
    "canvas SetPosition 1651 0",
    "canvas DrawString \"Blue Team\" 2 2 false false",
    "canvas SetPosition 1651 20",
    "canvas DrawString \"Demolitions: 0\" 2 2 false false",
    "canvas SetPosition 1651 40",
    "canvas DrawString \"Exterminations: 0\" 2 2 false false",
    "canvas SetPosition 1651 60",
    "canvas DrawString \"Points: 0\" 2 2 false false",
    "canvas SetColor 255 98 0 255",
    "canvas SetPosition 1651 129",
    "canvas DrawString \"Orange Team\" 2 2 false false",
    "canvas SetPosition 1651 149",
    "canvas DrawString \"Demolitions: 0\" 2 2 false false",
    "canvas SetPosition 1651 169",
    "canvas DrawString \"Exterminations: 0\" 2 2 false false",
    "canvas SetPosition 1651 189",
    "canvas DrawString \"Points: 0\" 2 2 false false",
};

// Where the two boxes go in a frame with backgrounds: after the eight
// measurements, before the first text colour.
constexpr std::ptrdiff_t kBoxesAt = 9;
// The width is that of the widest line, "Exterminations: 0", 17 bytes x 6 x 2 = 204, and the
// height is four lines of 20.
const Trace kDefaultBoxes = {
    "canvas SetColor 0 0 0 140", "canvas SetPosition 1651 0",   "canvas FillBox 204 80",
    "canvas SetColor 0 0 0 140", "canvas SetPosition 1651 129", "canvas FillBox 204 80",
};

// One team's calls in a frame with backgrounds: its four measurements, its
// box and its text.
Trace teamCalls(const Trace& frame, int team) {
    // The slices below use fixed indices, so a frame of another length would be read out of range.
    // ASSERT_EQ needs a function returning void, hence the recorded failure and the empty result.
    EXPECT_EQ(frame.size(), 33u);
    if (frame.size() != 33u) return {};
    auto take = [&](Trace& out, std::size_t first, std::size_t count) {
        out.insert(out.end(), frame.begin() + static_cast<std::ptrdiff_t>(first),
                   frame.begin() + static_cast<std::ptrdiff_t>(first + count));
    };
    Trace calls;
    // Calls 1 to 4 measure blue's lines and 5 to 8 orange's.
    take(calls, team == 0 ? 1 : 5, 4);
    // A box is three calls: colour, position and fill.
    take(calls, team == 0 ? 9 : 12, 3);
    // A team's text is nine calls: its colour, then a position and a draw for each of four lines.
    take(calls, team == 0 ? 15 : 24, 9);
    return calls;
}

class OverlayFrame : public EnabledPluginFixture {};

TEST_F(OverlayFrame, DefaultFrameMeasuresEveryLineThenDrawsBlueThenOrange) {
    EXPECT_EQ(frameTrace(), kDefaultFrame);
}

TEST_F(OverlayFrame, BackgroundsFillBothBoxesBeforeAnyText) {
    run("bwk_enable_bg 1");
    Trace withBoxes = kDefaultFrame;
    withBoxes.insert(withBoxes.begin() + kBoxesAt, kDefaultBoxes.begin(), kDefaultBoxes.end());
    EXPECT_EQ(frameTrace(), withBoxes);

    // Off again: no box and no background colour, the text as before.
    run("bwk_enable_bg 0");
    EXPECT_EQ(frameTrace(), kDefaultFrame);
}

TEST_F(OverlayFrame, OverlayOffMakesNoCanvasCallAtAll) {
    runAll({"bwk_enable_bg 1", "bwk_enable_overlay 0"});
    EXPECT_EQ(frameTrace(), Trace{});
    // Even the canvas size is not asked for while the overlay is off.
    EXPECT_EQ(frameTrace("0x0"), Trace{});
    // Still registered: switching it back on draws on the next frame.
    runAll({"bwk_enable_bg 0", "bwk_enable_overlay 1"});
    EXPECT_EQ(frameTrace(), kDefaultFrame);
}

// A location of 1 puts the anchor at the full width or height, 1920 or 1080, just past the last
// pixel, and it is left there.
TEST_F(OverlayFrame, AnchorsAreTruncatedFractionsOfTheCanvasAndNeverPulledInside) {
    struct Case {
        const char* size;
        const char* locations;  // blue x, blue y, orange x, orange y
        int blueX, blueY, orangeX, orangeY;
    } cases[] = {
        {"1920x1080", "0.86 0.0 0.86 0.12", 1651, 0, 1651, 129},
        {"0x0", "0.86 0.0 0.86 0.12", 0, 0, 0, 0},
        {"1920x1080", "0 0 0 0", 0, 0, 0, 0},
        {"1920x1080", "1 1 1 1", 1920, 1080, 1920, 1080},
        {"1920x1080", "1 0 0 1", 1920, 0, 0, 1080},
        // 500.5, 499.5, 999.999 and 0.999 all truncate.
        {"1001x999", "0.5 0.5 0.999 0.001", 500, 499, 999, 0},
    };
    for (const auto& c : cases) {
        std::istringstream locations(c.locations);
        std::string bx, by, ox, oy;
        locations >> bx >> by >> ox >> oy;
        runAll({"bwk_blue_x_location " + bx, "bwk_blue_y_location " + by,
                "bwk_orange_x_location " + ox, "bwk_orange_y_location " + oy});
        // The step is 20 because the default font scale of 2 measures 10 x 2 high, whatever the
        // canvas size.
        EXPECT_EQ(textPositions(frameTrace(c.size)),
                  joined(stacked(c.blueX, c.blueY, 20), stacked(c.orangeX, c.orangeY, 20)))
            << c.size << " at " << c.locations;
    }
}

TEST_F(OverlayFrame, OneTeamsSettingsNeverMoveTheOtherBlock) {
    run("bwk_enable_bg 1");
    // Taken with backgrounds on, since teamCalls accepts nothing but the 33-call frame.
    Trace before = frameTrace();

    runAll({"bwk_orange_x_location 0.1", "bwk_orange_y_location 0.7", "bwk_orange_color #112233",
            "bwk_orange_color_bg #44556677",
            "bwk_set_render_orange_team \"A far longer orange title\""});
    Trace orangeMoved = frameTrace();
    EXPECT_EQ(teamCalls(orangeMoved, 0), teamCalls(before, 0));
    // 0.1 x 1920 = 192 and 0.7 x 1080 = 756. The title has 25 bytes, so it measures 25 x 12 = 300
    // and passes the 204 of the exterminations line.
    EXPECT_EQ(filledBoxes(orangeMoved)[1], "192 756 300 80") << "the long title widens its own box";
    EXPECT_EQ(textPositions(orangeMoved)[4], "192 756");

    runAll({"bwk_blue_x_location 0.5", "bwk_blue_y_location 0.5", "bwk_blue_color #010203",
            "bwk_blue_color_bg #04050607", "bwk_set_render_blue_team \"B\""});
    Trace blueMoved = frameTrace();
    // The comparison is with the frame after orange's changes, so it shows that blue's changes
    // alone left orange untouched.
    EXPECT_EQ(teamCalls(blueMoved, 1), teamCalls(orangeMoved, 1));
    // The one-byte title does not narrow the box, because the exterminations line still sets the
    // width.
    EXPECT_EQ(filledBoxes(blueMoved)[0], "960 540 204 80");
    // Eight hex digits are read as red, green, blue and alpha in that order; the six digits of the
    // text colour get alpha 255. In this frame call 9 sets blue's box colour and call 15 its text
    // colour.
    EXPECT_EQ(blueMoved[9], "canvas SetColor 4 5 6 7");
    EXPECT_EQ(blueMoved[15], "canvas SetColor 1 2 3 255");
}

TEST_F(OverlayFrame, AFractionalLineHeightStepsInFloatAndTruncatesEachLine) {
    // 10 x 2.05 measures 20.5: the lines land at +0, 20, 40, 60 (not 41, 61),
    // while the box is the truncated four-fold height, 82.
    runAll({"bwk_enable_bg 1", "bwk_font_size 2.05"});
    Trace frame = frameTrace();
    ASSERT_EQ(frame.size(), 33u);
    EXPECT_EQ(frame[1], "canvas GetStringSize \"Blue Team\" 2.05 2.05 -> 110.7 20.5");
    // The width is 17 x 6 x 2.05 = 209.1, truncated to 209.
    EXPECT_EQ(filledBoxes(frame), (Trace{"1651 0 209 82", "1651 129 209 82"}));
    // Each line starts from the truncated position of the one before: 0 + 20.5 gives 20, 20 + 20.5
    // gives 40, and 40 + 20.5 gives 60.
    EXPECT_EQ(textPositions(frame), (Trace{"1651 0", "1651 20", "1651 40", "1651 60",  //
                                           "1651 129", "1651 149", "1651 169", "1651 189"}));
}

TEST_F(OverlayFrame, TheFontSizeIsPassedThroughAndTheSizesFollowTheMeasurements) {
    struct Case {
        const char* fontSize;
        const char* firstMeasure;
        const char* firstDraw;
        Trace boxes;
        int step;
    } cases[] = {
        // Every line 0 x 0: a 0 x 0 box and all four lines at the anchor.
        {"0",
         "\"Blue Team\" 0 0 -> 0 0",
         "\"Blue Team\" 0 0 false false",
         {"1651 0 0 0", "1651 129 0 0"},
         0},
        // Every line smaller than the maxima's start of -1: the start stays.
        {"-1.5",
         "\"Blue Team\" -1.5 -1.5 -> -81 -15",
         "\"Blue Team\" -1.5 -1.5 false false",
         {"1651 0 -1 -4", "1651 129 -1 -4"},
         -1},
        {"0.5",
         "\"Blue Team\" 0.5 0.5 -> 27 5",
         "\"Blue Team\" 0.5 0.5 false false",
         {"1651 0 51 20", "1651 129 51 20"},
         5},
    };
    run("bwk_enable_bg 1");
    for (const auto& c : cases) {
        run(std::string("bwk_font_size ") + c.fontSize);
        Trace frame = frameTrace();
        ASSERT_EQ(frame.size(), 33u) << c.fontSize;
        EXPECT_EQ(frame[1], std::string("canvas GetStringSize ") + c.firstMeasure);
        // Call 17 is the first DrawString, after the text colour at 15 and the position at 16.
        EXPECT_EQ(frame[17], std::string("canvas DrawString ") + c.firstDraw);
        EXPECT_EQ(filledBoxes(frame), c.boxes) << c.fontSize;
        EXPECT_EQ(textPositions(frame),
                  joined(stacked(1651, 0, c.step), stacked(1651, 129, c.step)))
            << c.fontSize;
    }
}

TEST_F(OverlayFrame, SizesBeyondTheIntegerRangeSaturate) {
    // 1e9 measures 1.02e11 wide and 1e10 high: the box and every later line
    // stop at the largest int instead of wrapping round.
    runAll({"bwk_enable_bg 1", "bwk_font_size 1e9"});
    Trace frame = frameTrace();
    EXPECT_EQ(filledBoxes(frame),
              (Trace{"1651 0 2147483647 2147483647", "1651 129 2147483647 2147483647"}));
    // The second line adds 1e10 to 0 and stops at the largest int; the fourth adds it again from
    // there and must stay.
    EXPECT_EQ(textPositions(frame)[1], "1651 2147483647");
    EXPECT_EQ(textPositions(frame)[3], "1651 2147483647");
}

// The count is appended to its label, so an empty label still leaves "0", 12 wide, which sets
// blue's box width. Orange keeps its title of 11 bytes, 132 wide.
TEST_F(OverlayFrame, EmptyLinesAreMeasuredAndDrawnAndTakeAFullStep) {
    runAll({"bwk_enable_bg 1", "bwk_set_render_blue_team \"\"", "bwk_set_render_demolitions \"\"",
            "bwk_set_render_exterminations \"\"", "bwk_set_render_points \"\""});
    Trace frame = frameTrace();
    ASSERT_EQ(frame.size(), 33u);
    EXPECT_EQ(frame[1], "canvas GetStringSize \"\" 2 2 -> 0 20");
    EXPECT_EQ(frame[2], "canvas GetStringSize \"0\" 2 2 -> 12 20");
    // The empty title still gets its own draw call, and the next line starts a full 20 below it.
    EXPECT_EQ(frame[17], "canvas DrawString \"\" 2 2 false false");
    EXPECT_EQ(filledBoxes(frame), (Trace{"1651 0 12 80", "1651 129 132 80"}));
    EXPECT_EQ(textPositions(frame), joined(stacked(1651, 0, 20), stacked(1651, 129, 20)));
}

}  // namespace
