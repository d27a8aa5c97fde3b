// hostsim: a command-line host that loads one plugin and runs console scripts.
//
//   hostsim [--plugin FILE] [--root DIR] [--data DIR] [--trace] [--no-config] [--keep-hooks]
//           [SCRIPT...]
//
// Exit status: 2 when a script line cannot run, else 130 or 143 when SIGINT or
// SIGTERM ended the run (the settings are saved all the same), else 1 when
// the plugin failed to load, else 0.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <sstream>
#include <vector>

#include "saved_config.h"
#include "script.h"
#include "sim_host.h"
#include "text_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: hostsim [--plugin FILE] [--root DIR] [--data DIR] [--trace] [--no-config] "
    "[--keep-hooks] [SCRIPT...]\n";

// The plugin built beside this program.
fs::path defaultPlugin(const char* argv0) {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) self = argv0;
    return self.parent_path() / "libBrawlkeeper.so";
}

// Without SA_RESTART, so that a wait for input ends when the signal comes.
void stopOnSignals() {
    struct sigaction action {};
    action.sa_handler = hostsim::requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path plugin;
    fs::path root = "hostsim-root";
    std::optional<fs::path> data;
    bool trace = false;
    bool useConfig = true;
    bool keepHooks = false;
    std::vector<std::string> scripts;

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--plugin" || arg == "--root" || arg == "--data") {
            auto given = value();
            if (!given) {
                std::cerr << "hostsim: " << arg << " needs a value\n" << kUsage;
                return 2;
            }
            if (given->empty()) {
                std::cerr << "hostsim: " << arg
                          << " needs a file or folder name, not an empty one\n"
                          << kUsage;
                return 2;
            }
            (arg == "--plugin" ? plugin : arg == "--root" ? root : data.emplace()) = *given;
        } else if (arg == "--trace") {
            trace = true;
        } else if (arg == "--no-config") {
            useConfig = false;
        } else if (arg == "--keep-hooks") {
            keepHooks = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            std::cerr << "hostsim: unknown option " << arg << "\n" << kUsage;
            return 2;
        } else {
            scripts.push_back(arg);
        }
    }
    if (plugin.empty()) plugin = defaultPlugin(argv[0]);
    // A bare name is a file here, as for every other path; the loader would
    // otherwise look it up along the library search path.
    if (!plugin.has_parent_path()) plugin = fs::path(".") / plugin;

    // Every script is read before anything runs, so that a bad name costs nothing.
    if (scripts.empty()) scripts.push_back("-");
    std::vector<std::string> texts(scripts.size());
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        if (scripts[i] == "-") continue;
        if (auto reason = hostsim::readWholeFile(scripts[i], &texts[i])) {
            std::cerr << "hostsim: cannot read " << scripts[i] << ": " << *reason << "\n";
            return 2;
        }
    }

    std::unique_ptr<hostsim::Host> made;
    try {
        made = hostsim::hostOverRoot({root, data, &std::cout, &std::cerr, trace, keepHooks});
    } catch (const fs::filesystem_error& error) {
        std::cerr << "hostsim: cannot create " << error.path1().string() << ": "
                  << error.code().message() << "\n";
        return 2;
    }
    hostsim::Host& host = *made;
    stopOnSignals();
    hostsim::SavedConfig config;
    if (useConfig) config = hostsim::readSavedConfig(host);
    host.loadPlugin(plugin);

    bool failed = false;
    for (std::size_t i = 0; i < scripts.size() && !failed; ++i) {
        hostsim::ScriptEnd end;
        if (scripts[i] == "-") {
            hostsim::StoppableInput input(STDIN_FILENO);
            std::istream in(&input);
            end = hostsim::runScript(host, in, "-", isatty(STDIN_FILENO));
        } else {
            std::istringstream in(texts[i]);
            end = hostsim::runScript(host, in, scripts[i], false);
        }
        failed = end == hostsim::ScriptEnd::Failed;
        if (end == hostsim::ScriptEnd::Stopped) break;
    }

    // Unloaded first: the host keeps the texts of the saved variables.
    host.unloadPlugins();
    if (useConfig) hostsim::writeSavedConfig(host, config);
    std::cout.flush();
    if (failed) return 2;
    if (int signal = hostsim::stopSignal(); signal != 0) return 128 + signal;
    return host.loadFailed() ? 1 : 0;
}
