// [x] the file switched on through a temporary file and a rename, the old
//     one copied aside once; a file its owner may not write kept; links kept
// [x] the one ini of the game's config read for its port and its rate
#include "stats_api_ini_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "file_reading.h"
#include "file_replacement.h"
#include "utf8_path.h"

namespace brawlkeeper_app {

namespace fs = std::filesystem;

namespace {

using hostsim::utf8Text;

// The line end of a file brawlkeeper makes, as the platform's editors write it.
#ifdef _WIN32
constexpr std::string_view kNewLine = "\r\n";
#else
constexpr std::string_view kNewLine = "\n";
#endif

// This text is only printed in the refusal below; the search itself is done by
// findGameConfigFolders, so a change of one calls for a change of the other.
constexpr std::string_view kGameConfigPattern = "My Games/*/TAGame/Config";

// The folders a run looks in. A named folder is taken alone, with no search and no check that it
// exists; if it doesn't, findStatsApiIni just finds no ini in it.
std::vector<fs::path> configFolders(const std::optional<fs::path>& gameConfig,
                                    const GameConfigRoots& roots) {
    if (gameConfig) return {*gameConfig};
    return findGameConfigFolders(roots).found;
}

// The values as the console shows them. A missing key is shown with nothing after its equals sign,
// as in "PacketSendRate=60, Port=".
std::string valuesText(const StatsApiIniValues& values) {
    return "PacketSendRate=" + values.packetSendRate.value_or("") +
           ", Port=" + values.port.value_or("");
}

}  // namespace

int switchOnStatsApiInFolder(const std::optional<fs::path>& gameConfig,
                             const GameConfigRoots& roots, std::ostream& out, std::ostream& err) {
    // Returns the exit status 1, so that each failure can be printed and returned in one
    // statement.
    auto refuse = [&](const std::string& problem) {
        err << "brawlkeeper: " << problem << "\n";
        return 1;
    };
    std::vector<fs::path> folders;
    if (gameConfig) {
        std::error_code error;
        // With an error code passed in, a folder that cannot be examined gives false instead of
        // throwing, and is refused like a missing one.
        if (!fs::is_directory(*gameConfig, error)) {
            return refuse("--game-config " + utf8Text(*gameConfig) + ": no such folder");
        }
        folders.push_back(*gameConfig);
    } else {
        GameConfigSearch search = findGameConfigFolders(roots);
        if (search.found.empty()) {
            err << "brawlkeeper: found no game config folder (" << kGameConfigPattern
                << "); looked in\n";
            for (const fs::path& place : search.lookedIn) err << "  " << utf8Text(place) << "\n";
            return refuse(
                "start the game once so that it makes the folder, or name the folder with "
                "--game-config DIR");
        }
        if (search.found.size() > 1) {
            err << "brawlkeeper: found more than one game config folder, and changed none:\n";
            for (const fs::path& folder : search.found) err << "  " << utf8Text(folder) << "\n";
            return refuse("name the one to change with --game-config DIR");
        }
        folders = search.found;
    }

    // Exactly one folder is left here, named or found, so front() has an element.
    const fs::path file = folders.front() / kStatsApiIniName;
    const std::string name = utf8Text(file);
    // A link stays: the file it ends at is the one rewritten.
    const fs::path target = hostsim::linkTarget(file);
    std::error_code error;
    fs::file_status status = fs::status(target, error);
    // Only a definite "not found" counts as missing. A file whose status cannot be told goes on to
    // the read, which must succeed before anything is written.
    const bool exists = status.type() != fs::file_type::not_found;
    std::string before;
    if (exists) {
        if (auto reason = hostsim::readWholeFile(target, &before)) {
            return refuse("cannot read " + name + ": " + *reason + "; it is left as it was");
        }
    }
    std::string problem;
    // A missing file is edited as empty text: the section and both keys are added, with kNewLine
    // since there is no line end to copy.
    auto after = switchOnStatsApi(before, kNewLine, &problem);
    if (!after) return refuse("cannot edit " + name + ": " + problem + "; it is left as it was");
    // Read back from the edited bytes, so the message tells what the file now holds: a file with a
    // rate of 60 and no port is reported as "PacketSendRate=60, Port=49123".
    StatsApiIniValues values = readStatsApiIni(*after, &problem).value_or(StatsApiIniValues{});
    if (exists && *after == before) {
        out << "brawlkeeper: the game's Stats API is on already in " << name << " ("
            << valuesText(values) << "); nothing changed\n";
        return 0;
    }

    std::optional<fs::perms> permissions;
    if (exists) {
        permissions = status.permissions();
        // A file its owner may not write is the owner's to keep; renaming over
        // it would replace it all the same.
        if ((*permissions & fs::perms::owner_write) == fs::perms::none) {
            return refuse("cannot write " + name + ": " + std::strerror(EACCES) +
                          "; it is left as it was");
        }
        // The file as the user had it, once: a later run keeps the first copy.
        const fs::path backup = folders.front() / kStatsApiIniBackupName;
        // symlink_status doesn't follow links, so even a link that leads nowhere counts as a copy
        // already there and is left alone. The copy is written before the ini, so a failure here
        // returns with the ini unchanged.
        if (fs::symlink_status(backup, error).type() == fs::file_type::not_found) {
            if (auto reason = hostsim::replaceFile(backup, before, permissions)) {
                return refuse("cannot write " + utf8Text(backup) + ": " + *reason + "; " + name +
                              " is left as it was");
            }
            out << "brawlkeeper: the file as it was is kept in " << utf8Text(backup) << "\n";
        }
    }
    // For a new file permissions is still empty, as there are none to carry over.
    if (auto reason = hostsim::replaceFile(target, *after, permissions)) {
        return refuse("cannot write " + name + ": " + *reason + "; it is left as it was");
    }
    out << "brawlkeeper: the game's Stats API is switched on in " << name << " ("
        << valuesText(values) << ")\n"
        << "brawlkeeper: restart the game: it reads this file only when it starts\n";
    return 0;
}

// Prints nothing: whatever goes wrong shows only as fields left empty.
StatsApiIniFinding findStatsApiIni(const std::optional<fs::path>& gameConfig,
                                   const GameConfigRoots& roots) {
    StatsApiIniFinding finding;
    std::vector<fs::path> folders = configFolders(gameConfig, roots);
    std::vector<fs::path> files;
    for (const fs::path& folder : folders) {
        std::error_code error;
        if (fs::exists(folder / kStatsApiIniName, error))
            files.push_back(folder / kStatsApiIniName);
    }
    if (files.empty()) {
        // With two folders and no ini in either, offIn stays empty, since neither path can be
        // named as the one that matters.
        if (folders.size() == 1) finding.offIn = folders.front() / kStatsApiIniName;
        return finding;
    }
    if (files.size() > 1) return finding;
    std::string bytes;
    std::string problem;
    // readWholeFile gives a reason on failure and nothing on success, so a true result means the
    // read failed. offIn stays empty too: an unreadable file is not reported as off.
    if (hostsim::readWholeFile(files.front(), &bytes)) return finding;
    auto values = readStatsApiIni(bytes, &problem);
    if (!values) return finding;
    finding.file = files.front();
    finding.values = *values;
    // A file with PacketSendRate=0 and Port=49123 sets both file and offIn, so its port is still
    // there for the caller.
    if (!values->on()) finding.offIn = files.front();
    return finding;
}

}  // namespace brawlkeeper_app
