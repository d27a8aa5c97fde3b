/*
 * Helps tests with files, paths and the programs they drive. Files are read and written whole, and
 * a temporary folder is removed even when a test left parts of it read-only. RootedHost keeps a
 * simulated host over one root folder and can replace it with a fresh one over the same files. The
 * two process classes wait for a text by polling the output gathered so far until a limit passes.
 */
#include "harness.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "sim_host.h"

namespace bwktest {

fs::path pluginPath() {
    return BWK_PLUGIN_PATH;
}
fs::path hostsimPath() {
    return BWK_HOSTSIM_PATH;
}
fs::path brawlkeeperPath() {
    return BWK_BRAWLKEEPER_PATH;
}

std::vector<EnvironmentChange> awayFromTheUsersGame(const fs::path& dir,
                                                    std::vector<EnvironmentChange> changes) {
    const std::pair<const char*, fs::path> defaults[] = {
        {"HOME", dir / "home"}, {"BRAWLKEEPER_DOCUMENTS", dir / "Documents"}};
    for (const auto& byDefault : defaults) {
        // A structured binding cannot be captured by every compiler here.
        const std::string name = byDefault.first;
        // Only names are compared, so a change the caller made to HOME stands whatever it says,
        // and then just BRAWLKEEPER_DOCUMENTS is added.
        bool named =
            std::any_of(changes.begin(), changes.end(),
                        [&](const EnvironmentChange& change) { return change.name == name; });
        if (!named) changes.push_back({name, byDefault.second.string()});
    }
    return changes;
}

TempDir::~TempDir() {
    std::error_code error;
    // Tests make files read-only; give them back before removing.
    for (auto it = fs::recursive_directory_iterator(path_, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // A folder is visited before the iterator steps into it, so its access is back in time for
        // the walk. An error here does not end the loop, since the increment sets the code anew.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(path_, error);
}

// An empty file gives an empty string; a missing one, a folder or one that cannot be opened gives
// nullopt.
std::optional<std::string> readFile(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, std::string_view content) {
    // Creates or empties the file, but its folder must exist already.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        // The last line needs no newline: "a\n\nb" gives "a", "" and "b", while "a\n" gives just
        // "a" and an empty text no lines.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string statFile(std::string_view cell) {
    std::string file = std::string(cell) + ".txt";
    for (std::size_t i = 0; i < kStatFileCount; ++i) {
        if (file == kStreamFiles[i]) return file;
    }
    // Throwing makes a misspelt cell stop the test, where a made-up file name would only look like
    // a missing file.
    throw std::invalid_argument("no stat cell is called " + std::string(cell));
}

RootedHost::RootedHost(fs::path root, std::ostream& out, std::ostream& err, bool trace)
    : root_(std::move(root)), out_(out), err_(err), trace_(trace) {
    restart();
}

RootedHost::~RootedHost() = default;

void RootedHost::restart(bool keepHooks) {
    // The old host is destroyed first; assigning alone would build the new one over the same root
    // while the old still lived.
    host_.reset();
    host_ = hostsim::hostOverRoot({root_, std::nullopt, &out_, &err_, trace_, keepHooks});
}

bool RootedHost::loadPlugin() {
    return loadPlugin(pluginPath());
}

bool RootedHost::loadPlugin(const fs::path& library) {
    return host_->loadPlugin(library);
}

bool HostsimProcess::waitForOutput(std::string_view text) {
    // A thousand rounds of 10 ms make about ten seconds. The whole file is read each time, so a
    // text written in two pieces is still found, and a file not there yet counts as empty.
    for (int i = 0; i < 1000; ++i) {
        if (readFile(dir_ / ".stdout").value_or("").find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool BrawlkeeperProcess::waitForOutput(std::string_view text, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    // The output is looked at before the clock, so a text already there is found even with a limit
    // of 0.
    while (output().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void RootedHost::run(std::string_view line) {
    // A result from execute() is an error text, thrown with the line in front so that the failing
    // test shows which one it was.
    if (auto error = host_->console().execute(line)) {
        throw std::runtime_error(std::string(line) + ": " + *error);
    }
}

}  // namespace bwktest
