#include "settings/night_commands.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "plugin/brawlkeeper.h"
#include "score/board_changes.h"
#include "score/score_ops.h"

namespace brawlkeeper {

namespace {

const char* const kAddUsage =
    "bwk_add: usage: bwk_add blue|orange demolitions|exterminations|goals|points [N]";

std::optional<TeamIndex> teamNamed(std::string_view word) {
    if (word == "blue") return TeamIndex::Blue;
    if (word == "orange") return TeamIndex::Orange;
    return std::nullopt;
}

std::optional<StatKind> kindNamed(std::string_view word) {
    if (word == "demolitions" || word == "demos") return StatKind::Demolitions;
    if (word == "exterminations" || word == "exterms") return StatKind::Exterminations;
    if (word == "goals") return StatKind::Goals;
    if (word == "points") return StatKind::Points;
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

void registerNightCommands(Brawlkeeper& plugin) {
    CVarManagerWrapper* console = plugin.cvarManager.get();
    console->registerNotifier(
        "bwk_add",
        [console](std::vector<std::string> words) {
            std::optional<AddRequest> request = parseAdd(words);
            if (!request) {
                console->log(kAddUsage);
                return;
            }
            addToBoard(*request);
        },
        "adds N (default 1, may be negative) to a team's count: bwk_add blue goals 1", 0);
    console->registerNotifier(
        "bwk_undo",
        [console](std::vector<std::string> words) {
            // A bind with a typo in it must not take a change back.
            if (words.size() != 1) {
                console->log("bwk_undo: usage: bwk_undo");
                return;
            }
            undoLastChange(*console);
        },
        "takes the last change of the board back", 0);
}

}  // namespace brawlkeeper
