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

// The night's record and the lines not yet in it, oldest first. A line part
// of which is in the file already is started: it gets no header again.
struct RecordLine {
    std::string rest;
    bool started = false;
    // The whole line, for a file of its own if the record never takes it.
    std::string whole = rest;
};
TextFile recordFile;
std::deque<RecordLine> pendingRecord;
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
        // Every line is in, yet the last try failed (at its close): the file
        // is tried again as a failing stream file is, with nothing to add.
        std::string nothing;
        return appendTextFile(recordFile, "", nothing);
    }
    int error = 0;
    while (!pendingRecord.empty() && error == 0) {
        RecordLine& line = pendingRecord.front();
        std::size_t before = line.rest.size();
        error = appendTextFile(recordFile, line.started ? "" : historyHeader(), line.rest);
        if (line.rest.size() != before) line.started = true;
        // A line wholly in the file is done, even when its close then failed.
        if (line.rest.empty()) pendingRecord.pop_front();
    }
    return error;
}

void writeStreamFile(int file) {
    DecimalBuffer buffer;
    TextFile& stream = files[static_cast<std::size_t>(file)];
    int error = writeTextFile(stream, currentText(file, buffer));
    // Only a missing folder (or a missing file in it, which creating the
    // file rules out) gives ENOENT; the successful write costs no more.
    if (error == ENOENT && remakeFolderWithEveryFile()) {
        if (!pendingRecord.empty() || recordFile.failing) {
            reportWrite(recordFile, appendPendingRecord());
        }
        return;
    }
    reportWrite(stream, error);
    for (int other = 0; other < kStreamFileCount; ++other) {
        if (other != file && files[static_cast<std::size_t>(other)].failing) writeReported(other);
    }
    if (!pendingRecord.empty() || recordFile.failing) {
        reportWrite(recordFile, appendPendingRecord());
    }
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
}

void appendRecordLine(std::string line) {
    pendingRecord.push_back({std::move(line)});
    // A folder that went away is made again, with every stream file in it,
    // as a stream file's write would do.
    int error = appendPendingRecord();
    if (error == ENOENT && remakeFolderWithEveryFile()) {
        error = appendPendingRecord();
    }
    reportWrite(recordFile, error);
}

const std::filesystem::path& recordFilePath() {
    return recordFile.path;
}

void saveUnwrittenRecord() {
    if (pendingRecord.empty()) return;
    // The last try at the record itself; it is reported as any other.
    reportWrite(recordFile, appendPendingRecord());
    if (pendingRecord.empty()) return;

    std::string name = unsavedRecordName(std::time(nullptr));
    std::string lines;
    for (const RecordLine& line : pendingRecord) lines += line.whole;
    std::string count =
        std::to_string(pendingRecord.size()) + (pendingRecord.size() == 1 ? " line" : " lines");
    // Appended, never written over: an unload in the same second may have made it.
    TextFile unsaved{.path = folderPath / name};
    if (int error = appendTextFile(unsaved, historyHeader(), lines); error == 0) {
        logWriteNote("history.csv still cannot be written: its " + count + " are in " + name);
    } else {
        logWriteNote("history.csv still cannot be written, nor " + name + " (" +
                     writeErrorText(error) + "): its " + count + " follow");
        for (const RecordLine& line : pendingRecord) {
            logWriteNote(line.whole.substr(0, line.whole.size() - 1));
        }
    }
    pendingRecord.clear();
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
