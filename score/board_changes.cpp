#include "score/board_changes.h"

#include <array>

#include "output/history_file.h"
#include "output/output_folder.h"
#include "overlay/overlay_text.h"
#include "plugin/console_says.h"
#include "score/decimal_text.h"
#include "score/score_ops.h"

namespace brawlkeeper {

namespace {

struct Remembered {
    Change change;
    ScoreTable before;
};

// A ring of the last changes: next is where the newest goes, count how many
// there are.
std::array<Remembered, kRememberedChanges> remembered;
std::size_t next = 0;
std::size_t count = 0;

// A reset or a match start: a change that zeroes the board.
bool zeroes(const Change& change) {
    return change.cause == Change::Cause::Reset || change.cause == Change::Cause::MatchStart;
}

}  // namespace

std::string describeChange(const Change& change) {
    // The stat message of each counter kind (one name each).
    static const char* const kMessages[] = {"Demolish", "Demolition", "Goal", ""};
    const auto kind = static_cast<std::size_t>(change.kind);
    const std::string team(teamWord(change.team));
    std::string text;
    switch (change.cause) {
        case Change::Cause::StatMessage:
            return std::string(kMessages[kind]) + " for " + team;
        case Change::Cause::SetVariable:
            text = "bwk_" + team + "_set_" + std::string(shortKindWord(change.kind)) + " ";
            break;
        case Change::Cause::Add:
            text = "bwk_add " + team + " " + std::string(kindWord(change.kind)) + " ";
            break;
        case Change::Cause::Reset:
            return "reset";
        case Change::Cause::MatchStart:
            return "match start";
    }
    appendDecimal(text, change.value);
    return text;
}

ChangeScope::ChangeScope(const Change& change) : change_(change), before_(scoreTable()) {}

ChangeScope::~ChangeScope() {
    if (scoreTable() == before_) return;
    remembered[next] = {change_, before_};
    next = (next + 1) % kRememberedChanges;
    if (count < kRememberedChanges) ++count;
    // The record's cause is the change's own name: "reset" or "match start".
    if (zeroes(change_) && before_ != ScoreTable{}) appendHistory(describeChange(change_), before_);
}

void undoLastChange(CVarManagerWrapper& console) {
    if (count == 0) {
        say(console, "bwk_undo: nothing to undo");
        return;
    }
    NoticeBatch batch;
    next = (next + kRememberedChanges - 1) % kRememberedChanges;
    --count;
    const Remembered& last = remembered[next];
    const ScoreTable now = scoreTable();
    restoreBoard(last.before);
    for (TeamIndex team : {TeamIndex::Blue, TeamIndex::Orange}) {
        for (StatKind kind :
             {StatKind::Demolitions, StatKind::Exterminations, StatKind::Goals, StatKind::Points}) {
            if (now.at(team, kind) != last.before.at(team, kind)) writeStatFile(kind, team);
        }
    }
    updateOverlayLines();
    // The record keeps the line of the reset taken back; this one cancels it.
    if (zeroes(last.change)) appendHistory("undo", last.before);
    std::string line = "undone: " + describeChange(last.change) + " (blue ";
    appendDecimal(line, last.before.at(TeamIndex::Blue, StatKind::Points));
    line += ", orange ";
    appendDecimal(line, last.before.at(TeamIndex::Orange, StatKind::Points));
    line += ")";
    say(console, line);
}

void forgetChanges() {
    next = 0;
    count = 0;
}

}  // namespace brawlkeeper
