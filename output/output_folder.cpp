#include "output/output_folder.h"

#include <array>
#include <string>
#include <system_error>

namespace brawlkeeper {

namespace {

// File-name stems by flat index (team * 4 + kind).
const std::array<const char*, kTeamCount* kKindCount> kStatFileNames = {
    "blueDemolitions",   "blueExterminations",   "blueGoals",   "bluePoints",
    "orangeDemolitions", "orangeExterminations", "orangeGoals", "orangePoints",
};

std::filesystem::path folderPath;
// Joined once per load rather than on every write.
std::array<std::filesystem::path, kTeamCount * kKindCount> statPaths;
std::filesystem::path clockPath;

}  // namespace

void setOutputFolder(std::filesystem::path folder) {
    folderPath = std::move(folder);
    for (std::size_t i = 0; i < kStatFileNames.size(); ++i) {
        statPaths[i] = folderPath / (std::string(kStatFileNames[i]) + ".txt");
    }
    clockPath = folderPath / "time.txt";
}

const std::filesystem::path& outputFolder() {
    return folderPath;
}

void createOutputFolder() {
    std::filesystem::create_directory(folderPath);
    // Some libraries accept an existing non-directory silently; it is a failure here.
    if (!std::filesystem::is_directory(folderPath)) {
        throw std::filesystem::filesystem_error("cannot create directory", folderPath,
                                                std::make_error_code(std::errc::file_exists));
    }
}

const std::filesystem::path& statFilePath(TeamIndex team, StatKind kind) {
    return statPaths[flatIndex(team, kind)];
}

const std::filesystem::path& clockFilePath() {
    return clockPath;
}

}  // namespace brawlkeeper
