#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace bwkbench {

namespace {

namespace fs = std::filesystem;

// The time a thread has run on a processor, in seconds, from its schedstat
// file: the scheduler's own count in nanoseconds, where utime and stime are
// clock ticks of 10 ms. Nothing when the file cannot be read (the thread
// has ended).
std::optional<double> runSecondsOf(const fs::path& task) {
    std::ifstream file(task / "schedstat");
    unsigned long long nanoseconds = 0;
    if (!(file >> nanoseconds)) return std::nullopt;
    return static_cast<double>(nanoseconds) * 1e-9;
}

int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::optional<fs::path>& outputFile) {
    std::vector<std::string> arguments = argv;
    std::vector<char*> pointers;
    for (auto& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    const std::string output = outputFile ? outputFile->string() : "/dev/null";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int spawned = posix_spawn(&pid_, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv.at(0));
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

double ChildProcess::cpuSeconds() const {
    double seconds = 0;
    // A thread that ends between the listing and the read took its time with it.
    for (const auto& task :
         fs::directory_iterator(fs::path("/proc") / std::to_string(pid_) / "task")) {
        seconds += runSecondsOf(task.path()).value_or(0);
    }
    return seconds;
}

double ChildProcess::mainThreadCpuSeconds() const {
    const std::string pid = std::to_string(pid_);
    std::optional<double> seconds = runSecondsOf(fs::path("/proc") / pid / "task" / pid);
    if (!seconds) throw std::runtime_error("cannot read the processor time of process " + pid);
    return *seconds;
}

std::optional<int> ChildProcess::stop(int signal) {
    if (pid_ <= 0) return std::nullopt;
    kill(pid_, signal);
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return exitCodeOf(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

}  // namespace bwkbench
