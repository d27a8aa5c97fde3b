#include "child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tied_child.h"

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
                           const std::optional<fs::path>& outputFile, bool inputPipe) {
    const std::string output = outputFile ? outputFile->string() : "/dev/null";
    int pipeEnds[2] = {-1, -1};
    if (inputPipe && pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe for " + argv.at(0));
    }
    // Tied to the benchmark: one killed by a time limit leaves no program behind.
    pid_ = bwktest::startTiedToThisProcess(
        {argv,
         {},
         {inputPipe ? bwktest::DescriptorAction::duplicate(pipeEnds[0], 0)
                    : bwktest::DescriptorAction::open(0, "/dev/null", O_RDONLY),
          bwktest::DescriptorAction::open(1, output, O_WRONLY | O_CREAT | O_TRUNC),
          bwktest::DescriptorAction::duplicate(1, 2)},
         {}});
    if (inputPipe) {
        close(pipeEnds[0]);
        input_ = pipeEnds[1];
    }
    if (pid_ < 0) {
        if (input_ >= 0) close(input_);
        input_ = -1;
        throw std::runtime_error("cannot start " + argv.at(0));
    }
}

ChildProcess::~ChildProcess() {
    if (input_ >= 0) close(input_);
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

void ChildProcess::type(const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t got =
            input_ >= 0 ? write(input_, text.data() + written, text.size() - written) : -1;
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw std::runtime_error("cannot write to a program's standard input");
        written += static_cast<std::size_t>(got);
    }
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
