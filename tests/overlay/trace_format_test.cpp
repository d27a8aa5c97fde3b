// How the trace writes numbers and texts, so that a trace can be read back
// exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "call_printing_canvas.h"
#include "cvar_values.h"
#include "host_fixture.h"

namespace {

using namespace bwktest;

// Checks formatFloat and quoteTraceText on tables of exact results, then sends one awkward text
// through the console and the overlay to see the same quoting in a real frame. Floats are also
// parsed back with strtof, since a trace that loses bits could hide a difference.
TEST(TraceFormat, FloatsInTheirShortestFormThatReadsBack) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {2.0f, "2"},      {20.5f, "20.5"},  {0.86f, "0.86"},           {0.1f, "0.1"},
        {-1.5f, "-1.5"},  {0.0f, "0"},      {110.7f, "110.7"},         {1651.2f, "1651.2"},
        {1e20f, "1e+20"}, {1e-7f, "1e-07"}, {16777216.0f, "16777216"},
    };
    for (const auto& c : cases) EXPECT_EQ(hostsim::formatFloat(c.value), c.text) << c.text;

    // Every float reads back as itself, over a spread of bit patterns.
    for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += 0x000f4243u) {
        // The loop ends below the pattern of infinity, so each value is finite; the sign bit is
        // added here.
        for (std::uint32_t sign : {0u, 0x80000000u}) {
            std::uint32_t pattern = bits | sign;
            float value;
            std::memcpy(&value, &pattern, sizeof value);
            std::string text = hostsim::formatFloat(value);
            float back = std::strtof(text.c_str(), nullptr);
            // Comparing bytes tells -0 from 0, which == would call equal.
            EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
        }
    }
}

TEST(TraceFormat, TextsAreQuotedWithQuotesBackslashesAndOddBytesEscaped) {
    struct Case {
        // A std::string with an explicit length, because one text starts with a zero byte that
        // would end a C string.
        std::string text;
        const char* quoted;
    } cases[] = {
        {"", R"("")"},
        {"Blue Team", R"("Blue Team")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {std::string("\0\x01\t\n\x1f", 5), R"("\x00\x01\x09\x0a\x1f")"},
        {" ~", R"(" ~")"},
        {"\x7f\x80\xc3\xa9\xff", R"("\x7f\x80\xc3\xa9\xff")"},
    };
    for (const auto& c : cases) EXPECT_EQ(hostsim::quoteTraceText(c.text), c.quoted) << c.quoted;
}

class TraceOfAFrame : public EnabledPluginFixture {};

TEST_F(TraceOfAFrame, MeasuredAndDrawnTextsUseTheQuotedForm) {
    run("bwk_set_render_blue_team \"\\\"Q\\\\\x01\xc3\xa9\"");
    std::vector<std::string> frame = frameTrace();
    ASSERT_EQ(frame.size(), 27u);
    EXPECT_EQ(frame[1], R"(canvas GetStringSize "\"Q\\\x01\xc3\xa9" 2 2 -> 72 20)");
    EXPECT_EQ(frame[11], R"(canvas DrawString "\"Q\\\x01\xc3\xa9" 2 2 false false)");
}

}  // namespace
