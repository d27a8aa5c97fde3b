#include "output/output_folder.h"

#include <array>
#include <cerrno>
#include <string>
#include <system_error>

#include "output/clock_file.h"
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
    TextFile& record = files[static_cast<std::size_t>(file)];
    reportWrite(record, writeTextFile(record, currentText(file, buffer)));
}

// Makes the folder again, one level as the load does; true when it is there.
bool remakeFolder() {
    std::error_code ignored;
    std::filesystem::create_directory(folderPath, ignored);
    return std::filesystem::is_directory(folderPath, ignored);
}

void writeStreamFile(int file) {
    DecimalBuffer buffer;
    TextFile& record = files[static_cast<std::size_t>(file)];
    int error = writeTextFile(record, currentText(file, buffer));
    // Only a missing folder (or a missing file in it, which creating the
    // file rules out) gives ENOENT; the successful write costs no more.
    if (error == ENOENT && remakeFolder()) {
        for (int each = 0; each < kStreamFileCount; ++each) writeReported(each);
        return;
    }
    reportWrite(record, error);
    for (int other = 0; other < kStreamFileCount; ++other) {
        if (other != file && files[static_cast<std::size_t>(other)].failing) writeReported(other);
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

void writeClockText(std::string_view text) {
    lastClockText.assign(text);
    writeStreamFile(kClockFile);
}

}  // namespace brawlkeeper
