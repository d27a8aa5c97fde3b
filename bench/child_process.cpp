#include "child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

// utime + stime of a /proc stat file, in seconds.
double cpuSecondsIn(const fs::path& statFile) {
    std::ifstream file(statFile);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The program's name, in parentheses, may hold spaces: the fields are
    // counted from the last parenthesis, the state being field 3.
    std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) throw std::runtime_error(statFile.string() + " is gone");
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string field;
    for (int i = 3; i < 14; ++i) fields >> field;
    unsigned long long userTicks = 0, systemTicks = 0;
    fields >> userTicks >> systemTicks;
    if (!fields) throw std::runtime_error("cannot read the processor time in " + statFile.string());
    return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::optional<fs::path>& outputFile) {
    const std::string output = outputFile ? outputFile->string() : "/dev/null";
    // Tied to the benchmark: one killed by a time limit leaves no program behind.
    pid_ = bwktest::startTiedToThisProcess(
        {argv,
         {},
         {bwktest::DescriptorAction::open(0, "/dev/null", O_RDONLY),
          bwktest::DescriptorAction::open(1, output, O_WRONLY | O_CREAT | O_TRUNC),
          bwktest::DescriptorAction::duplicate(1, 2)},
         {}});
    if (pid_ < 0) {
        throw std::runtime_error("cannot start " + argv.at(0));
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

double ChildProcess::cpuSeconds() const {
    return cpuSecondsIn(fs::path("/proc") / std::to_string(pid_) / "stat");
}

double ChildProcess::mainThreadCpuSeconds() const {
    const std::string pid = std::to_string(pid_);
    return cpuSecondsIn(fs::path("/proc") / pid / "task" / pid / "stat");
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
