// hostsim: a command-line host that loads one plugin and runs console scripts.
//
//   hostsim [--plugin FILE] [--root DIR] [--data DIR] [--trace] [--no-config] [--keep-hooks]
//           [SCRIPT...]
//
// Exit status, the first that holds:
//   2    a script line cannot run (or the arguments, a script or the root cannot be used)
//   141  standard output was closed early (SIGPIPE)     } the run ended after
//   129  the terminal was closed (SIGHUP)                } its running line; the
//   130  SIGINT                                         } settings are saved
//   143  SIGTERM                                        } all the same
//   1    the plugin failed to load, or the settings could not be saved
//   0    otherwise
#include <csignal>
#include <iostream>
#include <sstream>
#include <vector>

#include "file_reading.h"
#include "platform.h"
#include "root_lock.h"
#include "saved_config.h"
#include "script.h"
#include "sim_host.h"
#include "utf8_path.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: hostsim [--plugin FILE] [--root DIR] [--data DIR] [--trace] [--no-config] "
    "[--keep-hooks] [SCRIPT...]\n";

}  // namespace

int main(int argc, char** argv) {
    hostsim::prepareStandardStreams();
    hostsim::stopOnSignals();
    fs::path plugin;
    fs::path root = "hostsim-root";
    std::optional<fs::path> data;
    bool trace = false;
    bool useConfig = true;
    bool keepHooks = false;
    std::vector<std::string> scripts;

    // Every argument as UTF-8 text, and every path made from it as a wide path
    // on Windows, so that names outside the system code page work.
    const std::vector<std::string> args = hostsim::utf8Arguments(argc, argv);
    const std::size_t count = args.size();
    for (std::size_t i = 1; i < count; ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= count) return std::nullopt;
            return args[++i];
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
            (arg == "--plugin" ? plugin
             : arg == "--root" ? root
                               : data.emplace()) = hostsim::pathFromUtf8(*given);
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
    if (plugin.empty()) plugin = hostsim::defaultPlugin(argv[0]);
    // A bare name is a file here, as for every other path; the loader would
    // otherwise look it up along the library search path. "./", not ".", so
    // that messages name it the same way on every platform.
    if (!plugin.has_parent_path()) plugin = fs::path("./") / plugin;

    // Every script is read before anything runs, so that a bad name costs nothing.
    if (scripts.empty()) scripts.push_back("-");
    std::vector<std::string> texts(scripts.size());
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        if (scripts[i] == "-") continue;
        if (auto reason = hostsim::readWholeFile(hostsim::pathFromUtf8(scripts[i]), &texts[i])) {
            std::cerr << "hostsim: cannot read " << scripts[i] << ": " << *reason << "\n";
            return 2;
        }
    }

    // The root is taken before anything is loaded or written in it.
    std::error_code madeRoot;
    fs::create_directories(root, madeRoot);
    if (madeRoot) {
        std::cerr << "hostsim: cannot create " << hostsim::utf8Text(root) << ": "
                  << madeRoot.message() << "\n";
        return 2;
    }
    hostsim::RootLock lock(root);
    if (lock.outcome() == hostsim::RootLock::Outcome::InUse) {
        std::cerr << "hostsim: " << hostsim::utf8Text(root) << " is in use by another hostsim\n";
        return 2;
    }
    if (lock.outcome() == hostsim::RootLock::Outcome::Failed) {
        std::cerr << "hostsim: cannot lock " << hostsim::utf8Text(root) << ": " << lock.reason()
                  << "\n";
        return 2;
    }

    std::unique_ptr<hostsim::Host> made;
    try {
        made = hostsim::hostOverRoot({root, data, &std::cout, &std::cerr, trace, keepHooks});
    } catch (const fs::filesystem_error& error) {
        std::cerr << "hostsim: cannot create " << hostsim::utf8Text(error.path1()) << ": "
                  << error.code().message() << "\n";
        return 2;
    }
    hostsim::Host& host = *made;
    hostsim::SavedConfig config;
    if (useConfig) config = hostsim::readSavedConfig(host);
    host.loadPlugin(plugin);

    bool failed = false;
    for (std::size_t i = 0; i < scripts.size() && !failed; ++i) {
        hostsim::ScriptEnd end;
        if (scripts[i] == "-") {
            hostsim::StoppableInput input(hostsim::standardInputDescriptor());
            std::istream in(&input);
            end = hostsim::runScript(host, in, "-", hostsim::standardInputIsTerminal());
        } else {
            std::istringstream in(texts[i]);
            end = hostsim::runScript(host, in, scripts[i], false);
        }
        failed = end == hostsim::ScriptEnd::Failed;
        if (end == hostsim::ScriptEnd::Stopped) break;
    }

    // Unloaded first: the host keeps the texts of the saved variables.
    host.unloadPlugins();
    bool saved = !useConfig || hostsim::writeSavedConfig(host, config);
    std::cout.flush();
    if (failed) return 2;
    if (int signal = hostsim::stopSignal(); signal != 0) return 128 + signal;
    return host.loadFailed() || !saved ? 1 : 0;
}
