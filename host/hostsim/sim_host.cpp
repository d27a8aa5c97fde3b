// [x] the folders hostsim makes under its root, a host over them with the sim_ commands
// [ ] the real host's installation layout beyond plugins/settings and data
#include "sim_host.h"

#include <vector>

#include "sim_commands.h"

namespace hostsim {

std::unique_ptr<Host> hostOverRoot(const SimHostOptions& options) {
    namespace fs = std::filesystem;
    const fs::path& root = options.root;
    std::vector<fs::path> folders = {root, root / "plugins" / "settings"};
    if (!options.data) folders.push_back(root / "data");
    for (const fs::path& folder : folders) {
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) throw fs::filesystem_error("cannot create", folder, error);
    }
    auto host = std::make_unique<Host>(HostOptions{root, options.data.value_or(root / "data"),
                                                   options.out, options.err, options.keepHooks});
    addSimCommands(*host, {options.trace});
    return host;
}

}  // namespace hostsim
