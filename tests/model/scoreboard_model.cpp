/*
 * Simulates a scoreboard plugin together with its host's variable store and its output folder, and
 * returns for each step the console text, errors and failures to expect. What the plugin remembers
 * sits in lib_ and is replaced on load and unload, while kept_, the files, the record and the
 * stash outlive it. A change to the table goes through writeFile, which also mends earlier
 * failures, and updateLines then refreshes the lines that frameTrace draws. Messages about files
 * gather in writeLog_, so a step that writes must return through withWriteLog or its messages show
 * up in a later step.
 */
#include "scoreboard_model.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "cvar_values.h"

namespace bwkmodel {

// Order matters here: load replays the kept texts in this order, so bwk_enable comes first. The
// two flag and number pairs are the lower and upper bound, each used only when its flag is true.
// For example, the x and y locations are held to 0 through 1, while the counters have a lower
// bound of 0 and no upper one.
const std::vector<VariableRule> kVariables = {
    {"bwk_enable", "0", false, 0, false, 0, Getter::Bool},
    {"bwk_enable_overlay", "1", false, 0, false, 0, Getter::Bool},
    {"bwk_enable_bg", "0", false, 0, false, 0, Getter::Bool},
    {"bwk_demolition_value", "1", false, 0, false, 0, Getter::Int},
    {"bwk_extermination_value", "3", false, 0, false, 0, Getter::Int},
    {"bwk_goal_value", "5", false, 0, false, 0, Getter::Int},
    {"bwk_font_size", "2.0", false, 0, false, 0, Getter::Float},
    {"bwk_blue_x_location", "0.86", true, 0, true, 1, Getter::Float},
    {"bwk_blue_y_location", "0.0", true, 0, true, 1, Getter::Float},
    {"bwk_orange_x_location", "0.86", true, 0, true, 1, Getter::Float},
    {"bwk_orange_y_location", "0.12", true, 0, true, 1, Getter::Float},
    {"bwk_blue_color", "#00b5ff", false, 0, false, 0, Getter::Colour},
    {"bwk_blue_color_bg", "#0000008C", false, 0, false, 0, Getter::Colour},
    {"bwk_orange_color", "#ff6200", false, 0, false, 0, Getter::Colour},
    {"bwk_orange_color_bg", "#0000008C", false, 0, false, 0, Getter::Colour},
    {"bwk_orange_set_demos", "0", true, 0, false, 0, Getter::Int},
    {"bwk_orange_set_exterms", "0", true, 0, false, 0, Getter::Int},
    {"bwk_orange_set_goals", "0", true, 0, false, 0, Getter::Int},
    {"bwk_orange_set_points", "0", true, 0, false, 0, Getter::Int},
    {"bwk_blue_set_demos", "0", true, 0, false, 0, Getter::Int},
    {"bwk_blue_set_exterms", "0", true, 0, false, 0, Getter::Int},
    {"bwk_blue_set_goals", "0", true, 0, false, 0, Getter::Int},
    {"bwk_blue_set_points", "0", true, 0, false, 0, Getter::Int},
    {"bwk_set_render_blue_team", "Blue Team", false, 0, false, 0, Getter::Text},
    {"bwk_set_render_demolitions", "Demolitions: ", false, 0, false, 0, Getter::Text},
    {"bwk_set_render_exterminations", "Exterminations: ", false, 0, false, 0, Getter::Text},
    {"bwk_set_render_points", "Points: ", false, 0, false, 0, Getter::Text},
    {"bwk_set_render_orange_team", "Orange Team", false, 0, false, 0, Getter::Text},
};

// Each entry is one row without its line end, which isSettingsPage adds. Adjacent literals with no
// comma between them join into one row, so a dropped comma would silently merge two rows.
const std::vector<std::string> kSettingsLines = {
    "Brawlkeeper Scoreboard Plugin",
    "1|Enable plugin|bwk_enable",
    "0|Reset game|bwk_reset",
    "8|",
    "9|In game overlay",
    "1|Enable in - game overlay|bwk_enable_overlay",
    "4|Text scale|bwk_font_size|0.0|10.0",
    "1|Enable backgrounds|bwk_enable_bg",
    "8|",
    "4|Blue team X - location(% of screen)|bwk_blue_x_location|0.0|1.0",
    "4|Blue team Y - location(% of screen)|bwk_blue_y_location|0.0|1.0",
    "13|Blue team text color|bwk_blue_color",
    "7|",
    "13|Blue team background color|bwk_blue_color_bg",
    "8|",
    "4|Orange team X - location(% of screen)|bwk_orange_x_location|0.0|1.0",
    "4|Orange team Y - location(% of screen)|bwk_orange_y_location|0.0|1.0",
    "13|Orange team text color|bwk_orange_color",
    "7|",
    "13|Orange team background color|bwk_orange_color_bg",
    "8|",
    "9|If either team's stats are out of sync, hit f6 and type bwk_team_set_stat to reset",
    "9|For example bwk_blue_set_demos 1 sets blue team to have 1 demo and changes the score "
    "accordingly",
    "9|Set each line of the overlay to a custom string with bwk_set_render_",
    "9|For example, bwk_set_render_exterminations \"Exterms: \" will shorten "
    "\"Exterminations: \"",
};

// Builds the expected rows in order and demands an exact match, then allows one free row of text
// at the end.
bool isSettingsPage(const std::string& text) {
    std::string expected;
    for (const std::string& line : kSettingsLines) expected += line + "\n";
    // A text shorter than the expected rows already differs here, so the substr below cannot start
    // past the end of the text.
    if (text.compare(0, expected.size(), expected) != 0) return false;
    // The shortest last row that passes has four characters: the two of its prefix, one of text
    // and the line end.
    std::string last = text.substr(expected.size());
    // One more row of text, and nothing after its line end.
    return last.size() > 3 && last.compare(0, 2, "9|") == 0 && last.back() == '\n' &&
           last.find('\n') == last.size() - 1;
}

namespace {

// A cell's index in the table is team * 4 + kind, so blue fills 0 to 3 and orange 4 to 7. Orange
// goals, for instance, are 1 * 4 + 2 = 6. The same numbers select the stat files, and the first
// three kinds also index pointValues, so renumbering them shifts all of these at once.
enum Kind { Demolitions = 0, Exterminations = 1, Goals = 2, Points = 3 };
enum Team { Blue = 0, Orange = 1 };

// Every change of a cell stops at the 32-bit limits.
std::int32_t saturate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// The names cross over: the event Demolition counts as an extermination, and Demolish is the one
// that counts as a demolition. Other events give nullopt, which statMessage ignores.
std::optional<int> eventKind(const std::string& name) {
    if (name == "Demolish") return Demolitions;
    if (name == "Demolition") return Exterminations;
    if (name == "Goal") return Goals;
    return std::nullopt;
}

// The pointer leads into kVariables and is null for an unknown name. setVariable tests for that;
// noteRead does not, so its callers must pass a registered name.
const VariableRule* findRule(const std::string& name) {
    for (const VariableRule& rule : kVariables) {
        if (name == rule.name) return &rule;
    }
    return nullptr;
}

// The counters and points are set for the moment; everything else is saved.
bool isSaved(const std::string& name) {
    // The whole suffix has to match, so bwk_blue_set_points is dropped while
    // bwk_set_render_points, which ends in _render_points, is saved.
    for (const char* suffix : {"_set_demos", "_set_exterms", "_set_goals", "_set_points"}) {
        if (name.ends_with(suffix)) return false;
    }
    return true;
}

std::string colorText(const LinearColor& c) {
    using hostsim::formatFloat;
    return formatFloat(c.R) + " " + formatFloat(c.G) + " " + formatFloat(c.B) + " " +
           formatFloat(c.A);
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Blanks, a sign: where a number's digits begin.
std::size_t numberStart(const std::string& text) {
    std::size_t i = text.find_first_not_of(" \t");
    // Text of blanks alone gives its own size, which callers take to mean that no digits follow.
    if (i == std::string::npos) return text.size();
    if (text[i] == '+' || text[i] == '-') ++i;
    return i;
}

// The length of the leading decimal number (blanks, sign, digits, fraction,
// exponent), 0 when there is none.
std::size_t decimalLength(const std::string& text) {
    // Digits on both sides of the point are counted together, so ".5" and "5." are numbers but "."
    // alone is not.
    std::size_t i = numberStart(text), digits = 0;
    for (; i < text.size() && digit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && digit(text[i]); ++i) ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        // An exponent belongs to the number only if at least one digit follows it. "2e3" has
        // length 3, while "2e" and "2e+" have length 1 and leave the rest as trailing text.
        if (e < text.size() && digit(text[e])) {
            while (e < text.size() && digit(text[e])) ++e;
            i = e;
        }
    }
    return i;
}

// The leading number as a float, infinite when it is too large for one.
float boundReading(const std::string& text) {
    std::size_t length = decimalLength(text);
    if (length == 0) return 0.0f;
    // Only the measured part goes to strtof, which would otherwise accept forms that decimalLength
    // does not, such as hexadecimal or "inf". "0x10" is cut to "0" and reads as 0.
    return std::strtof(text.substr(0, length).c_str(), nullptr);
}

// Blanks and one sign may lead, but nothing may trail, so " -7" passes while "7 " and "1.0" fail.
// The size of the number is not checked: a long run of digits still counts as whole.
bool isWholeNumber(const std::string& text) {
    std::size_t i = numberStart(text);
    // Catches empty text, blanks alone and a sign with nothing after it.
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (!digit(text[i])) return false;
    }
    return true;
}

// The number has to reach the end of the text, so "2.0x" fails. "1e99" is well formed but
// overflows a float to infinity, and fails as well.
bool isFiniteNumber(const std::string& text) {
    std::size_t length = decimalLength(text);
    return length != 0 && length == text.size() && !std::isinf(boundReading(text));
}

bool isHexColour(const std::string& text) {
    // A hash with six or eight digits. The size test comes first, so empty text never reaches the
    // look at its first character.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    return text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
}

}  // namespace

// Gives minutes and two-digit seconds with the sign in front: 300 becomes "5:00" and -65 becomes
// "-1:05".
std::string clockText(std::int32_t seconds) {
    // Widened before the sign is turned, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    std::int64_t s = seconds;
    std::string sign;
    if (s < 0) {
        sign = "-";
        s = -s;
    }
    std::int64_t minutes = s / 60;
    std::int64_t rest = s % 60;
    return sign + std::to_string(minutes) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

// Casting a float that is out of range or not a number to int is undefined, so those cases are
// settled before the cast.
int truncateSaturating(float value) {
    if (std::isnan(value)) return 0;
    // The comparison includes the bound because 2147483648 is exact as a float and one too large
    // for an int. The lower bound itself fits an int, so the next test leaves it to the cast.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value < -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

// Wraps the text in quotes, puts a backslash before quotes and backslashes, and writes control and
// non-ASCII bytes as \x and two hex digits. A line feed, for example, becomes \x0a.
std::string quoteTrace(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    // Written through a pointer: labels run to 64 KiB, and a frame quotes
    // each line twice.
    std::string out(text.size() * 4 + 2, '\0');
    char* p = out.data();
    *p++ = '"';
    // Reading the bytes as unsigned keeps those from 0x80 up positive, which both the range test
    // and the shift into the hex table rely on.
    for (unsigned char byte : text) {
        if (byte == '"' || byte == '\\') {
            *p++ = '\\';
            *p++ = static_cast<char>(byte);
        } else if (byte < 0x20 || byte >= 0x7f) {
            *p++ = '\\';
            *p++ = 'x';
            *p++ = hex[byte >> 4];
            *p++ = hex[byte & 15];
        } else {
            *p++ = static_cast<char>(byte);
        }
    }
    *p++ = '"';
    // The buffer was sized for the worst case of four characters per byte plus two quotes, so the
    // unused tail is cut off here.
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

ScoreboardModel::ScoreboardModel() {}

// A name that is not registered and a variable that holds empty text both give an empty string.
// After an unload every name is unregistered.
std::string ScoreboardModel::storedValue(const std::string& name) const {
    auto found = values_.find(name);
    return found == values_.end() ? std::string() : found->second;
}

// Goes straight into the step, unlike file messages, which wait in writeLog_. A line logged here
// therefore comes before those messages unless withWriteLog ran first, as it does in undoCommand.
void ScoreboardModel::log(StepExpectation& step, const char* text) const {
    step.console += "[Brawlkeeper] ";
    step.console += text;
    step.console += '\n';
}

// Mirrors the host's complaint when a getter reads text that does not fit its type. A stored text
// is reported at its first bad read only; setVariable clears the mark, so setting the same bad
// text again reports again.
void ScoreboardModel::noteRead(const std::string& name, StepExpectation& step) {
    const VariableRule* rule = findRule(name);
    const std::string& text = values_[name];
    bool& reported = reported_[name];
    std::string problem, readAs;
    switch (rule->getter) {
        case Getter::Text:
            return;
        case Getter::Bool:
        case Getter::Int:
            if (isWholeNumber(text)) return;
            problem = "a whole number";
            readAs = rule->getter == Getter::Bool ? (hostsim::readBool(text) ? "1" : "0")
                                                  : std::to_string(hostsim::readInt(text));
            break;
        case Getter::Float:
            if (isFiniteNumber(text)) return;
            problem = "a number";
            readAs = hostsim::formatFloat(hostsim::readFloat(text));
            break;
        case Getter::Colour:
            if (isHexColour(text)) return;
            problem = "a colour";
            readAs = colorText(hostsim::readColor(text));
            break;
    }
    // The flag lives in reported_ by reference, so marking it here silences later reads of the
    // same text.
    if (reported) return;
    reported = true;
    step.errors +=
        "hostsim: " + name + ": \"" + text + "\" is not " + problem + "; read as " + readAs + "\n";
}

// The clock file has its own text; any other file number is also the index of the cell the file
// shows.
std::string ScoreboardModel::currentText(int file) const {
    return file == kClockFile ? lib_.clock : std::to_string(lib_.table[file]);
}

// A change between written and failing is logged; nothing else is.
void ScoreboardModel::reportWrite(int file, const char* failure) {
    bool failed = failure != nullptr;
    // Only the transition counts: five failed writes of one file in a row give a single line, and
    // the first success after them gives another.
    if (lib_.failing[file] == failed) return;
    lib_.failing[file] = failed;
    writeLog_ += "[Brawlkeeper] ";
    writeLog_ += failed ? std::string("cannot write ") + kFileNames[file] + ": " + failure
                        : std::string(kFileNames[file]) + " written again";
    writeLog_ += '\n';
}

// Empties the buffer as it hands it over, so each message appears in exactly one step.
StepExpectation ScoreboardModel::withWriteLog(StepExpectation step) {
    step.console += writeLog_;
    writeLog_.clear();
    return step;
}

// Models one write as the folder's state decides it: an absent folder is made anew, a blocked one
// fails, and a present one takes the file along with whatever failed earlier. Rows waiting for the
// record are tried again in each case.
void ScoreboardModel::writeFile(int file) {
    bool recordDue = !lib_.pendingRecord.empty() || lib_.recordFailing;
    if (folder_ == Folder::Absent) {
        // The library makes the folder again and writes every file into it.
        folder_ = Folder::Present;
        // The remade folder has no record in it, so rows written before the folder vanished are
        // gone. Only rows still pending get into the new one.
        record_.reset();
        for (int each = 0; each < kFileCount; ++each) {
            files_[each] = currentText(each);
            reportWrite(each, nullptr);
        }
        if (recordDue) writeRecord(false);
        return;
    }
    if (folder_ == Folder::Blocked) {
        reportWrite(file, "Not a directory");
        // The attempt fails as well while the folder is blocked, but it keeps the rows pending and
        // reports the record's failure if that is not yet known.
        if (recordDue) writeRecord(false);
        return;
    }
    // With a present folder only this file is brought up to date. Other files that are missing or
    // stale but not marked as failing stay as they are until their own write.
    files_[file] = currentText(file);
    reportWrite(file, nullptr);
    // Files that failed before are written with it, and the record's lines.
    for (int other = 0; other < kFileCount; ++other) {
        if (other != file && lib_.failing[other]) {
            files_[other] = currentText(other);
            reportWrite(other, nullptr);
        }
    }
    if (recordDue) writeRecord(false);
}

// Follows the same rule as reportWrite for the record: a line appears only when its state flips.
void ScoreboardModel::reportRecord(const char* failure) {
    bool failed = failure != nullptr;
    if (lib_.recordFailing == failed) return;
    lib_.recordFailing = failed;
    writeLog_ += failed ? std::string("[Brawlkeeper] cannot write history.csv: ") + failure + "\n"
                        : std::string("[Brawlkeeper] history.csv written again\n");
}

// Moves all pending rows to the record, or leaves them queued when the folder refuses. With remake
// set, an absent folder is created first.
void ScoreboardModel::writeRecord(bool remake) {
    if (folder_ == Folder::Absent) {
        if (!remake) return reportRecord("No such file or directory");
        // As a stream file's write does: the folder again, every file in it.
        folder_ = Folder::Present;
        record_.reset();
        for (int each = 0; each < kFileCount; ++each) {
            files_[each] = currentText(each);
            reportWrite(each, nullptr);
        }
    }
    if (folder_ == Folder::Blocked) return reportRecord("Not a directory");
    if (!record_) record_.emplace();
    // Rows go to the end in the order they were queued, and the queue is cleared only after that,
    // so a failed attempt neither loses nor repeats a row.
    record_->insert(record_->end(), lib_.pendingRecord.begin(), lib_.pendingRecord.end());
    lib_.pendingRecord.clear();
    reportRecord(nullptr);
}

// Builds the cause followed by the eight cells in table order. A reset after one blue goal worth 5
// gives "reset,0,0,1,5,0,0,0,0". The row is queued before the write, so that writeFile can retry
// it later if this attempt fails.
void ScoreboardModel::appendRecord(const std::string& cause,
                                   const std::array<std::int32_t, 8>& board) {
    std::string row = cause;
    for (std::int32_t cell : board) row += "," + std::to_string(cell);
    lib_.pendingRecord.push_back(row);
    writeRecord(true);
}

// Must run after the change, since it compares the old board with the current one. A step that
// altered nothing leaves no entry, so undo never spends a turn on it.
void ScoreboardModel::remember(std::string what, const std::array<std::int32_t, 8>& before) {
    if (before == lib_.table) return;
    lib_.changes.emplace_back(std::move(what), before);
    // Holds at most 100 boards; the oldest is dropped, and undo can reach no further back.
    if (lib_.changes.size() > 100) lib_.changes.erase(lib_.changes.begin());
}

// Both the undo entry and the record row need the board as it was, so it is copied before
// resetStats zeroes it. Resetting an empty board still rewrites the files but adds neither an
// entry nor a row.
void ScoreboardModel::resetRemembered(const char* cause) {
    const auto before = lib_.table;
    resetStats();
    remember(cause, before);
    if (before != std::array<std::int32_t, 8>{}) appendRecord(cause, before);
}

void ScoreboardModel::updateLines() {
    const auto& l = lib_.labels;
    const auto& t = lib_.table;
    // Goals (cells 2 and 6) have no line of their own and show only through the points. The three
    // stat labels are shared by both teams; only the team names at 0 and 4 differ.
    lib_.lines = {l[0],
                  l[1] + std::to_string(t[0]),
                  l[2] + std::to_string(t[1]),
                  l[3] + std::to_string(t[3]),
                  l[4],
                  l[1] + std::to_string(t[4]),
                  l[2] + std::to_string(t[5]),
                  l[3] + std::to_string(t[7])};
}

// A counter and its team's points change together, so both files are written before the overlay
// lines are rebuilt. The table must already hold the new values, because writeFile takes its text
// from there.
void ScoreboardModel::writeStatFiles(int kind, int team) {
    writeFile(team * 4 + kind);
    writeFile(team * 4 + Points);
    updateLines();
}

void ScoreboardModel::writeClockFile(std::int32_t seconds) {
    // Has to be set before the write, which reads it back through currentText.
    lib_.clock = clockText(seconds);
    writeFile(kClockFile);
    updateLines();
}

void ScoreboardModel::recordStat(int kind, int team) {
    auto& cell = lib_.table[team * 4 + kind];
    // Counter and points are clamped separately, so a counter stuck at its limit still earns
    // points. With a goal worth 5, one goal adds 1 to the counter and 5 to the points.
    cell = saturate(std::int64_t{cell} + 1);
    auto& points = lib_.table[team * 4 + Points];
    points = saturate(std::int64_t{points} + lib_.pointValues[kind]);
    writeStatFiles(kind, team);
}

// Moves the points by the difference instead of computing them afresh, so points set by hand or
// earned at an older point value survive. Goals going from 2 to 4 at 5 points each add 10; going
// back to 2 takes 10 away.
void ScoreboardModel::setStatCounter(int team, int kind, std::int32_t value) {
    auto& cell = lib_.table[team * 4 + kind];
    // The difference of two 32-bit values can need 33 bits, hence the wider type.
    std::int64_t delta = std::int64_t{value} - cell;
    cell = value;
    auto& points = lib_.table[team * 4 + Points];
    points = saturate(points + delta * lib_.pointValues[kind]);
    writeStatFiles(kind, team);
}

// Sets the points alone and leaves the team's counters as they are, so the two need not agree
// afterwards.
void ScoreboardModel::setTeamPoints(int team, std::int32_t value, StepExpectation& step) {
    lib_.table[team * 4 + Points] = value;
    // One counter file is rewritten too; only a file out of step with its
    // cell can show which. A failure, reported or mended, shows it too: there
    // the model follows the library's pick, the demolitions file.
    bool failureShows =
        folder_ != Folder::Present ||
        std::find(lib_.failing.begin(), lib_.failing.end(), true) != lib_.failing.end();
    if (failureShows) {
        writeFile(team * 4 + Demolitions);
    } else {
        for (int kind = Demolitions; kind <= Goals; ++kind) {
            int file = team * 4 + kind;
            std::string content = std::to_string(lib_.table[file]);
            // A file that already matches its cell would look the same after a rewrite, so only
            // files out of step are listed. They are candidates for the comparison; files_ itself
            // is not changed for them here.
            if (files_[file] != content) step.maybeWritten.push_back({file, content});
        }
    }
    writeFile(team * 4 + Points);
    updateLines();
}

void ScoreboardModel::resetStats() {
    // Cleared before any write, so the first file written already shows the new board, as do files
    // that a remade folder or a mended failure brings along.
    lib_.table = {};
    for (int kind = Demolitions; kind <= Goals; ++kind) {
        writeStatFiles(kind, Blue);
        writeStatFiles(kind, Orange);
    }
    // 300 seconds puts the clock back to "5:00".
    writeClockFile(300);
    updateLines();
}

// The checks run in a fixed order: a null receiver is logged whatever the event's name, while
// unknown events and receivers outside the two teams are dropped in silence.
StepExpectation ScoreboardModel::statMessage(const std::string& name,
                                             std::optional<int> receiverTeam) {
    StepExpectation step;
    if (!loaded_ || !lib_.hooked) return step;
    if (!receiverTeam) {
        log(step, "null receiver");
        return step;
    }
    auto kind = eventKind(name);
    if (!kind || *receiverTeam >= 2) return step;
    // When the local player is on neither team, every second countable message is dropped: of
    // three goals in a row the first and third count. Messages rejected above do not flip the
    // flag, so they do not disturb the alternation.
    if (localTeam_ && *localTeam_ >= 2) {
        if (lib_.skipNext) {
            lib_.skipNext = false;
            return step;
        }
        lib_.skipNext = true;
    }
    const auto before = lib_.table;
    recordStat(*kind, *receiverTeam);
    remember(name + " for " + (*receiverTeam == Blue ? "blue" : "orange"), before);
    return withWriteLog(step);
}

// Silent while unloaded or disabled; outside a match it logs a line and leaves the clock file
// alone.
StepExpectation ScoreboardModel::clockUpdate(std::int32_t seconds) {
    StepExpectation step;
    if (!loaded_ || !lib_.hooked) return step;
    if (match_ == Match::None) {
        log(step, "unable to check time, not in game");
        return step;
    }
    writeClockFile(seconds);
    return withWriteLog(step);
}

// When both hooks fire for one match, the second finds an empty board: it rewrites the files but
// leaves no second undo entry or record row.
StepExpectation ScoreboardModel::matchStartHook() {
    if (loaded_ && lib_.hooked) resetRemembered("match start");
    return withWriteLog({});
}

// Needs the library loaded but, unlike the game hooks, works while bwk_enable is off.
StepExpectation ScoreboardModel::resetCommand() {
    StepExpectation step;
    if (!loaded_) {
        step.lineFails = true;
        return step;
    }
    resetRemembered("reset");
    return withWriteLog(step);
}

namespace {

// Splits at spaces only and skips runs of them; quotes and tabs are ordinary characters here.
std::vector<std::string> plainWords(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// A sign, then digits only, within 32 bits.
std::optional<std::int32_t> wholeNumber(const std::string& word) {
    std::size_t digits = word.size() > 0 && (word[0] == '+' || word[0] == '-') ? 1 : 0;
    // At most ten digits get through, so stoll cannot overflow. Leading zeros count too: eleven
    // digits are refused even if their value is 1. Ten digits may still exceed 32 bits, as
    // 2147483648 does, and the range test below catches that.
    if (digits == word.size() || digits + 10 < word.size()) return std::nullopt;
    for (std::size_t i = digits; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return std::nullopt;
    }
    long long value = std::stoll(word);
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

// Accepts three words, meaning an amount of 1, or four with an explicit amount. A counter takes
// the points along through setStatCounter, while the points kind goes to setTeamPoints and touches
// no counter.
StepExpectation ScoreboardModel::addCommand(const std::string& line) {
    StepExpectation step;
    if (!loaded_) {
        step.lineFails = true;
        return step;
    }
    static const std::map<std::string, int> kinds = {
        {"demolitions", Demolitions}, {"demos", Demolitions}, {"exterminations", Exterminations},
        {"exterms", Exterminations},  {"goals", Goals},       {"points", Points}};
    static const char* const longKinds[] = {"demolitions", "exterminations", "goals", "points"};
    std::vector<std::string> words = plainWords(line);
    std::optional<std::int32_t> amount = 1;
    if (words.size() == 4) amount = wholeNumber(words[3]);
    bool good = (words.size() == 3 || words.size() == 4) &&
                (words[1] == "blue" || words[1] == "orange") && kinds.count(words[2]) != 0 &&
                amount.has_value();
    if (!good) {
        log(step,
            "bwk_add: usage: bwk_add blue|orange demolitions|exterminations|goals|points [N]");
        return step;
    }
    int team = words[1] == "blue" ? Blue : Orange;
    int kind = kinds.at(words[2]);
    std::int32_t cell = lib_.table[team * 4 + kind];
    std::int64_t target = std::int64_t{cell} + *amount;
    // Adding stops at the 32-bit limit. Subtracting stops at zero, or at the cell's present value
    // if that is already negative: 3 with -5 becomes 0 instead of -2, and -4 with -5 stays at -4.
    std::int32_t moved = *amount >= 0 ? saturate(target)
                                      : static_cast<std::int32_t>(std::max<std::int64_t>(
                                            target, std::min<std::int32_t>(cell, 0)));
    // Nothing moved, so no file is written and undo gets no entry.
    if (*amount == 0 || moved == cell) return step;
    const auto before = lib_.table;
    if (kind == Points) {
        setTeamPoints(team, moved, step);
    } else {
        setStatCounter(team, kind, moved);
    }
    // The entry names the amount asked for, not the distance moved, and the long form of the kind:
    // "demos -5" on a cell of 3 is remembered as "demolitions -5".
    remember("bwk_add " + words[1] + " " + longKinds[kind] + " " + std::to_string(*amount), before);
    return withWriteLog(step);
}

// Puts back the whole board from before the latest remembered change. The undo is not itself
// remembered, so repeated calls walk further back. The clock is not part of an entry and stays as
// it is.
StepExpectation ScoreboardModel::undoCommand(const std::string& line) {
    StepExpectation step;
    if (!loaded_) {
        step.lineFails = true;
        return step;
    }
    if (plainWords(line).size() != 1) {
        log(step, "bwk_undo: usage: bwk_undo");
        return step;
    }
    if (lib_.changes.empty()) {
        log(step, "bwk_undo: nothing to undo");
        return step;
    }
    // Copies the entry, because the next line removes it from the list.
    auto [what, before] = lib_.changes.back();
    lib_.changes.pop_back();
    const auto now = lib_.table;
    lib_.table = before;
    for (int cell = 0; cell < 8; ++cell) {
        // Only files whose cell differs are written, after the full table is back, so that any
        // other file mended along the way gets its restored value too.
        if (now[cell] != before[cell]) writeFile(cell);
    }
    updateLines();
    // Only these two causes put a row in the record, so only their undo adds one, holding the
    // restored board.
    if (what == "reset" || what == "match start") appendRecord("undo", before);
    // Taken before the final line is logged, so write messages stand ahead of the "undone" line.
    step = withWriteLog(step);
    std::string undone = "undone: " + what + " (blue " + std::to_string(before[3]) + ", orange " +
                         std::to_string(before[7]) + ")";
    log(step, undone.c_str());
    return step;
}

// Stores the text, clamped if need be, and then runs the handler that applies it. An unknown name
// or an unloaded library makes the line fail and stores nothing.
StepExpectation ScoreboardModel::setVariable(const std::string& name, std::string text) {
    StepExpectation step;
    const VariableRule* rule = findRule(name);
    if (rule == nullptr || !loaded_) {
        step.lineFails = true;
        return step;
    }
    // The host stores a text that either getter would read beyond a bound as
    // that bound; a number too large for a float counts as infinite.
    float number = boundReading(text);
    float whole = static_cast<float>(hostsim::readInt(text));
    auto below = [&](float x) { return rule->hasMin && x < rule->min; };
    auto above = [&](float x) { return rule->hasMax && x > rule->max; };
    // The decimal reading decides first, and the integer reading counts only where the decimal one
    // is within bounds. For a location, "1.5" is replaced by the formatted 1 and "-0.2" by the
    // formatted 0.
    if (below(number) || (!above(number) && below(whole))) {
        text = hostsim::formatFloat(rule->min);
    } else if (above(number) || above(whole)) {
        text = hostsim::formatFloat(rule->max);
    }
    // Must happen before runHandler, which reads the stored text and not the argument, and so sees
    // the clamped value.
    values_[name] = std::move(text);
    reported_[name] = false;
    runHandler(name, step);
    return withWriteLog(step);
}

// Applies one variable's stored text to the library. The readers call noteRead before converting,
// so unfit text is reported once and the converted value is used all the same.
void ScoreboardModel::runHandler(const std::string& name, StepExpectation& step) {
    const std::string& text = values_[name];
    Style& style = lib_.style;
    auto read = [&] { noteRead(name, step); };
    auto asInt = [&] { return read(), hostsim::readInt(text); };
    auto asFloat = [&] { return read(), hostsim::readFloat(text); };
    auto asBool = [&] { return read(), hostsim::readBool(text); };
    auto asColor = [&] { return read(), hostsim::readColor(text); };

    static const char* const counterVariables[2][3] = {
        {"bwk_blue_set_demos", "bwk_blue_set_exterms", "bwk_blue_set_goals"},
        {"bwk_orange_set_demos", "bwk_orange_set_exterms", "bwk_orange_set_goals"}};
    static const char* const labelVariables[5] = {
        "bwk_set_render_blue_team", "bwk_set_render_demolitions", "bwk_set_render_exterminations",
        "bwk_set_render_points", "bwk_set_render_orange_team"};

    if (name == "bwk_enable") {
        lib_.hooked = asBool();
    } else if (name == "bwk_enable_overlay") {
        style.enableOverlay = asBool();
    } else if (name == "bwk_enable_bg") {
        style.enableBg = asBool();
    } else if (name == "bwk_demolition_value") {
        // A new point value applies to later changes only; points already on the board are not
        // recomputed.
        lib_.pointValues[Demolitions] = asInt();
    } else if (name == "bwk_extermination_value") {
        lib_.pointValues[Exterminations] = asInt();
    } else if (name == "bwk_goal_value") {
        lib_.pointValues[Goals] = asInt();
    } else if (name == "bwk_font_size") {
        style.fontSize = asFloat();
    } else if (name == "bwk_blue_x_location") {
        style.blueX = asFloat();
    } else if (name == "bwk_blue_y_location") {
        style.blueY = asFloat();
    } else if (name == "bwk_orange_x_location") {
        style.orangeX = asFloat();
    } else if (name == "bwk_orange_y_location") {
        style.orangeY = asFloat();
    } else if (name == "bwk_blue_color") {
        style.blue = asColor();
    } else if (name == "bwk_blue_color_bg") {
        style.blueBg = asColor();
    } else if (name == "bwk_orange_color") {
        style.orange = asColor();
    } else if (name == "bwk_orange_color_bg") {
        style.orangeBg = asColor();
    } else if (name == "bwk_blue_set_points" || name == "bwk_orange_set_points") {
        const auto before = lib_.table;
        std::int32_t value = asInt();
        setTeamPoints(name == "bwk_blue_set_points" ? Blue : Orange, value, step);
        remember(name + " " + std::to_string(value), before);
    } else {
        // Reached by counters and labels alike. The value is read only after the name matches, so
        // a label never passes through an integer reading.
        for (int team = Blue; team <= Orange; ++team) {
            for (int kind = Demolitions; kind <= Goals; ++kind) {
                if (name != counterVariables[team][kind]) continue;
                const auto before = lib_.table;
                std::int32_t value = asInt();
                setStatCounter(team, kind, value);
                remember(name + " " + std::to_string(value), before);
            }
        }
        for (int i = 0; i < 5; ++i) {
            if (name == labelVariables[i]) {
                // Takes the text as it is, with no conversion and no report, and rebuilds the
                // lines at once so that the next frame shows it.
                lib_.labels[i] = text;
                updateLines();
            }
        }
    }
}

// Shows the stored text, which may be a bound and not what was typed. Kept texts do not answer
// while the library is unloaded.
StepExpectation ScoreboardModel::queryVariable(const std::string& name) const {
    StepExpectation step;
    auto found = values_.find(name);
    if (found == values_.end()) {
        step.lineFails = true;
        return step;
    }
    step.console = name + " = \"" + found->second + "\"\n";
    return step;
}

StepExpectation ScoreboardModel::unload() {
    StepExpectation step;
    if (!loaded_) {
        step.lineFails = true;
        return step;
    }
    // A board that holds anything goes into the night's record first.
    if (lib_.table != std::array<std::int32_t, 8>{}) appendRecord("unload", lib_.table);
    // The row has to be written while lib_ still exists, since pending rows live there. If the
    // folder refuses it, the row is lost with lib_ further down.
    step = withWriteLog(step);
    // The host keeps the saved texts and drops everything else the library
    // registered; the library's memory goes with it.
    for (const auto& [name, text] : values_) {
        // Overwrites what an earlier unload kept, so the latest text wins; the counters and points
        // are left out and start from their defaults at the next load.
        if (isSaved(name)) kept_[name] = text;
    }
    values_.clear();
    reported_.clear();
    loaded_ = false;
    lib_ = Library{};
    return step;
}

// Runs in the library's order: register defaults, read them into lib_, meet the folder, reset the
// board, then replay the kept texts. A blocked folder ends it after the reads.
StepExpectation ScoreboardModel::load() {
    StepExpectation step;
    if (loaded_) {
        step.lineFails = true;
        return step;
    }
    lib_ = Library{};
    // A fresh library registers every variable at its default.
    values_.clear();
    reported_.clear();
    for (const VariableRule& rule : kVariables) values_.emplace(rule.name, rule.defaultText);
    auto value = [&](const char* name) -> const std::string& {
        noteRead(name, step);
        return values_[name];
    };
    lib_.pointValues = {hostsim::readInt(value("bwk_demolition_value")),
                        hostsim::readInt(value("bwk_extermination_value")),
                        hostsim::readInt(value("bwk_goal_value"))};
    Style& style = lib_.style;
    style.fontSize = hostsim::readFloat(value("bwk_font_size"));
    style.blueX = hostsim::readFloat(value("bwk_blue_x_location"));
    style.blueY = hostsim::readFloat(value("bwk_blue_y_location"));
    style.orangeX = hostsim::readFloat(value("bwk_orange_x_location"));
    style.orangeY = hostsim::readFloat(value("bwk_orange_y_location"));
    style.blue = hostsim::readColor(value("bwk_blue_color"));
    style.blueBg = hostsim::readColor(value("bwk_blue_color_bg"));
    style.orange = hostsim::readColor(value("bwk_orange_color"));
    style.orangeBg = hostsim::readColor(value("bwk_orange_color_bg"));

    if (folder_ == Folder::Blocked) {
        // The load stops at the folder; the host unloads the library again,
        // keeping only texts it did not hold already: the defaults.
        step.loadFails = true;
        for (const auto& [name, text] : values_) {
            // try_emplace leaves a text from an earlier session untouched, so a failed load cannot
            // replace the user's settings with defaults.
            if (isSaved(name)) kept_.try_emplace(name, text);
        }
        values_.clear();
        reported_.clear();
        lib_ = Library{};
        return step;
    }
    if (folder_ == Folder::Absent) {
        folder_ = Folder::Present;
        files_ = {};
    }
    // Set before the replay, because setVariable refuses to work on an unloaded library.
    loaded_ = true;
    // Writes all stat files as zero and the clock as "5:00", whatever an earlier session left in
    // the folder. The record is left alone.
    resetStats();
    // After onLoad the host replays the kept texts through the handlers, in
    // the order it first kept them: the order of registration.
    for (const VariableRule& rule : kVariables) {
        auto kept = kept_.find(rule.name);
        if (kept == kept_.end()) continue;
        // Each kept text takes the normal route through setVariable, so it is clamped and may be
        // reported again. Only console and errors are merged, since a registered name on a loaded
        // library cannot fail.
        StepExpectation replay = setVariable(kept->first, kept->second);
        step.console += replay.console;
        step.errors += replay.errors;
    }
    return withWriteLog(step);
}

// Only a present folder is stashed, so removing a blocking file or an already absent folder keeps
// the older stash. The library's state does not change; it learns of the loss at its next write.
void ScoreboardModel::removeFolder() {
    if (folder_ == Folder::Present) {
        stash_ = files_;
        stashedRecord_ = record_;
    }
    folder_ = Folder::Absent;
    files_ = {};
    record_.reset();
}

// Works from an absent or a blocked folder. The files stay missing until each is written again,
// except those marked as failing, which come back with the next write of any file.
void ScoreboardModel::restoreEmptyFolder() {
    if (folder_ == Folder::Present) return;
    folder_ = Folder::Present;
    files_ = {};
    record_.reset();
}

// Brings the stash back once, and only when nothing stands in the folder's place. Its files may
// lag behind the table, which is the out-of-step case that setTeamPoints allows for.
void ScoreboardModel::restoreOldFolder() {
    if (folder_ != Folder::Absent || !stash_) return;
    folder_ = Folder::Present;
    files_ = *stash_;
    record_ = stashedRecord_;
    stash_.reset();
    stashedRecord_.reset();
}

// Only an absent folder can be blocked, so a present one has to be removed first, which also fills
// the stash.
void ScoreboardModel::blockFolder() {
    if (folder_ != Folder::Absent) return;
    folder_ = Folder::Blocked;
}

// Writes the canvas calls of one frame in order: the size, the measuring of all eight lines, the
// optional boxes, then the text. A frame with nothing to draw gives an empty trace.
std::string ScoreboardModel::frameTrace(int width, int height) const {
    const Style& s = lib_.style;
    if (!loaded_ || !lib_.hooked || !s.enableOverlay) return {};
    using hostsim::formatFloat;
    std::string out;
    out += "canvas GetSize -> " + std::to_string(width) + " " + std::to_string(height) + "\n";

    struct Block {
        int x, y;
        // Starts below zero so that a measured size of 0 still replaces it. Font size has no
        // bounds, so with a negative scale the sizes can stay below -1 and the block then keeps
        // -1.
        float width = -1.0f, height = -1.0f;
    };
    auto anchor = [&](float fx, float fy) {
        Block b;
        // Fractions are cut, not rounded: 1920 x 0.86 gives 1651, and 1080 x 0.12 gives 129.
        b.x = truncateSaturating(static_cast<float>(width) * fx);
        b.y = truncateSaturating(static_cast<float>(height) * fy);
        return b;
    };
    Block blocks[2] = {anchor(s.blueX, s.blueY), anchor(s.orangeX, s.orangeY)};
    const std::string scale = formatFloat(s.fontSize) + " " + formatFloat(s.fontSize);

    // Lines change far less often than frames are drawn.
    for (int i = 0; i < 8; ++i) {
        // The quoted forms are kept from frame to frame and redone only for lines that differ, so
        // quotedFrom_ and quoted_ must change together.
        if (quotedFrom_[i] != lib_.lines[i]) {
            quotedFrom_[i] = lib_.lines[i];
            quoted_[i] = quoteTrace(lib_.lines[i]);
        }
    }
    // Each quoted line appears twice, once measured and once drawn; the 2000 covers the rest. It
    // is only a reservation, and the string can still grow.
    std::size_t length = 2000;
    for (const std::string& q : quoted_) length += 2 * q.size();
    out.reserve(length);

    for (int team = 0; team < 2; ++team) {
        for (int i = 0; i < 4; ++i) {
            const std::string& line = lib_.lines[team * 4 + i];
            // The fixed-metrics canvas measures 6 x 10 per byte at scale 1.
            float mx = 6.0f * static_cast<float>(line.size()) * s.fontSize;
            float my = 10.0f * s.fontSize;
            out += "canvas GetStringSize ";
            out += quoted_[team * 4 + i];
            out += " " + scale + " -> " + formatFloat(mx) + " " + formatFloat(my) + "\n";
            // The block ends up as wide as its widest line and as high as its highest. A 17-byte
            // line at scale 2 measures 6 x 17 x 2 = 204 by 20.
            if (blocks[team].width < mx) blocks[team].width = mx;
            if (blocks[team].height < my) blocks[team].height = my;
        }
    }
    // Both boxes come before any text, so neither can cover a line where the two blocks overlap.
    // Each spans four line heights: 80 for a height of 20.
    if (s.enableBg) {
        const LinearColor* backgrounds[2] = {&s.blueBg, &s.orangeBg};
        for (int team = 0; team < 2; ++team) {
            const Block& b = blocks[team];
            out += "canvas SetColor " + colorText(*backgrounds[team]) + "\n";
            out += "canvas SetPosition " + std::to_string(b.x) + " " + std::to_string(b.y) + "\n";
            out += "canvas FillBox " + std::to_string(truncateSaturating(b.width)) + " " +
                   std::to_string(truncateSaturating(b.height * 4.0f)) + "\n";
        }
    }
    const LinearColor* colors[2] = {&s.blue, &s.orange};
    for (int team = 0; team < 2; ++team) {
        const Block& b = blocks[team];
        out += "canvas SetColor " + colorText(*colors[team]) + "\n";
        int y = b.y;
        for (int i = 0; i < 4; ++i) {
            out += "canvas SetPosition " + std::to_string(b.x) + " " + std::to_string(y) + "\n";
            // Cut to a whole pixel after every line, so fractions do not add up. From 100 with a
            // height of 12.5 the rows are at 100, 112, 124 and 136, where a running float would
            // put the last at 137.
            y = truncateSaturating(static_cast<float>(y) + b.height);
            out += "canvas DrawString ";
            out += quoted_[team * 4 + i];
            out += " " + scale + " false false\n";
        }
    }
    return out;
}

// Counts bytes, not characters, and takes the lines before quoting.
std::size_t ScoreboardModel::longestLine() const {
    std::size_t longest = 0;
    for (const std::string& line : lib_.lines) longest = std::max(longest, line.size());
    return longest;
}

// Flags print as 0 or 1, and the table in index order: blue's three counters and points, then
// orange's.
std::string ScoreboardModel::describeState() const {
    std::ostringstream out;
    out << "loaded " << loaded_ << ", hooked " << lib_.hooked << ", overlay "
        << lib_.style.enableOverlay << ", background " << lib_.style.enableBg << ", spectator skip "
        << lib_.skipNext << ", folder "
        << (folder_ == Folder::Present  ? "present"
            : folder_ == Folder::Absent ? "absent"
                                        : "blocked")
        << "\ntable";
    for (auto cell : lib_.table) out << ' ' << cell;
    out << ", point values";
    for (auto value : lib_.pointValues) out << ' ' << value;
    return out.str();
}

}  // namespace bwkmodel
