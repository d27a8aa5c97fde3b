// Placeholder until the settings pages land.
#include "settings_pages.h"

namespace hostsim {

void SettingsPages::refresh(const std::filesystem::path&, std::ostream&) {}
void SettingsPages::print(std::ostream&, Console&) const {}

}  // namespace hostsim
