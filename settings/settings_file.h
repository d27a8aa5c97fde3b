// The settings page the host builds for the plugin, written as
// ROOT/plugins/settings/Brawlkeeper.set on every load.
#pragma once

#include <string>

namespace brawlkeeper {

// The whole file: the title line, then one row per line, each ending in a newline.
std::string settingsFileText();

}  // namespace brawlkeeper
