// [x] the root made, locked, laid out; the saved settings read and written
// [x] the exit status from the run's end, the stop signals and the saving
// [ ] the real host's installation layout beyond plugins/settings and data
#include "host_run.h"

#include <vector>

#include "stop_signals.h"
#include "utf8_path.h"

namespace fs = std::filesystem;

namespace hostsim {

int runExitStatus(bool runFailed, bool loadFailed, bool settingsSaved) {
    if (runFailed) return kUnusableStatus;
    if (int signal = stopSignal(); signal != 0) return 128 + signal;
    return loadFailed || !settingsSaved ? 1 : 0;
}

std::unique_ptr<Host> layHostOverRoot(const RootOptions& options) {
    const fs::path& root = options.root;
    std::vector<fs::path> folders = {root, root / "plugins" / "settings"};
    if (!options.data) folders.push_back(root / "data");
    for (const fs::path& folder : folders) {
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) throw fs::filesystem_error("cannot create", folder, error);
    }
    return std::make_unique<Host>(HostOptions{root, options.data.value_or(root / "data"),
                                              options.out, options.err, options.keepHooks,
                                              options.program});
}

std::unique_ptr<HostRun> HostRun::open(const RootOptions& options, bool useConfig) {
    std::ostream& err = *options.err;
    const std::string& program = options.program;
    const std::string root = utf8Text(options.root);
    std::error_code madeRoot;
    fs::create_directories(options.root, madeRoot);
    if (madeRoot) {
        err << program << ": cannot create " << root << ": " << madeRoot.message() << "\n";
        return nullptr;
    }
    auto lock = std::make_unique<RootLock>(options.root);
    if (lock->outcome() == RootLock::Outcome::InUse) {
        err << program << ": " << root << " is in use by another " << program << "\n";
        return nullptr;
    }
    if (lock->outcome() == RootLock::Outcome::Failed) {
        err << program << ": cannot lock " << root << ": " << lock->reason() << "\n";
        return nullptr;
    }
    std::unique_ptr<Host> host;
    try {
        host = layHostOverRoot(options);
    } catch (const fs::filesystem_error& error) {
        err << program << ": cannot create " << utf8Text(error.path1()) << ": "
            << error.code().message() << "\n";
        return nullptr;
    }
    return std::unique_ptr<HostRun>(new HostRun(std::move(lock), std::move(host), useConfig));
}

HostRun::HostRun(std::unique_ptr<RootLock> lock, std::unique_ptr<Host> host, bool useConfig)
    : lock_(std::move(lock)), host_(std::move(host)), useConfig_(useConfig) {
    if (useConfig_) config_ = readSavedConfig(*host_);
}

HostRun::~HostRun() = default;

int HostRun::finish(bool runFailed) {
    // Unloaded first: the host keeps the texts of the saved variables.
    host_->unloadPlugins();
    bool saved = !useConfig_ || writeSavedConfig(*host_, config_);
    // A reader gone by now still makes the status a broken pipe's.
    host_->out().flush();
    return runExitStatus(runFailed, host_->loadFailed(), saved);
}

}  // namespace hostsim
