/*
 * Turns a seed into an endless, repeatable stream of steps for a model test, and puts a step into
 * words for a report. SessionSource::next() hands out a waiting step that has come due, or else
 * lets nextOp() choose a kind by weight and a helper fill in the names, values and console line.
 * The draws come from one Random in a fixed order, so adding, dropping or moving a draw changes
 * the session that a seed stands for. generateSession() runs the same source and therefore gives
 * the beginning of the same session again.
 */
#include "operations.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>

#include "console.h"
#include "scoreboard_model.h"

namespace bwkmodel {

// The engine's output is fixed by the standard; the distributions are not,
// so they are written out here to give every compiler the same session.
class Random {
  public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    std::uint64_t bits() { return engine_(); }
    // 0 .. n-1
    std::int64_t below(std::int64_t n) {
        // n must be above zero, as it divides here. One call uses up exactly one draw.
        return static_cast<std::int64_t>(bits() % static_cast<std::uint64_t>(n));
    }
    std::int64_t between(std::int64_t low, std::int64_t high) {
        // Both ends can come up: between(1, 3) is 1 + below(3), which gives 1, 2 or 3.
        return low + below(high - low + 1);
    }
    // The draw runs from 0 to 99, so 95 is true for 0 to 94, 0 is never true and 100 always is.
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        // The entries are equally likely, so a text listed twice in a table comes up twice as
        // often.
        return items[below(N)];
    }
    std::string bytes(std::size_t length) {
        std::string text(length, '\0');
        // One draw for each byte, of which the low eight bits are kept. NUL, line breaks and bytes
        // that are not valid text all occur.
        for (char& c : text) c = static_cast<char>(bits() & 0xff);
        return text;
    }
    std::string printable(std::size_t length) {
        std::string text(length, ' ');
        // From the blank to the tilde, which includes quotes and backslashes.
        for (char& c : text) c = static_cast<char>(between(0x20, 0x7e));
        return text;
    }

  private:
    std::mt19937_64 engine_;
};

namespace {

std::string formatNumber(double value) {
    char buffer[64];
    // Six significant digits without trailing zeros: 1.25 gives 1.25 and 2.0 gives 2.
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::string eventName(Random& r) {
    static const char* const events[] = {"Demolish", "Demolition", "Goal"};
    // These differ from a real name in case, by a blank or line break, or by a letter too many or
    // too few; one is empty.
    static const char* const nearMisses[] = {"goal",     "Goals",     "Demolish ", "",
                                             "demolish", "Demolitio", "GOAL",      " Goal",
                                             "Goal\n",   "Demolished"};
    // Out of a hundred, 78 are real names, 14 near misses, 3 real names with an extra byte and 5
    // random bytes.
    int roll = static_cast<int>(r.below(100));
    if (roll < 78) return r.pick(events);
    if (roll < 92) return r.pick(nearMisses);
    if (roll < 95) {
        // A real name with one byte more at either end, NUL included.
        std::string name = r.pick(events);
        // Drawn in a statement of its own before the side is chosen, which fixes the order of the
        // draws.
        char extra = static_cast<char>(r.bits() & 0xff);
        return r.chance(50) ? name + extra : extra + name;
    }
    // The inner draw picks the limit, then the length is drawn below it: mostly 0 to 11 bytes, now
    // and then up to 299.
    return r.bytes(static_cast<std::size_t>(r.below(r.chance(95) ? 12 : 300)));
}

std::string boolText(Random& r) {
    static const char* const texts[] = {"0",  "1",   "2",  "-1",  "abc", "",   " 1",
                                        "1x", "0.9", "on", "off", "00",  "+1", "9999999999"};
    return r.pick(texts);
}

std::string intText(Random& r) {
    // Holds the two bounds of a 32-bit integer and the first number beyond each, then signs,
    // blanks, exponents, hex and trailing letters that a number parser can read in different ways.
    static const char* const odd[] = {"2147483647", "-2147483648", "2147483648", "-2147483649",
                                      "99999999999", "-99999999999", "x", "", "+5", "5x", "1e3",
                                      " 7", "0x1f", "-0", "-0.5", "3.9", "\t4", "- 3", "1073741824",
                                      "65536",
                                      // Texts whose two readings part at a bound.
                                      "-1e999", "-1e-60", "1e999", " -3", "-1e-3", "5e-1"};
    int roll = static_cast<int>(r.below(100));
    if (roll < 55) return std::to_string(r.between(0, 12));
    if (roll < 70) return std::to_string(r.between(-20, -1));
    // Keeps the low 32 bits, so the whole range comes up, negative numbers included.
    if (roll < 80) return std::to_string(static_cast<std::int32_t>(r.bits()));
    return r.pick(odd);
}

std::string fontText(Random& r) {
    static const char* const texts[] = {
        "2", "2.0", "0",   "-1",   "0.5",  "1e38", "3.4e38",    "-3.4e38", "2.5",   "abc",
        "",  "nan", "inf", "1e39", "1.05", "-0",   "0.0000001", "3",       "1e-45", "7.25"};
    // Whole thousandths from -1 to 5, so a draw of 1250 gives 1.25.
    if (r.chance(30)) return formatNumber(static_cast<double>(r.between(-1000, 5000)) / 1000.0);
    return r.pick(texts);
}

std::string locationText(Random& r) {
    static const char* const texts[] = {
        "0",     "1",      "0.5",       "0.86", "0.12",       "2",   "-1",    "1e-3",
        "abc",   "",       "1.0000001", "-0",   "0.99999994", "100", "-1e30", "0.3333",
        "1e999", "-1e999", "-1e-60",    "5e-1", "2e-1x",      "1e39"};
    // Thousandths from -0.2 to 1.2, which goes a little past 0 and 1 so that values outside that
    // range come up too.
    if (r.chance(40)) return formatNumber(static_cast<double>(r.between(-200, 1200)) / 1000.0);
    return r.pick(texts);
}

std::string colorText(Random& r) {
    // Mostly a wrong length, a wrong digit, a missing # or a trailing blank, with two well-formed
    // colours among them.
    static const char* const odd[] = {"#12345", "#GG0000",  "red",      "",           "#0000008C",
                                      "00b5ff", "#00b5ff ", "#1234567", "#123456789", "#ff6200"};
    if (r.chance(20)) return r.pick(odd);
    static const char digits[] = "0123456789abcdefABCDEF";
    std::string text = "#";
    int count = r.chance(50) ? 6 : 8;
    // The 22 is the number of characters in digits, 10 + 6 + 6. It leaves out the closing NUL and
    // must change with the table.
    for (int i = 0; i < count; ++i) text += digits[r.below(22)];
    return text;
}

std::string labelText(Random& r) {
    static const char* const texts[] = {"Blue Team", "Orange Team",   "Demolitions: ",
                                        "Exterms: ", "Points: ",      "",
                                        "Pts",       "\"quoted\" \\", "Tab\there"};
    // Drawn from a thousand, because the long labels need a share as small as 20. Printable labels
    // have up to 39 characters and raw ones up to 64 bytes.
    int roll = static_cast<int>(r.below(1000));
    if (roll < 400) return r.pick(texts);
    if (roll < 700) return r.printable(static_cast<std::size_t>(r.below(40)));
    if (roll < 980) return r.bytes(static_cast<std::size_t>(r.below(65)));
    // Now and then a label of up to 64 KiB.
    return r.bytes(static_cast<std::size_t>(r.between(1000, 65536)));
}

// Tells whether a text can stand unquoted as one word of a console line. An empty text cannot,
// since the line would then hold just the name and ask for the value instead of setting it.
bool plainWord(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"') return false;
    }
    return true;
}

Op setOp(Random& r, const std::string& name, std::string value) {
    Op op;
    op.kind = OpKind::Set;
    op.name = name;
    op.value = std::move(value);
    // A plain word goes unquoted in 50 of 100 cases, quoted in 25 and directly in 25. A text that
    // is not plain falls through to the quoted route, which then gets 75.
    int roll = static_cast<int>(r.below(100));
    if (roll < 50 && plainWord(op.value)) {
        op.route = SetRoute::Line;
        // One to three blanks, as their number must not matter to the console.
        op.line = name + std::string(static_cast<std::size_t>(r.between(1, 3)), ' ') + op.value;
    } else if (roll < 75) {
        op.route = SetRoute::Quoted;
        op.line = name + " " + hostsim::quoteWord(op.value);
    } else {
        // The line stays empty on this route; the value goes straight to the variable.
        op.route = SetRoute::Direct;
    }
    return op;
}

Op variableOp(Random& r) {
    const VariableRule& rule =
        kVariables[static_cast<std::size_t>(r.below(static_cast<std::int64_t>(kVariables.size())))];
    std::string name = rule.name;
    std::string value;
    // Has to be asked first. A name such as bwk_set_render_points also contains _set_ and would
    // otherwise get numbers instead of labels.
    if (name.find("_render_") != std::string::npos) {
        value = labelText(r);
    } else if (name == "bwk_enable" || name == "bwk_enable_overlay" || name == "bwk_enable_bg") {
        value = boolText(r);
    } else if (name.find("_value") != std::string::npos ||
               name.find("_set_") != std::string::npos) {
        value = intText(r);
    } else if (name == "bwk_font_size") {
        value = fontText(r);
    } else if (name.find("_location") != std::string::npos) {
        value = locationText(r);
    } else {
        value = colorText(r);  // the four colours are all that is left
    }
    // Words separated by several blanks reach the variable joined by one.
    if (value == "Blue Team" && r.chance(50)) {
        Op op;
        op.kind = OpKind::Set;
        op.name = name;
        // The model is told the text with one blank, while the line carries three blanks, a tab
        // and blanks at the end. The two agree only if the console joins the words again.
        op.value = value;
        op.route = SetRoute::Line;
        op.line = name + "   Blue \t Team  ";
        return op;
    }
    return setOp(r, name, std::move(value));
}

Op lineOp(OpKind kind, std::string line) {
    Op op;
    op.kind = kind;
    op.line = std::move(line);
    return op;
}

// The model reads op.number and the host reads the line, so both must name the same team: 0 for
// blue, 1 for orange, -1 for null.
Op statOp(Random& r) {
    Op op;
    op.kind = OpKind::Stat;
    op.name = eventName(r);
    int roll = static_cast<int>(r.below(100));
    std::string team;
    if (roll < 40) {
        op.number = 0;
        // The word and the bare number are two spellings of the same team.
        team = r.chance(80) ? "blue" : "0";
    } else if (roll < 80) {
        op.number = 1;
        team = r.chance(80) ? "orange" : "1";
    } else if (roll < 85) {
        op.number = -1;
        team = "null";
    } else {
        op.number = r.between(0, 255);
        team = std::to_string(op.number);
    }
    // Quoted because the name may be empty or hold blanks, quotes and raw bytes.
    op.line = "sim_stat " + hostsim::quoteWord(op.name) + " " + team;
    return op;
}

Op playerOp(Random& r) {
    Op op;
    op.kind = OpKind::Player;
    int roll = static_cast<int>(r.below(100));
    if (roll < 35) {
        op.number = 0;
        op.line = "sim_player blue";
    } else if (roll < 70) {
        op.number = 1;
        op.line = "sim_player orange";
    } else if (roll < 85) {
        // The spectator is team 255, which is a number like the others; -1 below means that there
        // is no team at all.
        op.number = 255;
        op.line = "sim_player spectator";
    } else if (roll < 92) {
        op.number = -1;
        op.line = "sim_player none";
    } else {
        op.number = r.between(0, 255);
        op.line = "sim_player " + std::to_string(op.number);
    }
    return op;
}

Op clockOp(Random& r) {
    // INT_MIN is here because its negation does not fit into 32 bits. The others lie around zero,
    // the full minute and the point where minutes or seconds gain a digit.
    static const std::int32_t edges[] = {INT_MIN, INT_MIN + 1, INT_MAX, -1, -5, -59, -60,  -61,
                                         -65,     0,           9,       59, 60, 599, 3600, 6000};
    Op op;
    op.kind = OpKind::Clock;
    int roll = static_cast<int>(r.below(100));
    if (roll < 60) {
        op.number = r.between(0, 700);
    } else if (roll < 85) {
        op.number = r.pick(edges);
    } else {
        op.number = static_cast<std::int32_t>(r.bits());
    }
    op.line = "sim_clock " + std::to_string(op.number);
    return op;
}

Op frameOp(Random& r) {
    // Includes frames without area, with one side of zero, and with sides at the largest 32-bit
    // integer, where careless arithmetic on sizes would overflow.
    static const std::int64_t sizes[][2] = {{1920, 1080}, {0, 0},       {1, 1},
                                            {1280, 720},  {3840, 2160}, {2147483647, 2147483647},
                                            {0, 1080},    {1920, 0}};
    Op op;
    op.kind = OpKind::Frame;
    if (r.chance(75)) {
        const auto& size = r.pick(sizes);
        op.width = size[0];
        op.height = size[1];
    } else {
        op.width = r.between(0, 20000);
        op.height = r.between(0, 20000);
    }
    op.line = "sim_frame " + std::to_string(op.width) + "x" + std::to_string(op.height);
    return op;
}

// A bwk_add line of plain words: mostly good, sometimes not.
Op addOp(Random& r) {
    // The two good teams are listed twice, so four picks in six are valid.
    static const char* const teams[] = {"blue", "orange", "blue", "orange", "green", ""};
    static const char* const kinds[] = {"demolitions", "exterminations", "goals", "points",
                                        "demos",       "exterms",        "Goals", "saves"};
    static const char* const amounts[] = {"",    "1",   "-1",         "2",           "-3",
                                          "+4",  "0",   "2147483647", "-2147483648", "2147483648",
                                          "1.5", "+-1", "x",          "1 2"};
    std::string line = "bwk_add";
    // Without the team the next word moves into its place, so the kind is read as a team. An empty
    // team from the table has the same effect.
    if (r.chance(97)) line += std::string(" ") + r.pick(teams);
    if (r.chance(97)) line += std::string(" ") + r.pick(kinds);
    std::string amount = r.chance(20) ? std::to_string(r.between(-50, 50)) : r.pick(amounts);
    // An empty amount is left off entirely. The entry with a blank in it makes one word too many.
    if (!amount.empty()) line += " " + amount;
    return lineOp(OpKind::Add, line);
}

Op nextOp(Random& r) {
    // Weights per thousand steps.
    int roll = static_cast<int>(r.below(1000));
    // Each test takes its weight off roll, and the first to bring it below zero wins. A roll of
    // 560 becomes 260, then 10, then -60, which selects the bwk_enable step. The order of the
    // tests therefore matters as much as the weights.
    if ((roll -= 300) < 0) return statOp(r);
    if ((roll -= 250) < 0) return variableOp(r);
    if ((roll -= 70) < 0) {
        // The switch itself, mostly on, so that the hooks are there to test.
        static const char* const on[] = {"1", "1", "1", "2", "-1", "on1", " 1", "1.5"};
        static const char* const off[] = {"0", "0", "", "abc", "0.9", "-0"};
        return setOp(r, "bwk_enable", r.chance(90) ? r.pick(on) : r.pick(off));
    }
    if ((roll -= 50) < 0) return playerOp(r);
    if ((roll -= 40) < 0) {
        static const char* const kinds[] = {"sim_match online", "sim_match local",
                                            "sim_match none"};
        Op op = lineOp(OpKind::Match, "");
        op.number = r.below(3);
        // The table runs opposite to the numbers: 0 is none, 1 is local and 2 is online. The
        // number is what the model gets, so the two must stay matched.
        op.line = kinds[2 - op.number];
        return op;
    }
    if ((roll -= 80) < 0) return clockOp(r);
    if ((roll -= 40) < 0) return frameOp(r);
    if ((roll -= 30) < 0) {
        // The model's reset takes no arguments, so the extra words must make no difference.
        static const char* const lines[] = {"bwk_reset", "bwk_reset now", "bwk_reset \"\" 1 2"};
        return lineOp(OpKind::Reset, r.pick(lines));
    }
    if ((roll -= 25) < 0) return lineOp(OpKind::MatchStart, "sim_match_start");
    if ((roll -= 15) < 0) {
        Op op = lineOp(OpKind::MatchHook, "");
        // The number only selects the hook's name here; the model treats both hooks alike.
        op.number = r.below(2);
        op.line = op.number == 0
                      ? "sim_call Function GameEvent_Soccar_TA.WaitingForPlayers.BeginState"
                      : "sim_call Function Engine.PlayerInput.InitInputSystem";
        return op;
    }
    if ((roll -= 20) < 0) {
        Op op = lineOp(OpKind::Query, "");
        op.name = kVariables[static_cast<std::size_t>(
                                 r.below(static_cast<std::int64_t>(kVariables.size())))]
                      .name;
        // The name alone asks for the value.
        op.line = op.name;
        return op;
    }
    // The folder steps have no line, because they are done on the disk. The two that take the
    // folder away weigh 5 and 2 and the two that bring it back 7 and 8, so it is not missing for
    // long stretches.
    if ((roll -= 5) < 0) return lineOp(OpKind::RemoveFolder, "");
    if ((roll -= 7) < 0) return lineOp(OpKind::RestoreEmptyFolder, "");
    if ((roll -= 8) < 0) return lineOp(OpKind::RestoreOldFolder, "");
    if ((roll -= 2) < 0) return lineOp(OpKind::BlockFolder, "");
    if ((roll -= 4) < 0) return lineOp(OpKind::Unload, "sim_unload");
    // Loading weighs four times as much as unloading, which keeps the stretches without the plugin
    // short. Many loads therefore come while it is already loaded.
    if ((roll -= 16) < 0) return lineOp(OpKind::Load, "sim_load");
    if ((roll -= 40) < 0) return addOp(r);
    if ((roll -= 25) < 0) {
        return lineOp(OpKind::Undo, r.chance(95) ? "bwk_undo" : "bwk_undo 2");
    }
    return statOp(r);
}

}  // namespace

SessionSource::SessionSource(std::uint64_t seed) : random_(std::make_unique<Random>(seed)) {}
// Defined here, where Random is a complete type, because unique_ptr needs that to delete it.
SessionSource::~SessionSource() = default;

Op SessionSource::next() {
    // Looks for the first waiting step whose number has been reached. One is handed out per call,
    // so if two are due the second comes with the next call.
    auto due = std::find_if(pending_.begin(), pending_.end(),
                            [&](const auto& p) { return p.first <= produced_; });
    ++produced_;
    if (due != pending_.end()) {
        // Moved out before the erase, which destroys the entry.
        Op op = std::move(due->second);
        pending_.erase(due);
        return op;
    }
    Random& r = *random_;
    Op op = nextOp(r);
    // A label of kilobytes makes every frame costly, so a few steps after
    // one the same variable gets a short text again.
    if (op.kind == OpKind::Set && op.value.size() > 1000) {
        // One draw per statement: argument order differs between compilers.
        std::size_t due = produced_ + static_cast<std::size_t>(r.between(3, 30));
        std::string text = r.printable(static_cast<std::size_t>(r.below(20)));
        // The short text is a set step of its own, with its route drawn now rather than when it is
        // handed out.
        pending_.emplace_back(due, setOp(r, op.name, std::move(text)));
    }
    return op;
}

// A shorter session is the beginning of a longer one with the same seed, because next() does not
// know how many steps will be asked for.
std::vector<Op> generateSession(std::uint64_t seed, std::size_t steps) {
    SessionSource source(seed);
    std::vector<Op> ops;
    ops.reserve(steps);
    while (ops.size() < steps) ops.push_back(source.next());
    return ops;
}

std::string describe(const Op& op) {
    auto shown = [](const std::string& text) {
        // Cut before quoting, so that an escape sequence is not split in the middle.
        std::string out = quoteTrace(text.size() > 60 ? text.substr(0, 60) : text);
        if (text.size() > 60) out += " (first 60 of " + std::to_string(text.size()) + " bytes)";
        return out;
    };
    switch (op.kind) {
        case OpKind::Set:
            // A long value is shown in this form whichever route it took, since its full line
            // could run to kilobytes.
            if (op.route == SetRoute::Direct || op.value.size() > 60)
                return op.name + " " + shown(op.value) + "   # set directly, bytes as shown";
            return op.line;
        case OpKind::Stat:
            // Built again from the parts, because the stored line holds the whole name.
            if (op.name.size() > 60)
                return "sim_stat " + shown(op.name) + " " +
                       (op.number < 0 ? "null" : std::to_string(op.number));
            return op.line;
        case OpKind::RemoveFolder:
            // Steps without a console line are told as comments, so that the printed sequence
            // still reads as a script.
            return "# the output folder is moved away";
        case OpKind::RestoreEmptyFolder:
            return "# an empty output folder is made";
        case OpKind::RestoreOldFolder:
            return "# the output folder moved away last is moved back";
        case OpKind::BlockFolder:
            return "# a file is put where the output folder was";
        default:
            return op.line;
    }
}

}  // namespace bwkmodel
