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
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "console_runner.h"
#include "file_reading.h"
#include "host_run.h"
#include "hostsim_arguments.h"
#include "hostsim_loop.h"
#include "platform.h"
#include "sim_commands.h"
#include "utf8_path.h"

namespace {

using namespace hostsim;

// Every script is read before anything runs, so that a bad name costs
// nothing; standard input ("-") is read as it runs.
bool readScripts(const std::vector<std::string>& names, std::vector<std::string>* texts) {
    texts->assign(names.size(), {});
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "-") continue;
        if (auto reason = readWholeFile(pathFromUtf8(names[i]), &(*texts)[i])) {
            std::cerr << "hostsim: cannot read " << names[i] << ": " << *reason << "\n";
            return false;
        }
    }
    return true;
}

// True when a script line could not run. The plugins' Execute work runs
// between the lines, on this thread, in the order it came.
bool runScripts(Host& host, const std::vector<std::string>& names,
                const std::vector<std::string>& texts) {
    HostsimLoop loop(host);
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::istringstream text(texts[i]);
        ScriptEnd end = names[i] == "-" ? loop.runStandardInput() : loop.runScript(text, names[i]);
        if (end == ScriptEnd::Failed) return true;
        if (end == ScriptEnd::Stopped) break;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    prepareStandardStreams("hostsim");
    stopOnSignals();
    HostsimArguments arguments;
    if (auto status = readHostsimArguments(utf8Arguments(argc, argv), &arguments)) return *status;
    std::vector<std::string> texts;
    if (!readScripts(arguments.scripts, &texts)) return kUnusableStatus;

    auto run = HostRun::open({"hostsim", arguments.common.root, arguments.data, &std::cout,
                              &std::cerr, arguments.keepHooks},
                             arguments.common.useConfig);
    if (!run) return kUnusableStatus;
    addSimCommands(run->host(), {arguments.trace});
    run->host().loadPlugin(pluginToLoad(arguments.common.plugin, argv[0]));
    bool failed = runScripts(run->host(), arguments.scripts, texts);
    return run->finish(failed);
}
