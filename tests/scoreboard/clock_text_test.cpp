// The clock file's text for every kind of count, the overflow corner included.
#include <gtest/gtest.h>

#include <climits>

#include "output/clock_file.h"

namespace {

// Compares clockText with a table of counts: minutes without padding, then two-digit seconds. The
// sign stands in front even at zero minutes, as in -0:05. INT_MIN, whose magnitude does not fit 32
// bits, must still give 35791394 minutes and 8 seconds.
TEST(ClockText, MinutesColonTwoDigitSeconds) {
    struct Case {
        std::int32_t seconds;
        const char* text;
    } cases[] = {
        {300, "5:00"},
        {299, "4:59"},
        {65, "1:05"},
        {60, "1:00"},
        {9, "0:09"},
        {0, "0:00"},
        {754, "12:34"},
        {3600, "60:00"},
        {6000, "100:00"},
        {599, "9:59"},
        {10, "0:10"},
        {-65, "-1:05"},
        {-5, "-0:05"},
        {-60, "-1:00"},
        {INT_MAX, "35791394:07"},
        {INT_MIN, "-35791394:08"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(brawlkeeper::clockText(c.seconds), c.text) << c.seconds;
    }
}

}  // namespace
