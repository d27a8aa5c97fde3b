/*
 * Binds console variables to the state they change, through function templates whose
 * instantiations serve as plain function pointers in the rows. A changed value reaches one of
 * these reactions, which reads it with the getter for its type and passes it to a setter for the
 * overlay, the point values or the board. Reactions that change the board open a ChangeScope
 * first, giving the cause and, for a correction, the cell and the new value. The rows are
 * constant, and callers get a view of them.
 */
#include "settings/console_table.h"

#include <string>
#include <type_traits>
#include <utility>

#include "overlay/overlay_style.h"
#include "overlay/overlay_text.h"
#include "plugin/brawlkeeper.h"
#include "score/board_changes.h"
#include "score/match_hooks.h"
#include "score/score_ops.h"

namespace brawlkeeper {

namespace {

// Captureless reactions, one per kind of row.
template <StatKind kind>
void pointValue(Brawlkeeper&, const CVarWrapper& v) {
    // A later correction uses the new value even for events counted under the old one: two goals
    // scored at 5 give 10 points, and after a change to 7, setting goals to 1 leaves 3.
    setPointValue(kind, v.getIntValue());
}
template <auto field>
void style(Brawlkeeper&, const CVarWrapper& v) {
    using Value = std::remove_reference_t<decltype(std::declval<OverlayStyle&>().*field)>;
    // The member's own type picks getter and setter at compile time. The branches not taken are
    // discarded, so field need not fit their setters. Whatever is neither bool nor float is
    // handled as a colour.
    if constexpr (std::is_same_v<Value, bool>) {
        setOverlayFlag(field, v.getBoolValue());
    } else if constexpr (std::is_same_v<Value, float>) {
        setOverlayFloat(field, v.getFloatValue());
    } else {
        setOverlayColor(field, v.getColorValue());
    }
}
template <TeamIndex team, StatKind kind>
void counter(Brawlkeeper&, const CVarWrapper& v) {
    std::int32_t value = v.getIntValue();
    // The scope opens before the cell is written and lasts until the function returns, so the
    // whole change falls inside it. With demos at 2, points at 10 and a point value of 1, setting
    // demos to 5 gives 13 points.
    ChangeScope change({Change::Cause::SetVariable, team, kind, value});
    setStatCounter(team, kind, value);
}
// Points cannot go through counter: setStatCounter looks up a point value for its kind, and the
// point values have no entry for Points.
template <TeamIndex team>
void points(Brawlkeeper&, const CVarWrapper& v) {
    std::int32_t value = v.getIntValue();
    ChangeScope change({Change::Cause::SetVariable, team, StatKind::Points, value});
    setTeamPoints(team, value);
}
template <std::string OverlayText::*member>
void labelText(Brawlkeeper&, const CVarWrapper& v) {
    setOverlayLabel(member, v.getStringValue());
}
void enable(Brawlkeeper& plugin, const CVarWrapper& v) {
    setEnabled(plugin, v);
}
void reset(Brawlkeeper& plugin, const std::vector<std::string>&) {
    // A reset touches every cell, so the change names no team or kind.
    ChangeScope change({Change::Cause::Reset});
    plugin.resetStats();
}

// A switch of the overlay style. It is not read at load, so its default is
// the value the style starts with, which the renderer uses until a change.
template <bool OverlayStyle::*field>
constexpr ConsoleRow styleFlag(const char* name, const char* about) {
    return flag(name, OverlayStyle{}.*field ? "1" : "0", about, style<field>);
}
// An overlay label, saved; its default is the label's text when it is registered.
template <std::string OverlayText::*member>
constexpr ConsoleRow label(const char* name, const char* about) {
    // The null default is allowed because label is set: registerConsoleRows then takes the text
    // through label and leaves defaultValue unread.
    return {.name = name,
            .defaultValue = nullptr,
            .label = member,
            .description = about,
            .onChange = labelText<member>,
            .text = TextKind::Any};
}
using K = StatKind;
using T = TeamIndex;
using S = OverlayStyle;
using L = OverlayText;

// Row order is registration order. The point values start at zero in memory, so their rows must be
// read at load for 1, 3 and 5 to count. Locations are fractions: 0.86 is 86 percent of the way
// across.
const ConsoleRow kRows[] = {
    flag("bwk_enable", "0", "enables brawlkeeper scoreboard", enable),
    styleFlag<&S::enableOverlay>("bwk_enable_overlay", "enables brawlkeeper in-game overlay"),
    styleFlag<&S::enableBg>("bwk_enable_bg", "enables brawlkeeper background"),
    setting("bwk_demolition_value", "1", "set demolition point value", pointValue<K::Demolitions>,
            TextKind::Whole),
    setting("bwk_extermination_value", "3", "set extermination point value",
            pointValue<K::Exterminations>, TextKind::Whole),
    setting("bwk_goal_value", "5", "set goal point value", pointValue<K::Goals>, TextKind::Whole),
    setting("bwk_font_size", "2.0", "set font size", style<&S::fontSize>, TextKind::Number),
    location("bwk_blue_x_location", "0.86", "set location of blue scoreboard X in % of screen",
             style<&S::blueXLocation>),
    location("bwk_blue_y_location", "0.0", "set location of blue scoreboard Y in % of screen",
             style<&S::blueYLocation>),
    location("bwk_orange_x_location", "0.86", "set location of orange scoreboard X in % of screen",
             style<&S::orangeXLocation>),
    location("bwk_orange_y_location", "0.12", "set location of orange scoreboard Y in % of screen",
             style<&S::orangeYLocation>),
    setting("bwk_blue_color", "#00b5ff", "color of blue overlay", style<&S::blueColor>,
            TextKind::Colour),
    setting("bwk_blue_color_bg", "#0000008C", "color of blue overlay bakcground",
            style<&S::blueColorBg>, TextKind::Colour),
    setting("bwk_orange_color", "#ff6200", "color of orange overlay", style<&S::orangeColor>,
            TextKind::Colour),
    setting("bwk_orange_color_bg", "#0000008C", "color of orange overlay bakcground",
            style<&S::orangeColorBg>, TextKind::Colour),
    command("bwk_reset", "Resets all stats", reset),
    correction("bwk_orange_set_demos", "set orange team demos", counter<T::Orange, K::Demolitions>),
    correction("bwk_orange_set_exterms", "set orange team exterms",
               counter<T::Orange, K::Exterminations>),
    correction("bwk_orange_set_goals", "set orange team goals", counter<T::Orange, K::Goals>),
    correction("bwk_orange_set_points", "set orange team points", points<T::Orange>),
    correction("bwk_blue_set_demos", "set blue team demos", counter<T::Blue, K::Demolitions>),
    correction("bwk_blue_set_exterms", "set blue team exterms",
               counter<T::Blue, K::Exterminations>),
    correction("bwk_blue_set_goals", "set blue team goals", counter<T::Blue, K::Goals>),
    correction("bwk_blue_set_points", "set blue team points", points<T::Blue>),
    label<&L::blueTeamLabel>("bwk_set_render_blue_team",
                             "set blue team render string, default Blue Team"),
    label<&L::demolitionsLabel>("bwk_set_render_demolitions",
                                "set demolition render string, default Demolitons: "),
    label<&L::exterminationsLabel>("bwk_set_render_exterminations",
                                   "set extermination render string, default Exterminations: "),
    label<&L::pointsLabel>("bwk_set_render_points", "set points render string, default Points: "),
    label<&L::orangeTeamLabel>("bwk_set_render_orange_team", "set orange team render string"),
};

}  // namespace

// The array has static storage, so the span stays valid after the call.
std::span<const ConsoleRow> consoleTableRows() {
    return kRows;
}

}  // namespace brawlkeeper
