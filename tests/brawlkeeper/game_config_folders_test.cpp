// The game's config folders as brawlkeeper finds them from a home and a
// Documents folder of the test's own: Steam's default folders and libraries,
// the Flatpak one, Heroic's prefixes, a folder reached two ways, and the
// library list Steam writes.
#include <gtest/gtest.h>

#include "game_config_folders.h"
#include "harness.h"

namespace {

using namespace bwktest;
using brawlkeeper_app::findGameConfigFolders;
using brawlkeeper_app::GameConfigRoots;
using brawlkeeper_app::steamLibraryFolders;

// A game's config folder in a Wine prefix, made.
fs::path configIn(const fs::path& prefix, const std::string& game = "The Game") {
    fs::path config = prefix / "drive_c" / "users" / "steamuser" / "Documents" / "My Games" / game /
                      "TAGame" / "Config";
    fs::create_directories(config);
    return config;
}

// A path as Steam writes it in a vdf file: its backslashes escaped.
std::string inVdf(const fs::path& path) {
    std::string text;
    for (char c : path.string()) {
        if (c == '\\') text += '\\';
        text += c;
    }
    return text;
}

TEST(GameConfigFolders, TheWinePrefixesOfSteamAndHeroicAreSearched) {
    TempDir temp;
    const fs::path home = temp.path() / "home";
    const fs::path library = temp.path() / "disk" / "SteamLibrary";
    const fs::path steam = home / ".local" / "share" / "Steam";
    fs::create_directories(steam / "steamapps");
    writeFile(steam / "steamapps" / "libraryfolders.vdf",
              "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + inVdf(steam) +
                  "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + inVdf(library) +
                  "\"\n\t\t\"apps\"\n\t\t{\n\t\t}\n\t}\n}\n");
    const fs::path expected[] = {
        configIn(steam / "steamapps" / "compatdata" / "252950" / "pfx"),
        configIn(library / "steamapps" / "compatdata" / "1" / "pfx", "Another"),
        configIn(home / ".var" / "app" / "com.valvesoftware.Steam" / ".local" / "share" / "Steam" /
                 "steamapps" / "compatdata" / "2" / "pfx"),
        configIn(home / "Games" / "Heroic" / "Prefixes" / "The Game"),
        configIn(home / "Games" / "Heroic" / "Prefixes" / "default" / "The Game"),
    };
    // Not a config folder: a game folder without TAGame/Config, a prefix
    // outside compatdata.
    fs::create_directories(steam / "steamapps" / "compatdata" / "3" / "pfx" / "drive_c" / "users" /
                           "steamuser" / "Documents" / "My Games" / "Other");
    configIn(steam / "steamapps" / "other" / "pfx");
#ifndef _WIN32
    // Every link resolved: the same folder through ~/.steam/steam is one.
    fs::create_directories(home / ".steam");
    fs::create_directory_symlink(steam, home / ".steam" / "steam");
#endif

    auto search = findGameConfigFolders({std::nullopt, home});
    std::vector<fs::path> wanted;
    for (const fs::path& folder : expected) wanted.push_back(fs::canonical(folder));
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(search.found, wanted);
    EXPECT_NE(std::find(search.lookedIn.begin(), search.lookedIn.end(),
                        fs::canonical(library) / "steamapps" / "compatdata" / "*" / "pfx" /
                            "drive_c" / "users" / "*" / "Documents" / "My Games"),
              search.lookedIn.end());
}

// Windows' links need a privilege the tests do not have; its Documents
// folder is found by the system, with no links to follow.
#ifndef _WIN32
TEST(GameConfigFolders, AFolderReachedTwoWaysIsOneNamedWithoutTheLink) {
    TempDir temp;
    const fs::path home = temp.path() / "home";
    const fs::path real = home / ".local" / "share" / "Steam";
    fs::path config = configIn(real / "steamapps" / "compatdata" / "252950" / "pfx");
    fs::create_directories(home / ".steam");
    fs::create_directory_symlink(real, home / ".steam" / "steam");
    // A Documents folder that is a link, as Wine makes them, into the same place.
    fs::path users = real / "steamapps" / "compatdata" / "9" / "pfx" / "drive_c" / "users";
    fs::create_directories(users / "steamuser");
    fs::create_directory_symlink(config.parent_path().parent_path().parent_path().parent_path(),
                                 users / "steamuser" / "Documents");

    auto search = findGameConfigFolders({std::nullopt, home});
    EXPECT_EQ(search.found, std::vector<fs::path>{fs::canonical(config)});
}
#endif

TEST(GameConfigFolders, TheDocumentsFolderIsSearchedAndNothingFoundIsNothing) {
    TempDir temp;
    const fs::path documents = temp.path() / "Documents";
    auto none = findGameConfigFolders({documents, std::nullopt});
    EXPECT_TRUE(none.found.empty());
    EXPECT_EQ(none.lookedIn, std::vector<fs::path>{documents / "My Games"});

    fs::create_directories(documents / "My Games" / "The Game" / "TAGame" / "Config");
    fs::create_directories(documents / "My Games" / "Other Game" / "Saves");
    auto one = findGameConfigFolders({documents, std::nullopt});
    EXPECT_EQ(one.found, std::vector<fs::path>{fs::canonical(documents / "My Games" / "The Game" /
                                                             "TAGame" / "Config")});

    auto home = findGameConfigFolders({std::nullopt, temp.path() / "empty home"});
    EXPECT_TRUE(home.found.empty());
    EXPECT_EQ(home.lookedIn.size(), 5u) << "three Steam folders and Heroic's two";
}

TEST(GameConfigFolders, SteamsLibraryListIsReadInItsOldAndNewForms) {
    EXPECT_EQ(
        steamLibraryFolders("\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t"
                            "\"/home/u/.local/share/Steam\"\n\t\t\"label\"\t\t\"\"\n\t\t"
                            "\"apps\"\n\t\t{\n\t\t\t\"252950\"\t\t\"1\"\n\t\t}\n\t}\n\t"
                            "\"1\"\n\t{\n\t\t\"PATH\"\t\t\"/mnt/My \\\"Games\\\"\"\n\t}\n}\n"),
        (std::vector<fs::path>{"/home/u/.local/share/Steam", "/mnt/My \"Games\""}));
    EXPECT_EQ(steamLibraryFolders("\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1\"\n\t"
                                  "\"1\"\t\t\"/mnt/games\"\n\t// a comment \"2\" \"/no\"\n}\n"),
              std::vector<fs::path>{"/mnt/games"});
    EXPECT_TRUE(steamLibraryFolders("").empty());
    EXPECT_TRUE(steamLibraryFolders("\"libraryfolders\" { \"0\" { \"path\"").empty());
}

}  // namespace
