// hostsim: a command-line host that loads one plugin and runs console scripts.
//
//   hostsim [--plugin FILE] [--root DIR] [--data DIR] [--trace] [--no-config] [SCRIPT...]
//
// Exit status: 2 when a script line cannot run, else 1 when the plugin failed
// to load, else 0.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <vector>

#include "saved_config.h"
#include "script.h"
#include "sim_host.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: hostsim [--plugin FILE] [--root DIR] [--data DIR] [--trace] [--no-config] "
    "[SCRIPT...]\n";

// The plugin built beside this program.
fs::path defaultPlugin(const char* argv0) {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) self = argv0;
    return self.parent_path() / "libBrawlkeeper.so";
}

}  // namespace

int main(int argc, char** argv) {
    fs::path plugin;
    fs::path root = "hostsim-root";
    std::optional<fs::path> data;
    bool trace = false;
    bool useConfig = true;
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
            (arg == "--plugin" ? plugin : arg == "--root" ? root : data.emplace()) = *given;
        } else if (arg == "--trace") {
            trace = true;
        } else if (arg == "--no-config") {
            useConfig = false;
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

    std::unique_ptr<hostsim::Host> made;
    try {
        made = hostsim::hostOverRoot({root, data, &std::cout, &std::cerr, trace});
    } catch (const fs::filesystem_error& error) {
        std::cerr << "hostsim: cannot create " << error.path1().string() << ": "
                  << error.code().message() << "\n";
        return 2;
    }
    hostsim::Host& host = *made;
    if (host.loadPlugin(plugin) && useConfig) hostsim::runSavedConfig(host);

    if (scripts.empty()) scripts.push_back("-");
    bool failed = false;
    for (const std::string& script : scripts) {
        hostsim::ScriptEnd end;
        if (script == "-") {
            end = hostsim::runScript(host, std::cin, "-", isatty(STDIN_FILENO));
        } else {
            std::ifstream in(script);
            if (!in) {
                std::cerr << "hostsim: cannot read script " << script << "\n";
                failed = true;
                break;
            }
            end = hostsim::runScript(host, in, script, false);
        }
        if (end == hostsim::ScriptEnd::Failed) {
            failed = true;
            break;
        }
    }

    if (useConfig) hostsim::writeSavedConfig(host);
    host.unloadPlugins();
    std::cout.flush();
    if (failed) return 2;
    return host.loadFailed() ? 1 : 0;
}
