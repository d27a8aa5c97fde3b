// [x] Windows: the Documents known folder
// [x] Linux: the Wine prefixes of Steam's default folders and of every library
//     they list, and of Heroic's default prefix folder
// [ ] other launchers' prefixes (Lutris, Bottles): named with --game-config
#include "game_config_folders.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "file_reading.h"
#include "utf8_path.h"

#ifdef _WIN32
#include <windows.h>
// shlobj.h needs windows.h before it.
#include <shlobj.h>
#include <stdlib.h>
#endif

namespace brawlkeeper_app {

namespace fs = std::filesystem;

namespace {

// The folders directly in a folder; none when it cannot be read.
std::vector<fs::path> foldersIn(const fs::path& folder) {
    std::vector<fs::path> folders;
    std::error_code error;
    fs::directory_iterator entries(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        std::error_code ignored;
        if (fs::is_directory(entries->path(), ignored)) folders.push_back(entries->path());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

// A folder's name with every link resolved, so that a folder reached two
// ways is one; the path as it is for a folder that is not there.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    fs::path real = fs::canonical(path, error);
    return error ? path.lexically_normal() : real;
}

class Search {
  public:
    void inDocuments(const fs::path& documents) {
        for (const fs::path& game : foldersIn(documents / "My Games")) {
            fs::path config = game / "TAGame" / "Config";
            std::error_code error;
            if (fs::is_directory(config, error)) found_.insert(resolved(config));
        }
    }
    // A Wine prefix: the Documents folder of each of its users.
    void inWinePrefix(const fs::path& prefix) {
        for (const fs::path& user : foldersIn(prefix / "drive_c" / "users")) {
            inDocuments(user / "Documents");
        }
    }
    // Each place is looked in once: the libraries are told apart by their
    // resolved paths before they come here.
    void lookedIn(const fs::path& place) { lookedIn_.push_back(place); }
    GameConfigSearch result() const {
        return {std::vector<fs::path>(found_.begin(), found_.end()), lookedIn_};
    }

  private:
    std::set<fs::path> found_;
    std::vector<fs::path> lookedIn_;
};

struct VdfToken {
    enum Kind { Text, Open, Close } kind;
    std::string text;
};

// A vdf file's quoted strings (with their escapes undone) and braces; its
// comments and anything else are skipped.
std::vector<VdfToken> vdfTokens(std::string_view vdf) {
    std::vector<VdfToken> tokens;
    for (std::size_t i = 0; i < vdf.size(); ++i) {
        char c = vdf[i];
        if (c == '{' || c == '}') {
            tokens.push_back({c == '{' ? VdfToken::Open : VdfToken::Close, {}});
        } else if (c == '/' && i + 1 < vdf.size() && vdf[i + 1] == '/') {
            i = std::min(vdf.find('\n', i), vdf.size());
        } else if (c == '"') {
            std::string text;
            for (++i; i < vdf.size() && vdf[i] != '"'; ++i) {
                if (vdf[i] == '\\' && i + 1 < vdf.size()) {
                    char escaped = vdf[++i];
                    text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
                } else {
                    text += vdf[i];
                }
            }
            tokens.push_back({VdfToken::Text, std::move(text)});
        }
    }
    return tokens;
}

bool isPathKey(std::string_view key) {
    return key.size() == 4 && (key[0] | 0x20) == 'p' && (key[1] | 0x20) == 'a' &&
           (key[2] | 0x20) == 't' && (key[3] | 0x20) == 'h';
}

bool isNumber(std::string_view key) {
    return !key.empty() && key.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::vector<fs::path> steamLibraryFolders(std::string_view vdf) {
    std::vector<fs::path> folders;
    std::vector<VdfToken> tokens = vdfTokens(vdf);
    int depth = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == VdfToken::Open) ++depth;
        if (tokens[i].kind == VdfToken::Close) --depth;
        if (tokens[i].kind != VdfToken::Text || i + 1 >= tokens.size() ||
            tokens[i + 1].kind != VdfToken::Text) {
            continue;
        }
        const std::string& key = tokens[i].text;
        const std::string& value = tokens[++i].text;
        // Today each library is a block with its path; older files held
        // "1" "PATH" directly.
        if (value.empty()) continue;
        if ((depth >= 2 && isPathKey(key)) || (depth == 1 && isNumber(key))) {
            folders.push_back(hostsim::pathFromUtf8(value));
        }
    }
    return folders;
}

#ifdef _WIN32
GameConfigRoots gameConfigRoots() {
    GameConfigRoots roots;
    if (const wchar_t* given = _wgetenv(L"BRAWLKEEPER_DOCUMENTS"); given != nullptr && *given) {
        roots.documents = fs::path(given);
        return roots;
    }
    PWSTR documents = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &documents))) {
        roots.documents = fs::path(documents);
    }
    CoTaskMemFree(documents);
    return roots;
}
#else
GameConfigRoots gameConfigRoots() {
    GameConfigRoots roots;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        roots.home = fs::path(home);
    }
    return roots;
}
#endif

GameConfigSearch findGameConfigFolders(const GameConfigRoots& roots) {
    Search search;
    if (roots.documents) {
        search.lookedIn(*roots.documents / "My Games");
        search.inDocuments(*roots.documents);
    }
    if (roots.home) {
        const fs::path& home = *roots.home;
        // Steam's own folders are often one folder and links to it; each
        // lists every library, itself among them.
        std::vector<fs::path> libraries;
        auto addLibrary = [&](const fs::path& library) {
            fs::path real = resolved(library);
            if (std::find(libraries.begin(), libraries.end(), real) == libraries.end()) {
                libraries.push_back(real);
            }
        };
        const fs::path steamFolders[] = {
            home / ".steam" / "steam", home / ".local" / "share" / "Steam",
            home / ".var" / "app" / "com.valvesoftware.Steam" / ".local" / "share" / "Steam"};
        for (const fs::path& steam : steamFolders) {
            addLibrary(steam);
            for (const fs::path& vdf : {steam / "steamapps" / "libraryfolders.vdf",
                                        steam / "config" / "libraryfolders.vdf"}) {
                std::string text;
                hostsim::readWholeFile(vdf, &text);
                for (const fs::path& library : steamLibraryFolders(text)) {
                    if (library.is_absolute()) addLibrary(library);
                }
            }
        }
        for (const fs::path& library : libraries) {
            fs::path compatdata = library / "steamapps" / "compatdata";
            search.lookedIn(compatdata / "*" / "pfx" / "drive_c" / "users" / "*" / "Documents" /
                            "My Games");
            for (const fs::path& game : foldersIn(compatdata)) search.inWinePrefix(game / "pfx");
        }
        // Heroic's prefixes: one folder per game, in default/ in its later versions.
        fs::path heroic = home / "Games" / "Heroic" / "Prefixes";
        for (const fs::path& base : {heroic, heroic / "default"}) {
            search.lookedIn(base / "*" / "drive_c" / "users" / "*" / "Documents" / "My Games");
            for (const fs::path& prefix : foldersIn(base)) search.inWinePrefix(prefix);
        }
    }
    return search.result();
}

}  // namespace brawlkeeper_app
