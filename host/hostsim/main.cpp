// hostsim: a command-line host that loads one plugin and runs console scripts.
//
//   hostsim [--plugin FILE] [--root DIR] [--data DIR] [--trace] [--no-config] [SCRIPT...]
//
// Exit status: 2 when a script line cannot run, else 1 when the plugin failed
// to load, else 0.
#include <fstream>
#include <iostream>
#include <vector>

#include "host.h"
#include "platform.h"
#include "saved_config.h"
#include "script.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: hostsim [--plugin FILE] [--root DIR] [--data DIR] [--trace] [--no-config] "
    "[SCRIPT...]\n";

}  // namespace

int main(int argc, char** argv) {
    hostsim::prepareStandardStreams();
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
    if (plugin.empty()) plugin = hostsim::defaultPlugin(argv[0]);

    std::error_code error;
    for (const fs::path& folder : {root, root / "plugins" / "settings", root / "data"}) {
        fs::create_directories(folder, error);
        if (error) {
            std::cerr << "hostsim: cannot create " << folder.string() << ": " << error.message()
                      << "\n";
            return 2;
        }
    }

    hostsim::Host host({root, data.value_or(root / "data"), &std::cout, &std::cerr, trace});
    if (host.loadPlugin(plugin) && useConfig) hostsim::runSavedConfig(host);

    if (scripts.empty()) scripts.push_back("-");
    bool failed = false;
    for (const std::string& script : scripts) {
        hostsim::ScriptEnd end;
        if (script == "-") {
            end = hostsim::runScript(host, std::cin, "-", hostsim::standardInputIsTerminal());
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
