// The variables a user wants kept between runs: ROOT/cfg/config.cfg holds
// every variable registered with the save flag, as console lines.
#pragma once

#include <filesystem>

namespace hostsim {

class Host;

std::filesystem::path savedConfigPath(const Host& host);
// Runs the saved lines, if the file exists; bad lines are reported and skipped.
void runSavedConfig(Host& host);
// Writes the saved lines; a value holding a line break cannot be kept and is reported.
void writeSavedConfig(Host& host);

}  // namespace hostsim
