// A host laid over a root folder the way hostsim lays it: the folders the
// host promises its plugins exist (layHostOverRoot), and the sim_ commands
// are in the console. The tests, the benchmarks and the fuzzer all make their
// host here.
#pragma once

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>

#include "host.h"

namespace hostsim {

struct SimHostOptions {
    std::filesystem::path root;                 // what GetBakkesModPath answers
    std::optional<std::filesystem::path> data;  // what GetDataFolder answers; ROOT/data if none
    std::ostream* out = &std::cout;             // the console
    std::ostream* err = &std::cerr;             // diagnostics
    bool trace = false;                         // print every canvas call of every frame
    bool keepHooks = false;                     // leave a plugin's hooks in place at unload
};

// layHostOverRoot's folders and host, with the sim_ commands added. Throws
// std::filesystem::filesystem_error, naming the folder, when one cannot be made.
std::unique_ptr<Host> hostOverRoot(const SimHostOptions& options);

}  // namespace hostsim
