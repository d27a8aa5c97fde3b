#include "output/stat_files.h"

#include "output/text_file.h"
#include "overlay/overlay_text.h"
#include "score/decimal_text.h"

namespace brawlkeeper {

std::filesystem::path OutputFolder;

const std::array<const char*, 8> StatFileNames = {
    "blueDemolitions",   "blueExterminations",   "blueGoals",   "bluePoints",
    "orangeDemolitions", "orangeExterminations", "orangeGoals", "orangePoints",
};

namespace {

// Joined once per load rather than on every write.
std::array<std::filesystem::path, 8> statPaths;
std::filesystem::path clockPath;

void writeCell(TeamIndex team, StatKind kind) {
    DecimalBuffer buffer;
    writeTextFile(statFilePath(team, kind), formatDecimal(buffer, scoreTable.at(team, kind)));
}

}  // namespace

void setOutputFolder(std::filesystem::path folder) {
    OutputFolder = std::move(folder);
    for (std::size_t i = 0; i < StatFileNames.size(); ++i) {
        statPaths[i] = OutputFolder / (std::string(StatFileNames[i]) + ".txt");
    }
    clockPath = OutputFolder / "time.txt";
}

void createOutputFolder() {
    std::filesystem::create_directory(OutputFolder);
    // Some libraries accept an existing non-directory silently; it is a failure here.
    if (!std::filesystem::is_directory(OutputFolder)) {
        throw std::filesystem::filesystem_error("cannot create directory", OutputFolder,
                                                std::make_error_code(std::errc::file_exists));
    }
}

const std::filesystem::path& statFilePath(TeamIndex team, StatKind kind) {
    return statPaths[flatIndex(team, kind)];
}

const std::filesystem::path& clockFilePath() {
    return clockPath;
}

void writeStatFiles(StatKind kind, TeamIndex team) {
    writeCell(team, kind);
    writeCell(team, StatKind::Points);
    updateOverlayLines();
}

}  // namespace brawlkeeper
