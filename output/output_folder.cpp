#include "output/output_folder.h"

#include <array>
#include <cerrno>
#include <ctime>
#include <deque>
#include <string>
#include <system_error>

#include "output/clock_file.h"
#include "output/history_file.h"
#include "output/text_file_writer.h"
#include "score/decimal_text.h"

namespace brawlkeeper {

namespace {

constexpr int kStatFileCount = kTeamCount * kKindCount;
// The clock file comes after the stat files, which go by flat index.
constexpr int kClockFile = kStatFileCount;
constexpr int kStreamFileCount = kStatFileCount + 1;

// File-name stems by flat index (team * 4 + kind).
const std::array<const char*, kStatFileCount> kStatFileNames = {
    "blueDemolitions",   "blueExterminations",   "blueGoals",   "bluePoints",
    "orangeDemolitions", "orangeExterminations", "orangeGoals", "orangePoints",
};

std::filesystem::path folderPath;
// Paths joined once per load rather than on every write.
std::array<TextFile, kStreamFileCount> files;

// The night's record and the lines not yet in it, oldest first, each held
// once. A line part of which is in the file already is started: it gets no
// header again.
struct RecordLine {
    // The line; after a header the file took only part of, that header's end
    // and then the line.
    std::string text;
    // How much of the text is in the file.
    std::size_t written = 0;
    // Where the line itself starts in the text.
    std::size_t lineStart = 0;

    std::string_view line() const { return std::string_view(text).substr(lineStart); }
    // Part of it, or of the header before it, is in the file.
    bool started() const { return written != 0 || lineStart != 0; }
};
TextFile recordFile;
std::deque<RecordLine> pendingRecord;
// The most lines that wait for the record; beyond them they are set aside.
constexpr std::size_t kMostWaitingLines = 10000;
// Where the waiting lines of the record's present failure were set aside,
// and whether that was said; forgotten when the record is written again.
struct SetAside {
    std::string name;
    // The record's failure when they were set aside.
    int recordError = 0;
    bool inFileSaid = false;
    bool onConsoleSaid = false;
};
SetAside setAside;
// The clock's text when it was last written, for any later rewrite of the folder.
std::string lastClockText;

// The text a stream file should hold now. For a stat file it is made in
// buffer; it stays valid until the next call with the same buffer.
std::string_view currentText(int file, DecimalBuffer& buffer) {
    if (file == kClockFile) return lastClockText;
    const ScoreTable& table = scoreTable();
    return formatDecimal(buffer, table.cells[static_cast<std::size_t>(file)]);
}

void writeReported(int file) {
    DecimalBuffer buffer;
    TextFile& stream = files[static_cast<std::size_t>(file)];
    reportWrite(stream, writeTextFile(stream, currentText(file, buffer)));
}

// Makes the folder again, one level as the load does, and writes every
// stream file into it; true when the folder is there.
bool remakeFolderWithEveryFile() {
    std::error_code ignored;
    std::filesystem::create_directory(folderPath, ignored);
    if (!std::filesystem::is_directory(folderPath, ignored)) return false;
    for (int each = 0; each < kStreamFileCount; ++each) writeReported(each);
    return true;
}

// Appends the pending lines of the record in order, up to the first that
// cannot be written, which stays with those after it. Returns the failure's
// error number, or 0. Reports nothing.
int appendPendingRecord() {
    if (pendingRecord.empty()) {
        // The lines were set aside, not written: the record is written again
        // only when a line goes in.
        if (!setAside.name.empty()) return setAside.recordError;
        // Every line is in, yet the last try failed (at its close): the file
        // is tried again as a failing stream file is, with nothing to add.
        std::string_view nothing;
        return appendTextFile(recordFile, "", nothing);
    }
    int error = 0;
    while (!pendingRecord.empty() && error == 0) {
        RecordLine& line = pendingRecord.front();
        std::string_view rest = std::string_view(line.text).substr(line.written);
        std::string_view headerLeft;
        error =
            appendTextFile(recordFile, line.started() ? "" : historyHeader(), rest, &headerLeft);
        if (!headerLeft.empty() && headerLeft.size() != historyHeader().size()) {
            // The file has part of its header: the rest of it goes first.
            line.text.insert(0, headerLeft);
            line.lineStart = headerLeft.size();
        } else {
            line.written = line.text.size() - rest.size();
        }
        // A line wholly in the file is done, even when its close then failed.
        if (line.written == line.text.size()) pendingRecord.pop_front();
    }
    return error;
}

// Reports the record's outcome; a record written again ends the failure
// whose waiting lines were set aside.
void reportRecord(int error) {
    reportWrite(recordFile, error);
    if (error == 0) setAside = {};
}

std::string lineCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " line" : " lines");
}

// Moves the waiting lines, the header first, to the file NAME beside the
// record; what it cannot take is shown on the console. A line part of which
// is in the record already stays when KEEP_STARTED, so that the record's
// line can be ended there. SAY gets the file's error number (or 0) and the
// count of lines before any line is shown.
template <typename Say>
void setWaitingLinesAside(const std::string& name, bool keepStarted, Say say) {
    auto first = pendingRecord.begin();
    if (keepStarted && first != pendingRecord.end() && first->started()) ++first;
    std::string lines;
    for (auto line = first; line != pendingRecord.end(); ++line) lines.append(line->line());
    // Appended, never written over: an unload in the same second may have made it.
    TextFile unsaved{.path = folderPath / name};
    std::string_view rest = lines;
    int error = appendTextFile(unsaved, historyHeader(), rest);
    say(error, static_cast<std::size_t>(pendingRecord.end() - first));
    if (error != 0) {
        // Every line the file did not take whole.
        const std::size_t taken = lines.size() - rest.size();
        std::size_t at = 0;
        for (auto line = first; line != pendingRecord.end(); ++line) {
            std::string_view text = line->line();
            if (at + text.size() > taken) {
                logWriteNote(std::string(text.substr(0, text.size() - 1)));
            }
            at += text.size();
        }
    }
    pendingRecord.erase(first, pendingRecord.end());
}

// Beyond the most lines that may wait, the waiting lines go to a file of
// their own as at an unload, or to the console; each is said once while the
// record keeps failing.
void setAsideBeyondTheMost(int recordError) {
    if (pendingRecord.size() <= kMostWaitingLines) return;
    if (setAside.name.empty()) setAside.name = unsavedRecordName(std::time(nullptr));
    setAside.recordError = recordError;
    setWaitingLinesAside(setAside.name, true, [](int error, std::size_t count) {
        const std::string& name = setAside.name;
        if (error == 0 && !setAside.inFileSaid) {
            setAside.inFileSaid = true;
            logWriteNote("history.csv still cannot be written: its " + lineCount(count) +
                         " waiting are in " + name + ", and every " +
                         std::to_string(kMostWaitingLines) + " more will go there until it can be");
        } else if (error != 0 && !setAside.onConsoleSaid) {
            setAside.onConsoleSaid = true;
            logWriteNote("history.csv still cannot be written, nor " + name + " (" +
                         writeErrorText(error) + "): its " + lineCount(count) +
                         " waiting follow, and every " + std::to_string(kMostWaitingLines) +
                         " more will until it can be");
        }
    });
}

void writeStreamFile(int file) {
    DecimalBuffer buffer;
    TextFile& stream = files[static_cast<std::size_t>(file)];
    int error = writeTextFile(stream, currentText(file, buffer));
    // Only a missing folder (or a missing file in it, which creating the
    // file rules out) gives ENOENT; the successful write costs no more. A
    // folder made again has every stream file written already.
    if (error != ENOENT || !remakeFolderWithEveryFile()) {
        reportWrite(stream, error);
        for (int other = 0; other < kStreamFileCount; ++other) {
            if (other != file && files[static_cast<std::size_t>(other)].failing) {
                writeReported(other);
            }
        }
    }
    if (!pendingRecord.empty() || recordFile.failing) reportRecord(appendPendingRecord());
}

}  // namespace

void setOutputFolder(std::filesystem::path folder) {
    folderPath = std::move(folder);
    for (std::size_t i = 0; i < kStatFileNames.size(); ++i) {
        files[i] = {.path = folderPath / (std::string(kStatFileNames[i]) + ".txt")};
    }
    files[kClockFile] = {.path = folderPath / "time.txt"};
    lastClockText = clockText(kMatchSeconds);
    recordFile = {.path = folderPath / "history.csv"};
    pendingRecord.clear();
    setAside = {};
}

void appendRecordLine(std::string line) {
    pendingRecord.push_back({.text = std::move(line)});
    // A folder that went away is made again, with every stream file in it,
    // as a stream file's write would do.
    int error = appendPendingRecord();
    if (error == ENOENT && remakeFolderWithEveryFile()) {
        error = appendPendingRecord();
    }
    reportRecord(error);
    setAsideBeyondTheMost(error);
}

const std::filesystem::path& recordFilePath() {
    return recordFile.path;
}

void saveUnwrittenRecord() {
    if (pendingRecord.empty()) return;
    // The last try at the record itself; it is reported as any other.
    reportRecord(appendPendingRecord());
    if (pendingRecord.empty()) return;

    // With the lines set aside before, if any.
    std::string name =
        setAside.name.empty() ? unsavedRecordName(std::time(nullptr)) : setAside.name;
    setWaitingLinesAside(name, false, [&](int error, std::size_t count) {
        if (error == 0) {
            logWriteNote("history.csv still cannot be written: its " + lineCount(count) +
                         " are in " + name);
        } else {
            logWriteNote("history.csv still cannot be written, nor " + name + " (" +
                         writeErrorText(error) + "): its " + lineCount(count) + " follow");
        }
    });
    setAside = {};
}

void createOutputFolder() {
    std::filesystem::create_directory(folderPath);
    // Some libraries accept an existing non-directory silently; it is a failure here.
    if (!std::filesystem::is_directory(folderPath)) {
        throw std::filesystem::filesystem_error("cannot create directory", folderPath,
                                                std::make_error_code(std::errc::file_exists));
    }
}

void writeStatFile(StatKind kind, TeamIndex team) {
    writeStreamFile(flatIndex(team, kind));
}

const std::string& clockFileText() {
    return lastClockText;
}

void writeClockText(std::string_view text) {
    lastClockText.assign(text);
    writeStreamFile(kClockFile);
}

}  // namespace brawlkeeper
