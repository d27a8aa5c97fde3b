// The score table's fixed data and its wrapping arithmetic.
#include <gtest/gtest.h>

#include <climits>

#include "score/score_table.h"

namespace {

using namespace brawlkeeper;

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

TEST(ScoreTable, ArithmeticWrapsInThirtyTwoBits) {
    EXPECT_EQ(wrappingAdd(INT_MAX, 1), INT_MIN);
    EXPECT_EQ(wrappingSub(INT_MIN, 1), INT_MAX);
    EXPECT_EQ(wrappingMul(INT_MAX, 2), -2);
    EXPECT_EQ(wrappingMul(65536, 65536), 0);
    EXPECT_EQ(wrappingSub(0, INT_MIN), INT_MIN);
}

}  // namespace
