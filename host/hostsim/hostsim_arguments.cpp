// [x] hostsim's own options beside the common ones, its scripts, --help
#include "hostsim_arguments.h"

#include <iostream>

namespace hostsim {

std::optional<int> readHostsimArguments(std::vector<std::string> args, HostsimArguments* into) {
    Arguments arguments(std::move(args));
    while (auto argument = arguments.next()) {
        // Common options are tried first; an argument taken there never reaches the tests below.
        if (readCommonOption(arguments, *argument, into->common)) continue;
        if (*argument == "--data") {
            if (auto data = arguments.pathValue()) into->data = std::move(*data);
        } else if (*argument == "--trace") {
            into->trace = true;
        } else if (*argument == "--keep-hooks") {
            into->keepHooks = true;
        } else if (*argument == "--help" || *argument == "-h") {
            std::cout << kHostsimUsage;
            // Ends at once: later arguments are not read, and a problem noted earlier is not
            // reported.
            return 0;
        } else if (looksLikeOption(*argument)) {
            // Reading goes on after a refusal; the problem is looked at only once the arguments
            // have run out.
            arguments.refuse("unknown option " + *argument);
        } else {
            into->scripts.push_back(*argument);
        }
    }
    if (arguments.problem()) return refuseArguments("hostsim", *arguments.problem(), kHostsimUsage);
    // With no script named, the run reads standard input, which runScripts recognises by this
    // name.
    if (into->scripts.empty()) into->scripts.push_back("-");
    return std::nullopt;
}

}  // namespace hostsim
