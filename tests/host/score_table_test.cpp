// The score table's fixed data and its saturating arithmetic.
#include <gtest/gtest.h>

#include <climits>

#include "score/score_table.h"

namespace {

using namespace brawlkeeper;

// The lookup is case-sensitive and takes no prefix, plural or trailing space; an unmatched name
// gives nullopt. Two near-identical names are distinct events: "Demolish" counts as Demolitions,
// "Demolition" as Exterminations.
TEST(ScoreTable, EventNamesMatchExactly) {
    struct Case {
        const char* name;
        std::optional<StatKind> kind;
    } cases[] = {
        {"Demolish", StatKind::Demolitions},
        {"Demolition", StatKind::Exterminations},
        {"Goal", StatKind::Goals},
        {"goal", std::nullopt},
        {"Goals", std::nullopt},
        {"Demolish ", std::nullopt},
        {"Demo", std::nullopt},
        {"", std::nullopt},
        {"GOAL", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(lookupEventKind(c.name), c.kind) << c.name;
}

// Orange is team 1 and Goals is kind 2, so the cell is 1 * 4 + 2 = 6; Blue with Points is 0 * 4 +
// 3 = 3.
TEST(ScoreTable, CellsAreFlatTeamTimesFourPlusKind) {
    EXPECT_EQ(flatIndex(TeamIndex::Orange, StatKind::Goals), 6);
    EXPECT_EQ(flatIndex(TeamIndex::Blue, StatKind::Points), 3);
    ScoreTable table;
    table.at(TeamIndex::Orange, StatKind::Demolitions) = 4;
    EXPECT_EQ(table.cells[4], 4);
}

TEST(ScoreTable, StartsAtZero) {
    for (std::int32_t cell : scoreTable().cells) EXPECT_EQ(cell, 0);
    for (std::int32_t value : pointValues().values) EXPECT_EQ(value, 0);
}

// The sums are widened to 64 bits before the addition, since INT_MAX + 1 in int would overflow.
// 65536 * 65536 is 2^32, whose low 32 bits are zero, so plain truncation would give 0 instead of
// the limit.
TEST(ScoreTable, TotalsStopAtTheThirtyTwoBitLimits) {
    EXPECT_EQ(saturate(std::int64_t{INT_MAX} + 1), INT_MAX);
    EXPECT_EQ(saturate(std::int64_t{INT_MIN} - 1), INT_MIN);
    EXPECT_EQ(saturate(std::int64_t{65536} * 65536), INT_MAX);
    EXPECT_EQ(saturate(-std::int64_t{65536} * 65536), INT_MIN);
    EXPECT_EQ(saturate(INT_MAX), INT_MAX);
    EXPECT_EQ(saturate(INT_MIN), INT_MIN);
    EXPECT_EQ(saturate(-4), -4);
}

}  // namespace
