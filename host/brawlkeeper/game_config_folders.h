// Where the game keeps its config on this computer: the folders
// My Games/*/TAGame/Config under the user's Documents folder, the one of
// Windows itself, or on Linux those of the Wine prefixes the game runs in
// under Proton (Steam's libraries) or Heroic.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brawlkeeper_app {

// Where the search starts. The program takes them from the system
// (gameConfigRoots); a test gives folders of its own.
struct GameConfigRoots {
    // Windows: the user's Documents folder.
    std::optional<std::filesystem::path> documents;
    // Linux: the user's home, under which Steam and Heroic keep their folders.
    std::optional<std::filesystem::path> home;
};

// Windows: the Documents folder as the system knows it (moved to another
// drive or into a synchronised folder too), or BRAWLKEEPER_DOCUMENTS when
// set. Linux: HOME.
GameConfigRoots gameConfigRoots();

struct GameConfigSearch {
    // Each config folder once, named by its path with every link resolved,
    // in the order of their names.
    std::vector<std::filesystem::path> found;
    // The folders under which a My Games folder was looked for, for a user
    // who has to find the game's folder by hand.
    std::vector<std::filesystem::path> lookedIn;
};

GameConfigSearch findGameConfigFolders(const GameConfigRoots& roots);

// The library folders a libraryfolders.vdf of Steam's lists, in its order.
std::vector<std::filesystem::path> steamLibraryFolders(std::string_view vdf);

}  // namespace brawlkeeper_app
