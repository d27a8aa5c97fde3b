// Programs started by the tests and the benchmarks end with the process
// that started them, even one killed by a time limit or a crash, which runs
// no destructor: a brawlkeeper left behind would hold its root and its
// ports for good. On Linux the child asks for the parent-death signal
// between fork and exec; on Windows every child joins one job object that
// kills them all when this process is gone and the job's last handle with it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/types.h>
#endif

namespace bwktest {

#ifdef _WIN32

// Puts a process created with CREATE_SUSPENDED in the job, then lets its
// first thread run: a child can start none of its own before it is in the
// job. False, the process killed and both its handles closed, when it could
// not be put there.
bool startTiedToThisProcess(const PROCESS_INFORMATION& process);

#else

// What the child does to its descriptors before it runs the program, in
// order, as posix_spawn's file actions do.
struct DescriptorAction {
    enum class Kind { Open, Duplicate, Close };
    Kind kind;
    int descriptor;  // the one opened, duplicated onto or closed
    std::string path;
    int flags = 0;
    int from = -1;

    static DescriptorAction open(int descriptor, std::string path, int flags) {
        return {Kind::Open, descriptor, std::move(path), flags, -1};
    }
    // FROM onto DESCRIPTOR; the same number once more only clears its
    // close-on-exec flag.
    static DescriptorAction duplicate(int from, int descriptor) {
        return {Kind::Duplicate, descriptor, {}, 0, from};
    }
    static DescriptorAction close(int descriptor) { return {Kind::Close, descriptor, {}, 0, -1}; }
};

struct ChildStart {
    std::vector<std::string> argv;         // argv[0] is the program's path
    std::vector<std::string> environment;  // NAME=VALUE; this process's when empty
    std::vector<DescriptorAction> descriptors;
    std::filesystem::path folder;  // the working folder; this process's when empty
};

// Starts the child, which gets SIGKILL when the thread that started it ends
// (the tests and benchmarks start theirs on their main thread); the process
// id, or -1 when it could not start.
pid_t startTiedToThisProcess(const ChildStart& start);

#endif

}  // namespace bwktest
