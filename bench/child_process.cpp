/*
 * Starts a program with its standard streams redirected, reads its processor time from /proc,
 * feeds its input and ends it. The process id ties these together: it is set by the spawn, and
 * goes back to -1 once stop has collected the exit status. Until then the destructor still owns
 * the process and kills it.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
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

extern char** environ;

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
    // Skips the 11 fields numbered 3 to 13, leaving the stream at 14 and 15, the user and system
    // ticks.
    for (int i = 3; i < 14; ++i) fields >> field;
    unsigned long long userTicks = 0, systemTicks = 0;
    fields >> userTicks >> systemTicks;
    if (!fields) throw std::runtime_error("cannot read the processor time in " + statFile.string());
    return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Follows the shell's convention: an end by SIGTERM, signal 15, gives 128 + 15 = 143.
int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::optional<fs::path>& outputFile, bool inputPipe) {
    // posix_spawn wants pointers to mutable characters and a closing null, so the strings are
    // copied, and the copies must outlive the call.
    std::vector<std::string> arguments = argv;
    std::vector<char*> pointers;
    for (auto& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    const std::string output = outputFile ? outputFile->string() : "/dev/null";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = {-1, -1};
    // Close-on-exec keeps the child from inheriting the write end, which would stop it from ever
    // seeing the end of its input.
    if (inputPipe && pipe2(pipeEnds, O_CLOEXEC) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        throw std::runtime_error("cannot make a pipe for " + argv.at(0));
    }
    if (inputPipe) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Must follow the opening of descriptor 1, so that errors land in the same output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int spawned = posix_spawn(&pid_, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (inputPipe) {
        close(pipeEnds[0]);
        input_ = pipeEnds[1];
    }
    if (spawned != 0) {
        pid_ = -1;
        // The destructor does not run when a constructor throws, so the pipe is closed here.
        if (input_ >= 0) close(input_);
        throw std::runtime_error("cannot start " + argv.at(0));
    }
}

ChildProcess::~ChildProcess() {
    if (input_ >= 0) close(input_);
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Collects the killed child so that no zombie remains.
    waitpid(pid_, nullptr, 0);
}

double ChildProcess::cpuSeconds() const {
    return cpuSecondsIn(fs::path("/proc") / std::to_string(pid_) / "stat");
}

double ChildProcess::mainThreadCpuSeconds() const {
    const std::string pid = std::to_string(pid_);
    return cpuSecondsIn(fs::path("/proc") / pid / "task" / pid / "stat");
}

void ChildProcess::type(const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t got =
            input_ >= 0 ? write(input_, text.data() + written, text.size() - written) : -1;
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw std::runtime_error("cannot write to a program's standard input");
        // A pipe may accept only part of the text; the loop goes on from there.
        written += static_cast<std::size_t>(got);
    }
}

std::optional<int> ChildProcess::stop(int signal) {
    if (pid_ <= 0) return std::nullopt;
    kill(pid_, signal);
    // Polls 1000 times, 10 ms apart, so about ten seconds. After that the result is empty and the
    // child stays owned.
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // Once collected, the id may be reused by the system, so it must not be signalled
            // again.
            pid_ = -1;
            return exitCodeOf(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

}  // namespace bwkbench
