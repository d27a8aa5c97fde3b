// The stream files streaming software reads: one file per cell of the score
// table in OutputFolder, each holding the cell as bare decimal text.
#pragma once

#include <array>
#include <filesystem>

#include "score/score_table.h"

namespace brawlkeeper {

// The host's data folder joined with "Brawlkeeper"; set at the start of every load.
extern std::filesystem::path OutputFolder;

// File-name stems by flat index (team * 4 + kind); each file is stem + ".txt".
extern const std::array<const char*, 8> StatFileNames;

// Sets OutputFolder and the paths of the files in it. Creates nothing.
void setOutputFolder(std::filesystem::path folder);
// Creates OutputFolder, one level only. An existing directory is fine;
// anything else throws std::filesystem::filesystem_error.
void createOutputFolder();
// The path of one file in OutputFolder.
const std::filesystem::path& statFilePath(TeamIndex team, StatKind kind);
const std::filesystem::path& clockFilePath();

// Rewrites the file of cell (team, kind), then the team's points file, then
// rebuilds the overlay lines. Failures are silent.
void writeStatFiles(StatKind kind, TeamIndex team);

}  // namespace brawlkeeper
