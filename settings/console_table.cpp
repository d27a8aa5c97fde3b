#include "settings/console_table.h"

#include <string>

#include "overlay/overlay_style.h"
#include "overlay/overlay_text.h"
#include "plugin/brawlkeeper.h"
#include "score/match_hooks.h"
#include "score/score_ops.h"

namespace brawlkeeper {

namespace {

struct Bounds {
    bool hasMin;
    float min;
    bool hasMax;
    float max;
};

constexpr Bounds kNone{false, 0.0f, false, 0.0f};
constexpr Bounds kFraction{true, 0.0f, true, 1.0f};
constexpr Bounds kAtLeastZero{true, 0.0f, false, 0.0f};

using Reaction = void (*)(Brawlkeeper&, const CVarWrapper&);

struct ConsoleRow {
    const char* name;
    const char* defaultValue;  // or, when null, the current text of label
    std::string OverlayText::*label;
    const char* description;
    Bounds bounds;
    bool save;
    bool readAtLoad;  // the change reaction also runs once, right after registering
    Reaction onChange;
    bool isCommand;
};

// Captureless reactions, one per kind of row.
template <StatKind kind>
void pointValue(Brawlkeeper&, const CVarWrapper& v) {
    setPointValue(kind, v.getIntValue());
}
template <float OverlayStyle::*field>
void styleFloat(Brawlkeeper&, const CVarWrapper& v) {
    overlayStyle.*field = v.getFloatValue();
}
template <bool OverlayStyle::*field>
void styleFlag(Brawlkeeper&, const CVarWrapper& v) {
    overlayStyle.*field = v.getBoolValue();
}
template <LinearColor OverlayStyle::*field>
void styleColor(Brawlkeeper&, const CVarWrapper& v) {
    overlayStyle.*field = v.getColorValue();
}
template <TeamIndex team, StatKind kind>
void counter(Brawlkeeper&, const CVarWrapper& v) {
    setStatCounter(team, kind, v.getIntValue());
}
template <TeamIndex team>
void points(Brawlkeeper&, const CVarWrapper& v) {
    setTeamPoints(team, v.getIntValue());
}
template <std::string OverlayText::*label>
void labelText(Brawlkeeper&, const CVarWrapper& v) {
    setOverlayLabel(label, v.getStringValue());
}
void enable(Brawlkeeper& plugin, const CVarWrapper& v) {
    setEnabled(plugin, v);
}
void reset(Brawlkeeper& plugin, const CVarWrapper&) {
    plugin.resetStats();
}

using K = StatKind;
using T = TeamIndex;
using S = OverlayStyle;
using L = OverlayText;

// clang-format off
const ConsoleRow kRows[] = {
    {"bwk_enable", "0", nullptr, "enables brawlkeeper scoreboard", kNone, true, false, enable, false},
    {"bwk_enable_overlay", "1", nullptr, "enables brawlkeeper in-game overlay", kNone, true, false, styleFlag<&S::enableOverlay>, false},
    {"bwk_enable_bg", "0", nullptr, "enables brawlkeeper background", kNone, true, false, styleFlag<&S::enableBg>, false},
    {"bwk_demolition_value", "1", nullptr, "set demolition point value", kNone, true, true, pointValue<K::Demolitions>, false},
    {"bwk_extermination_value", "3", nullptr, "set extermination point value", kNone, true, true, pointValue<K::Exterminations>, false},
    {"bwk_goal_value", "5", nullptr, "set goal point value", kNone, true, true, pointValue<K::Goals>, false},
    {"bwk_font_size", "2.0", nullptr, "set font size", kNone, true, true, styleFloat<&S::fontSize>, false},
    {"bwk_blue_x_location", "0.86", nullptr, "set location of blue scoreboard X in % of screen", kFraction, true, true, styleFloat<&S::blueXLocation>, false},
    {"bwk_blue_y_location", "0.0", nullptr, "set location of blue scoreboard Y in % of screen", kFraction, true, true, styleFloat<&S::blueYLocation>, false},
    {"bwk_orange_x_location", "0.86", nullptr, "set location of orange scoreboard X in % of screen", kFraction, true, true, styleFloat<&S::orangeXLocation>, false},
    {"bwk_orange_y_location", "0.12", nullptr, "set location of orange scoreboard Y in % of screen", kFraction, true, true, styleFloat<&S::orangeYLocation>, false},
    {"bwk_blue_color", "#00b5ff", nullptr, "color of blue overlay", kNone, true, true, styleColor<&S::blueColor>, false},
    {"bwk_blue_color_bg", "#0000008C", nullptr, "color of blue overlay bakcground", kNone, true, true, styleColor<&S::blueColorBg>, false},
    {"bwk_orange_color", "#ff6200", nullptr, "color of orange overlay", kNone, true, true, styleColor<&S::orangeColor>, false},
    {"bwk_orange_color_bg", "#0000008C", nullptr, "color of orange overlay bakcground", kNone, true, true, styleColor<&S::orangeColorBg>, false},
    {"bwk_reset", nullptr, nullptr, "Resets all stats", kNone, false, false, reset, true},
    {"bwk_orange_set_demos", "0", nullptr, "set orange team demos", kAtLeastZero, false, false, counter<T::Orange, K::Demolitions>, false},
    {"bwk_orange_set_exterms", "0", nullptr, "set orange team exterms", kAtLeastZero, false, false, counter<T::Orange, K::Exterminations>, false},
    {"bwk_orange_set_goals", "0", nullptr, "set orange team goals", kAtLeastZero, false, false, counter<T::Orange, K::Goals>, false},
    {"bwk_orange_set_points", "0", nullptr, "set orange team points", kAtLeastZero, false, false, points<T::Orange>, false},
    {"bwk_blue_set_demos", "0", nullptr, "set blue team demos", kAtLeastZero, false, false, counter<T::Blue, K::Demolitions>, false},
    {"bwk_blue_set_exterms", "0", nullptr, "set blue team exterms", kAtLeastZero, false, false, counter<T::Blue, K::Exterminations>, false},
    {"bwk_blue_set_goals", "0", nullptr, "set blue team goals", kAtLeastZero, false, false, counter<T::Blue, K::Goals>, false},
    {"bwk_blue_set_points", "0", nullptr, "set blue team points", kAtLeastZero, false, false, points<T::Blue>, false},
    {"bwk_set_render_blue_team", nullptr, &L::blueTeamLabel, "set blue team render string, default Blue Team", kNone, true, false, labelText<&L::blueTeamLabel>, false},
    {"bwk_set_render_demolitions", nullptr, &L::demolitionsLabel, "set demolition render string, default Demolitons: ", kNone, true, false, labelText<&L::demolitionsLabel>, false},
    {"bwk_set_render_exterminations", nullptr, &L::exterminationsLabel, "set extermination render string, default Exterminations: ", kNone, true, false, labelText<&L::exterminationsLabel>, false},
    {"bwk_set_render_points", nullptr, &L::pointsLabel, "set points render string, default Points: ", kNone, true, false, labelText<&L::pointsLabel>, false},
    {"bwk_set_render_orange_team", nullptr, &L::orangeTeamLabel, "set orange team render string", kNone, true, false, labelText<&L::orangeTeamLabel>, false},
};
// clang-format on

}  // namespace

void registerConsoleEntries(Brawlkeeper& plugin) {
    CVarManagerWrapper& console = *plugin.cvarManager;
    Brawlkeeper* self = &plugin;
    for (const ConsoleRow& row : kRows) {
        Reaction onChange = row.onChange;
        if (row.isCommand) {
            console.registerNotifier(
                row.name, [self, onChange](std::vector<std::string>) { onChange(*self, {}); },
                row.description, 0);
            continue;
        }
        std::string defaultValue = row.label ? overlayText.*row.label : row.defaultValue;
        CVarWrapper variable =
            console.registerCvar(row.name, defaultValue, row.description, true, row.bounds.hasMin,
                                 row.bounds.min, row.bounds.hasMax, row.bounds.max, row.save);
        if (row.readAtLoad) onChange(plugin, variable);
        variable.addOnValueChanged(
            [self, onChange](std::string, CVarWrapper changed) { onChange(*self, changed); });
    }
}

}  // namespace brawlkeeper
