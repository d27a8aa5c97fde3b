// The score table of the two teams, the point values, the map from the
// game's stat-event names to counters and the length of a match, which a
// reset puts on the clock. The process-wide table and point values belong to
// the score operations (score/score_ops.cpp), the only code that can change
// them; everyone else reads them through the views below.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace brawlkeeper {

// Column of the table. The first three are counters fed by stat events.
enum class StatKind : int { Demolitions = 0, Exterminations = 1, Goals = 2, Points = 3 };
// Row of the table; equal to the game's team number.
enum class TeamIndex : int { Blue = 0, Orange = 1 };

inline constexpr int kTeamCount = 2;
inline constexpr int kKindCount = 4;
inline constexpr int kCounterKinds = 3;

// The words for the table's columns and rows, as bwk_add takes them, undo
// names them, and the live feed and history.csv write them. The short kind
// words are those of the correction variables (bwk_blue_set_demos), which
// bwk_add takes too.
inline constexpr std::array<std::string_view, kKindCount> kKindWords = {
    "demolitions", "exterminations", "goals", "points"};
inline constexpr std::array<std::string_view, kKindCount> kShortKindWords = {"demos", "exterms",
                                                                             "goals", "points"};
inline constexpr std::array<std::string_view, kTeamCount> kTeamWords = {"blue", "orange"};

constexpr std::string_view kindWord(StatKind kind) {
    return kKindWords[static_cast<std::size_t>(kind)];
}
constexpr std::string_view shortKindWord(StatKind kind) {
    return kShortKindWords[static_cast<std::size_t>(kind)];
}
constexpr std::string_view teamWord(TeamIndex team) {
    return kTeamWords[static_cast<std::size_t>(team)];
}

// The length of a match in seconds: a reset starts the clock file at it.
inline constexpr std::int32_t kMatchSeconds = 300;

// team * 4 + kind: the cell's place in the table and in the list of file names.
constexpr int flatIndex(TeamIndex team, StatKind kind) {
    return static_cast<int>(team) * kKindCount + static_cast<int>(kind);
}

// Two rows of four signed 32-bit cells, stored row by row.
struct ScoreTable {
    std::array<std::int32_t, kTeamCount * kKindCount> cells{};

    std::int32_t& at(TeamIndex team, StatKind kind) { return cells[flatIndex(team, kind)]; }
    std::int32_t at(TeamIndex team, StatKind kind) const { return cells[flatIndex(team, kind)]; }
    bool operator==(const ScoreTable&) const = default;
};

// Points awarded for one event of each counter kind.
struct PointValues {
    std::array<std::int32_t, kCounterKinds> values{};

    std::int32_t& operator[](StatKind kind) { return values[static_cast<int>(kind)]; }
    std::int32_t operator[](StatKind kind) const { return values[static_cast<int>(kind)]; }
};

// Read-only views of the process-wide table and point values.
const ScoreTable& scoreTable();
const PointValues& pointValues();

// The counter an event name feeds: exact, case-sensitive match of the whole name.
std::optional<StatKind> lookupEventKind(std::string_view eventName);

// A total brought back into the 32-bit range: a cell stops at the limits
// (2147483647 and -2147483648) instead of wrapping round.
constexpr std::int32_t saturate(std::int64_t total) {
    if (total > INT32_MAX) return INT32_MAX;
    if (total < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(total);
}

}  // namespace brawlkeeper
