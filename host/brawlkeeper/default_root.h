// Where brawlkeeper keeps its settings, stream files and record when no
// --root is given: where a user of each platform looks for a program's data.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace brawlkeeper_app {

// %LOCALAPPDATA%\Brawlkeeper on Windows; $XDG_DATA_HOME/brawlkeeper, else
// ~/.local/share/brawlkeeper, elsewhere. Nullopt, with why in problem, when
// the environment names no such folder.
std::optional<std::filesystem::path> defaultRoot(std::string& problem);

}  // namespace brawlkeeper_app
