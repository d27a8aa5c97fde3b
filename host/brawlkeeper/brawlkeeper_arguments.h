// brawlkeeper's command line: the options every host program takes, and its
// own: where the game's Stats API is, and whether standard input is its console;
// or a line to send to the brawlkeeper that runs already.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "program_options.h"
#include "stats_api_address.h"

namespace brawlkeeper_app {

inline constexpr const char* kUsage =
    "usage: brawlkeeper [--stats-api tcp://HOST:PORT|ws://HOST:PORT] [--plugin FILE] "
    "[--root DIR] [--no-config] [--no-console] [--help] [--version]\n"
    "       brawlkeeper [--root DIR] [--port PORT] --send LINE...\n";

struct BrawlkeeperArguments {
    hostsim::CommonOptions common;  // an empty root: the platform's own
    stats_api_link::StatsApiAddress statsApi;
    bool console = true;  // --no-console: standard input is not read
    // --send LINE...: the words after it, joined by blanks, for the
    // brawlkeeper that runs on the root, instead of a run of this one.
    std::optional<std::string> send;
    std::optional<std::uint16_t> port;  // --port PORT: where --send sends
};

// Reads the arguments (argv[0] first) into *into. Returns the exit status
// when the run ends here: 0 after --help or --version, 2 after the usage for
// arguments that cannot be used.
std::optional<int> readBrawlkeeperArguments(std::vector<std::string> args,
                                            BrawlkeeperArguments* into);

}  // namespace brawlkeeper_app
