// A second, plainly written account of what the scoreboard does, seen from
// outside: the host's variables (only while the library is loaded; between
// loads the host keeps the saved ones' texts), the library's state while it
// is loaded, the files of the output folder and the console. It shares no code with the
// library; of the host it borrows only the getters and the float format,
// which are the host's own rules.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "sdk_types.h"

namespace bwkmodel {

enum class Match { None, Local, Online };
enum class Folder { Present, Absent, Blocked };

// The stat files in table order, then the clock file.
inline constexpr int kFileCount = 9;
inline constexpr int kClockFile = 8;
inline constexpr const auto& kFileNames = bwktest::kStreamFiles;
static_assert(kFileNames.size() == kFileCount);

using Files = std::array<std::optional<std::string>, kFileCount>;

// The getter the library reads a variable with.
enum class Getter { Text, Bool, Int, Float, Colour };

struct VariableRule {
    const char* name;
    const char* defaultText;  // for the render strings: the label's initial text
    bool hasMin;
    float min;
    bool hasMax;
    float max;
    Getter getter;
};
extern const std::vector<VariableRule> kVariables;

// What one step should show besides the files.
struct StepExpectation {
    std::string console;     // exact console output of the step itself
    std::string errors;      // exact error stream of the step (before a load failure report)
    bool lineFails = false;  // the host refuses the line
    bool loadFails = false;  // a load that ends in a failure report
    // Files the library may or may not have rewritten: it picks one counter
    // file to rewrite beside a points file, and which one is its own choice.
    struct Maybe {
        int file;
        std::string content;
    };
    std::vector<Maybe> maybeWritten;
};

class ScoreboardModel {
  public:
    ScoreboardModel();

    // Host and world.
    void setLocalPlayer(std::optional<int> team) { localTeam_ = team; }
    void setMatch(Match match) { match_ = match; }
    StepExpectation statMessage(const std::string& name, std::optional<int> receiverTeam);
    StepExpectation clockUpdate(std::int32_t seconds);
    StepExpectation matchStartHook();  // one of the two reset hooks
    StepExpectation setVariable(const std::string& name, std::string text);
    StepExpectation queryVariable(const std::string& name) const;
    StepExpectation resetCommand();
    StepExpectation addCommand(const std::string& line);
    StepExpectation undoCommand(const std::string& line);
    StepExpectation unload();
    StepExpectation load();

    // The output folder, changed behind the library's back.
    void removeFolder();
    void restoreEmptyFolder();
    void restoreOldFolder();
    void blockFolder();
    Folder folder() const { return folder_; }
    bool hasStash() const { return stash_.has_value(); }

    // The canvas calls of one traced frame, one line each.
    std::string frameTrace(int width, int height) const;

    const Files& files() const { return files_; }
    // history.csv's lines after its header, each without its time; none
    // when there is no file.
    const std::optional<std::vector<std::string>>& record() const { return record_; }
    // Takes what the library did where the model allows a choice.
    void settleFile(int file, std::optional<std::string> content) { files_[file] = content; }

    bool loaded() const { return loaded_; }
    bool hooked() const { return lib_.hooked; }
    std::size_t longestLine() const;
    std::string storedValue(const std::string& name) const;
    std::string describeState() const;

  private:
    struct Style {
        bool enableOverlay = true;
        bool enableBg = false;
        float fontSize = 0.0f;
        float blueX = 0.0f, blueY = 0.0f, orangeX = 0.0f, orangeY = 0.0f;
        LinearColor blue{}, blueBg{}, orange{}, orangeBg{};
    };

    // Everything the library holds in memory; a reload starts it afresh.
    struct Library {
        std::array<std::int32_t, 8> table{};
        std::array<std::int32_t, 3> pointValues{};
        std::array<std::string, 5> labels{
            "Blue Team", "Demolitions: ", "Exterminations: ", "Points: ", "Orange Team"};
        std::array<std::string, 8> lines{};
        Style style;
        bool skipNext = false;
        bool hooked = false;
        // The clock's text as last written, and the files whose last write
        // failed and was reported.
        std::string clock = "5:00";
        std::array<bool, kFileCount> failing{};
        // The last hundred changes, oldest first: what each was and the
        // board before it.
        std::vector<std::pair<std::string, std::array<std::int32_t, 8>>> changes;
        // Lines of the night's record not yet written, and whether its last
        // write failed.
        std::vector<std::string> pendingRecord;
        bool recordFailing = false;
    };

    void runHandler(const std::string& name, StepExpectation& step);
    void recordStat(int kind, int team);
    void setStatCounter(int team, int kind, std::int32_t value);
    void setTeamPoints(int team, std::int32_t value, StepExpectation& step);
    void resetStats();
    // A step of the board that changed a cell is remembered for undo.
    void remember(std::string what, const std::array<std::int32_t, 8>& before);
    // A zeroing (reset, match start) of a board that held anything.
    void resetRemembered(const char* cause);
    void appendRecord(const std::string& cause, const std::array<std::int32_t, 8>& board);
    // Writes the pending lines; remake: a gone folder is made again first.
    void writeRecord(bool remake);
    void reportRecord(const char* failure);
    void writeStatFiles(int kind, int team);
    void writeClockFile(std::int32_t seconds);
    void writeFile(int file);
    std::string currentText(int file) const;
    void reportWrite(int file, const char* failure);
    // What the writes of the running step logged.
    StepExpectation withWriteLog(StepExpectation step);
    void updateLines();
    void log(StepExpectation& step, const char* text) const;
    // The library reads a variable through its getter: bad text is reported once per set.
    void noteRead(const std::string& name, StepExpectation& step);

    std::map<std::string, std::string> values_;
    std::map<std::string, bool> reported_;  // bad text reported since the last set
    // The texts of the saved variables the host holds for the next load.
    std::map<std::string, std::string> kept_;
    std::optional<int> localTeam_ = 0;
    Match match_ = Match::None;
    Folder folder_ = Folder::Absent;
    Files files_{};
    std::optional<Files> stash_;
    std::optional<std::vector<std::string>> record_, stashedRecord_;
    bool loaded_ = false;
    Library lib_;
    std::string writeLog_;
    mutable std::array<std::optional<std::string>, 8> quotedFrom_;
    mutable std::array<std::string, 8> quoted_;
};

// The settings page a load writes: every line but the last, which credits
// the authors in words of the library's own.
extern const std::vector<std::string> kSettingsLines;
// True when the text is that page, every line ending in one line feed.
bool isSettingsPage(const std::string& text);

// Pieces of the host's and the library's rules the model spells out.
std::string clockText(std::int32_t seconds);
int truncateSaturating(float value);
std::string quoteTrace(const std::string& text);

}  // namespace bwkmodel
