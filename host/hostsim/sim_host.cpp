#include "sim_host.h"

#include "sim_commands.h"

namespace hostsim {

std::unique_ptr<Host> hostOverRoot(const SimHostOptions& options) {
    namespace fs = std::filesystem;
    const fs::path& root = options.root;
    for (const fs::path& folder : {root, root / "plugins" / "settings", root / "data"}) {
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) throw fs::filesystem_error("cannot create", folder, error);
    }
    auto host = std::make_unique<Host>(
        HostOptions{root, options.data.value_or(root / "data"), options.out, options.err});
    addSimCommands(*host, {options.trace});
    return host;
}

}  // namespace hostsim
