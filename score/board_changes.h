// What the board remembers of its own changes, for bwk_undo. Every change of
// a cell comes with a ChangeScope around it: a counted stat message, a
// correction (a set variable or bwk_add), a reset and a match start. A step
// that leaves every cell as it was is not a change and is not remembered.
//
// The last 100 changes are kept, older ones forgotten; a load starts with
// none. Remembering is a copy of the eight cells into a fixed ring: nothing
// is allocated per change.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/host.h"
#include "score/change_notice.h"
#include "score/score_table.h"

namespace brawlkeeper {

// What changed the board, as plain data; the undo line is made from it only
// when it is needed.
struct Change {
    enum class Cause : std::uint8_t { StatMessage, SetVariable, Add, Reset, MatchStart };
    Cause cause = Cause::Reset;
    TeamIndex team = TeamIndex::Blue;
    StatKind kind = StatKind::Demolitions;
    std::int32_t value = 0;  // the set variable's value, or bwk_add's N
};

// The change as the undo line names it: "Goal for blue", the correction as
// typed in its canonical form ("bwk_blue_set_goals 3", "bwk_add blue goals 1"),
// "reset" or "match start".
std::string describeChange(const Change& change);

inline constexpr std::size_t kRememberedChanges = 100;

// Remembers the board as it stands; when the scope ends, the change is kept
// if any cell differs, and a reset or match start of a board that held
// anything adds that board to the night's record (history.csv).
class ChangeScope {
  public:
    explicit ChangeScope(const Change& change);
    ~ChangeScope();
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

  private:
    // The board's listener hears the whole change once, after the record.
    NoticeBatch batch_;
    Change change_;
    ScoreTable before_;
};

// Puts the eight cells back as they were before the last remembered change,
// rewrites the stat files whose value changed, rebuilds the overlay lines and
// logs "undone: <what> (blue <points>, orange <points>)"; with nothing to
// take back it logs "bwk_undo: nothing to undo" and changes nothing.
void undoLastChange(CVarManagerWrapper& console);

// Forgets every remembered change.
void forgetChanges();

}  // namespace brawlkeeper
