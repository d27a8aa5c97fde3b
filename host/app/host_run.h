// A host program's run over its root folder, the same for hostsim and
// brawlkeeper: the root made and locked, the host laid over it, the saved
// settings read at the start and written at the end, and the exit status.
//
// Exit status, the first that holds:
//   2    the run cannot be used (the arguments, a script or the root), or a
//        script line cannot run
//   141  standard output was closed early (SIGPIPE)     } the run ended after
//   129  the terminal was closed (SIGHUP)                } its running line; the
//   130  SIGINT                                         } settings are saved
//   143  SIGTERM                                        } all the same
//   1    the plugin failed to load, or the settings could not be saved
//   0    otherwise
#pragma once

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "host.h"
#include "root_lock.h"
#include "saved_config.h"

namespace hostsim {

inline constexpr int kUnusableStatus = 2;

// The exit status of a run that reached its end: runFailed (a script line
// that cannot run), then the strongest stop signal, then a failed load or
// settings that could not be saved.
int runExitStatus(bool runFailed, bool loadFailed, bool settingsSaved);

struct RootOptions {
    std::string program;                        // names the program in every message
    std::filesystem::path root;                 // what GetBakkesModPath answers
    std::optional<std::filesystem::path> data;  // what GetDataFolder answers; ROOT/data if none
    std::ostream* out = &std::cout;             // the console
    std::ostream* err = &std::cerr;             // diagnostics
    bool keepHooks = false;                     // leave a plugin's hooks in place at unload
};

// Creates ROOT, ROOT/plugins/settings and, when no data folder is given,
// ROOT/data (a data folder given apart is used as it is, never made), then a
// host over them with nothing in its console but the host's own. Throws
// std::filesystem::filesystem_error, naming the folder, when one cannot be made.
std::unique_ptr<Host> layHostOverRoot(const RootOptions& options);

class HostRun {
  public:
    // Creates ROOT and takes its lock before anything is loaded or written
    // in it, lays the host over it, and reads the saved settings when
    // useConfig. Null once it has said on the error stream why it cannot:
    // "<program>: <ROOT> is in use by another <program>", "<program>: cannot
    // lock <ROOT>: <reason>", "<program>: cannot create <folder>: <reason>";
    // the run's exit status is then kUnusableStatus.
    static std::unique_ptr<HostRun> open(const RootOptions& options, bool useConfig);
    ~HostRun();
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    Host& host() { return *host_; }
    // True when the run started from saved settings: a file of them was read.
    bool hasSavedSettings() const { return useConfig_ && config_.bytes.has_value(); }

    // The end of the run: unloads every plugin (the host keeps the saved
    // variables' texts), writes the saved settings, flushes the console, and
    // gives the exit status (runExitStatus).
    int finish(bool runFailed);

  private:
    HostRun(std::unique_ptr<RootLock> lock, std::unique_ptr<Host> host, bool useConfig);

    std::unique_ptr<RootLock> lock_;
    std::unique_ptr<Host> host_;
    bool useConfig_;
    SavedConfig config_;
};

}  // namespace hostsim
