// The game's TAStatsAPI.ini on disk: found in the game's config folder,
// switched on (brawlkeeper --switch-on-stats-api), and read by a run for the
// port the game sends on and whether it sends at all.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

#include "game_config_folders.h"
#include "stats_api_ini.h"

namespace brawlkeeper_app {

// The name of the copy of the file as it was before the first change.
inline constexpr std::string_view kStatsApiIniBackupName = "TAStatsAPI.ini.before-brawlkeeper";

// Switches the Stats API on in the ini of the config folder named
// (--game-config), or else of the one folder found from roots, and says
// what it did on out, or why it could not on err. The exit status: 0 when
// the file is on (changed or not), 1 when no file was changed for a reason
// given.
int switchOnStatsApiInFolder(const std::optional<std::filesystem::path>& gameConfig,
                             const GameConfigRoots& roots, std::ostream& out, std::ostream& err);

// What a run learns from the game's config before it connects.
struct StatsApiIniFinding {
    // The one ini found (in the folder named, or in the folders found), and
    // what it holds; none with no ini, several, or one that cannot be read.
    std::optional<std::filesystem::path> file;
    StatsApiIniValues values;
    // The file that leaves the Stats API off: that one ini, or the one that
    // is missing in the only config folder there is.
    std::optional<std::filesystem::path> offIn;
};

StatsApiIniFinding findStatsApiIni(const std::optional<std::filesystem::path>& gameConfig,
                                   const GameConfigRoots& roots);

}  // namespace brawlkeeper_app
