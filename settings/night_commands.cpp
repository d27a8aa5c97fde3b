#include "settings/night_commands.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "output/history_file.h"
#include "plugin/brawlkeeper.h"
#include "plugin/console_says.h"
#include "score/board_changes.h"
#include "score/score_ops.h"

namespace brawlkeeper {

namespace {

const char* const kAddUsage =
    "bwk_add: usage: bwk_add blue|orange demolitions|exterminations|goals|points [N]";
const char* const kUndoUsage = "bwk_undo: usage: bwk_undo";

std::optional<TeamIndex> teamNamed(std::string_view word) {
    for (int team = 0; team < kTeamCount; ++team) {
        if (word == teamWord(static_cast<TeamIndex>(team))) return static_cast<TeamIndex>(team);
    }
    return std::nullopt;
}

// A kind by its word or its short word.
std::optional<StatKind> kindNamed(std::string_view word) {
    for (int kind = 0; kind < kKindCount; ++kind) {
        auto named = static_cast<StatKind>(kind);
        if (word == kindWord(named) || word == shortKindWord(named)) return named;
    }
    return std::nullopt;
}

// An optional sign, then digits, all of it, within 32 bits.
std::optional<std::int32_t> wholeNumber(std::string_view word) {
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
        // from_chars takes a minus sign of its own: one sign only.
        if (!word.empty() && word.front() == '-') return std::nullopt;
    }
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// The new value of a cell moved by amount: no lower than 0 going down (a cell
// already below 0 stays where it is), no higher than the top going up.
std::int32_t moved(std::int32_t cell, std::int32_t amount) {
    std::int64_t target = std::int64_t{cell} + amount;
    if (amount >= 0) return saturate(target);
    return static_cast<std::int32_t>(std::max<std::int64_t>(target, std::min(cell, 0)));
}

}  // namespace

std::optional<AddRequest> parseAdd(const std::vector<std::string>& words) {
    if (words.size() < 3 || words.size() > 4) return std::nullopt;
    std::optional<TeamIndex> team = teamNamed(words[1]);
    std::optional<StatKind> kind = kindNamed(words[2]);
    std::optional<std::int32_t> amount = words.size() == 4 ? wholeNumber(words[3]) : 1;
    if (!team || !kind || !amount) return std::nullopt;
    return AddRequest{*team, *kind, *amount};
}

void addToBoard(const AddRequest& request) {
    if (request.amount == 0) return;
    ChangeScope change({Change::Cause::Add, request.team, request.kind, request.amount});
    std::int32_t cell = scoreTable().at(request.team, request.kind);
    std::int32_t target = moved(cell, request.amount);
    // A cell that cannot move is left alone: nothing is rewritten.
    if (target == cell) return;
    if (request.kind == StatKind::Points) {
        setTeamPoints(request.team, target);
    } else {
        setStatCounter(request.team, request.kind, target);
    }
}

namespace {

void add(Brawlkeeper& plugin, const std::vector<std::string>& words) {
    std::optional<AddRequest> request = parseAdd(words);
    if (!request) {
        say(*plugin.cvarManager, kAddUsage);
        return;
    }
    addToBoard(*request);
}

const char* refuseAddWords(const std::vector<std::string>& words) {
    return parseAdd(words) ? nullptr : kAddUsage;
}

// A bind with a typo in it must not take a change back.
const char* refuseUndoWords(const std::vector<std::string>& words) {
    return words.size() == 1 ? nullptr : kUndoUsage;
}

void undo(Brawlkeeper& plugin, const std::vector<std::string>& words) {
    if (refuseUndoWords(words) != nullptr) {
        say(*plugin.cvarManager, kUndoUsage);
        return;
    }
    undoLastChange(*plugin.cvarManager);
}

// A night line in the record: a marker with eight zeros, which whoever sums
// the file adds nothing for. The board and every earlier line stay.
const char* const kNewNightUsage = "bwk_new_night: usage: bwk_new_night";

const char* refuseNewNightWords(const std::vector<std::string>& words) {
    return words.size() == 1 ? nullptr : kNewNightUsage;
}

void newNight(Brawlkeeper& plugin, const std::vector<std::string>& words) {
    if (refuseNewNightWords(words) != nullptr) {
        say(*plugin.cvarManager, kNewNightUsage);
        return;
    }
    appendHistory("night", ScoreTable{});
    say(*plugin.cvarManager, "new night: history.csv marks its start");
}

const ConsoleRow kRows[] = {
    command("bwk_add",
            "adds N (default 1, may be negative) to a team's count: bwk_add blue goals 1", add,
            refuseAddWords),
    command("bwk_undo", "takes the last change of the board back", undo, refuseUndoWords),
    command("bwk_new_night",
            "starts a new night: history.csv marks its start, the standings start empty", newNight,
            refuseNewNightWords),
};

}  // namespace

std::span<const ConsoleRow> nightCommandRows() {
    return kRows;
}

}  // namespace brawlkeeper
