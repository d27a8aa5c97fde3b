// The variables a user wants kept between runs: ROOT/cfg/config.cfg holds
// the saved variables of the plugins that loaded, as console lines.
//
// The file is the user's as much as ours: a run rewrites only the lines of
// saved variables whose texts it changed (and adds the saved variables the
// file lacks); every other line stays byte for byte, and a run that changed
// nothing, or whose plugin never loaded, leaves the file alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hostsim {

class Host;

// The file as it was when the run started.
struct SavedConfig {
    std::filesystem::path path;
    std::optional<std::string> bytes;  // none: there was no file
    bool readable = true;              // false: something unreadable is there; never overwritten
};

std::filesystem::path savedConfigPath(const Host& host);
std::filesystem::path savedConfigPath(const std::filesystem::path& root);
// The text the saved settings of a root give a variable, read as a replay
// would read them (the last line that sets it wins), with no host and no
// lock: nullopt when no line sets it or the file cannot be read.
std::optional<std::string> savedTextIn(const std::filesystem::path& root, std::string_view name);
// Reads the file and hands its lines to the host as the first kept texts,
// replayed after the plugin's onLoad.
SavedConfig readSavedConfig(Host& host);
// Writes the saved variables' texts over the file through a temporary file
// beside it, so that an interrupted write leaves the old file whole. Call it
// after unloading: a loaded plugin's texts are read from the console. False
// when there was something to save and it could not be saved, which is
// reported as "<program>: cannot save settings: <file>: <reason>".
bool writeSavedConfig(Host& host, const SavedConfig& before);

}  // namespace hostsim
