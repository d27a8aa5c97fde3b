// The output folder and the path of every stream file in it: the eight stat
// files and the clock file. Fixed at the start of every load; nothing else
// joins a path to the folder.
#pragma once

#include <filesystem>

#include "score/score_table.h"

namespace brawlkeeper {

// Fixes the folder (the host's data folder joined with "Brawlkeeper") and
// the paths of the files in it. Creates nothing.
void setOutputFolder(std::filesystem::path folder);
const std::filesystem::path& outputFolder();
// Creates the folder, one level only. An existing directory is fine;
// anything else throws std::filesystem::filesystem_error.
void createOutputFolder();

// The stat file of one cell: its name ("bluePoints") with ".txt".
const std::filesystem::path& statFilePath(TeamIndex team, StatKind kind);
// time.txt.
const std::filesystem::path& clockFilePath();

}  // namespace brawlkeeper
