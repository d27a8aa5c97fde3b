// Opening an address in the user's browser, as a desktop does: on Windows
// the shell's default for an http address, on Linux xdg-open, found on PATH.
#pragma once

#include <optional>
#include <string>

namespace brawlkeeper_app {

// nullopt once the browser is on its way, else why none could be started.
// It does not wait for the browser.
std::optional<std::string> openInBrowser(const std::string& address);

}  // namespace brawlkeeper_app
