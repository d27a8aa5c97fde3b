// [x] a host over a root with the sim_ commands
#include "sim_host.h"

#include "host_run.h"
#include "sim_commands.h"

namespace hostsim {

std::unique_ptr<Host> hostOverRoot(const SimHostOptions& options) {
    auto host = layHostOverRoot(
        {"hostsim", options.root, options.data, options.out, options.err, options.keepHooks});
    addSimCommands(*host, {options.trace});
    return host;
}

}  // namespace hostsim
