// hostsim's command line: the options both host programs take, hostsim's
// own, and the scripts to run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "program_options.h"

namespace hostsim {

inline constexpr const char* kHostsimUsage =
    "usage: hostsim [--plugin FILE] [--root DIR] [--data DIR] [--trace] [--no-config] "
    "[--keep-hooks] [SCRIPT...]\n";

struct HostsimArguments {
    CommonOptions common{{}, "hostsim-root", true};
    std::optional<std::filesystem::path> data;  // --data DIR
    bool trace = false;                         // --trace
    bool keepHooks = false;                     // --keep-hooks
    std::vector<std::string> scripts;           // in order; "-" is standard input, the default
};

// Reads the arguments into *into; or gives the exit status to end with at
// once: 0 after printing the usage for --help, 2 after saying what is wrong.
std::optional<int> readHostsimArguments(std::vector<std::string> args, HostsimArguments* into);

}  // namespace hostsim
