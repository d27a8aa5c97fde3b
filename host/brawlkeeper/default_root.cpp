// [x] the per-user data folder of Windows and of the XDG base directories
// [ ] a folder shared by every user of the computer
#include "default_root.h"

#include <cstdlib>

#ifdef _WIN32
#include <stdlib.h>
#endif

namespace brawlkeeper_app {

#ifdef _WIN32
std::optional<std::filesystem::path> defaultRoot(std::string& problem) {
    // Read wide, so that a user name outside the system code page works.
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || *local == L'\0') {
        problem = "LOCALAPPDATA is not set: give the folder to use with --root DIR";
        return std::nullopt;
    }
    return std::filesystem::path(local) / "Brawlkeeper";
}
#else
std::optional<std::filesystem::path> defaultRoot(std::string& problem) {
    // A relative XDG_DATA_HOME is to be ignored, as the base directories say.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && std::filesystem::path(data).is_absolute()) {
        return std::filesystem::path(data) / "brawlkeeper";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        problem = "neither XDG_DATA_HOME nor HOME is set: give the folder to use with --root DIR";
        return std::nullopt;
    }
    return std::filesystem::path(home) / ".local" / "share" / "brawlkeeper";
}
#endif

}  // namespace brawlkeeper_app
