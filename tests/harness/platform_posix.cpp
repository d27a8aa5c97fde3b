// The tests' operating-system calls on Linux.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <thread>

#include "harness.h"
#include "test_platform.h"
#include "tied_child.h"

extern char** environ;

namespace bwktest {

TempDir::TempDir(const fs::path& parent) {
    std::string pattern = (parent / "bwk-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

fs::path memoryTempFolder() {
    std::error_code error;
    fs::path shm = "/dev/shm";
    if (fs::is_directory(shm, error) && access(shm.c_str(), W_OK) == 0) return shm;
    return fs::temp_directory_path();
}

namespace {

int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The environment a started program gets: this one's with the changes.
std::vector<std::string> changedEnvironment(const std::vector<EnvironmentChange>& changes) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view variable(*entry);
        bool changed = false;
        for (const EnvironmentChange& change : changes) {
            changed = changed || variable.starts_with(change.name + "=");
        }
        if (!changed) variables.emplace_back(variable);
    }
    for (const EnvironmentChange& change : changes) {
        if (change.value) variables.push_back(change.name + "=" + *change.value);
    }
    return variables;
}

// Starts the program in dir with the standard input the caller's actions
// give it, standard output and error into dir's .stdout and .stderr unless
// the actions give standard output already, then the last actions. The
// process id, or -1 when it could not start.
pid_t spawnProgram(const fs::path& program, const std::vector<std::string>& args,
                   const fs::path& dir, std::vector<DescriptorAction> actions,
                   bool outputGiven = false, const std::vector<EnvironmentChange>& changes = {},
                   const std::vector<DescriptorAction>& last = {}) {
    fs::path out = dir / ".stdout", err = dir / ".stderr";
    if (!outputGiven) {
        actions.push_back(DescriptorAction::open(1, out.string(), O_WRONLY | O_CREAT | O_TRUNC));
    }
    actions.push_back(DescriptorAction::open(2, err.string(), O_WRONLY | O_CREAT | O_TRUNC));
    actions.insert(actions.end(), last.begin(), last.end());
    ChildStart start;
    start.argv = {program.string()};
    start.argv.insert(start.argv.end(), args.begin(), args.end());
    start.environment = changedEnvironment(changes);
    start.descriptors = std::move(actions);
    start.folder = dir;
    return startTiedToThisProcess(start);
}

pid_t spawnHostsim(const std::vector<std::string>& args, const fs::path& dir,
                   std::vector<DescriptorAction> actions, bool outputGiven = false) {
    return spawnProgram(hostsimPath(), args, dir, std::move(actions), outputGiven);
}

// Waits up to limit for the process to end; its exit code, or nullopt.
std::optional<int> waitForEnd(pid_t pid, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return exitCodeOf(status);
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

ProcessResult outputOf(const fs::path& dir, int exitCode) {
    return {exitCode, readFile(dir / ".stdout").value_or(""),
            readFile(dir / ".stderr").value_or("")};
}

}  // namespace

ProcessResult runHostsim(const std::vector<std::string>& args, const fs::path& dir,
                         std::string_view standardInput, StandardOutput output) {
    fs::path in = dir / ".stdin";
    writeFile(in, standardInput);
    fs::remove(dir / ".stdout");
    std::vector<DescriptorAction> actions = {DescriptorAction::open(0, in.string(), O_RDONLY)};
    int pipeEnds[2] = {-1, -1};
    if (output == StandardOutput::ClosedPipe) {
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        close(pipeEnds[0]);
        actions.push_back(DescriptorAction::duplicate(pipeEnds[1], 1));
    } else if (output == StandardOutput::FullDevice) {
        actions.push_back(DescriptorAction::open(1, "/dev/full", O_WRONLY));
    }
    int exitCode = -1;
    if (pid_t pid = spawnHostsim(args, dir, actions, output != StandardOutput::File); pid > 0) {
        if (pipeEnds[1] >= 0) close(pipeEnds[1]);
        int status = 0;
        waitpid(pid, &status, 0);
        exitCode = exitCodeOf(status);
    } else if (pipeEnds[1] >= 0) {
        close(pipeEnds[1]);
    }
    return outputOf(dir, exitCode);
}

bool libraryResident(const fs::path& library) {
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}

const void* libraryBaseOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0) return nullptr;
    return info.dli_fbase;
}

std::uint64_t fileIdentity(const fs::path& file) {
    struct stat info {};
    return stat(file.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_ino) : 0;
}

std::string folderAsFileReason() {
    return std::strerror(EISDIR);
}

std::string asTextOnDisk(std::string_view text) {
    return std::string(text);
}

std::string fromTextOnDisk(std::string_view bytes) {
    return std::string(bytes);
}

namespace {

// A started program, with the test's ends of its pipes.
struct StartedProgram {
    int input = -1;  // its standard input's other end
    pid_t pid = -1;
    int outputPipe = -1;  // the test's end, when standard output is a pipe
    std::string piped;    // what was read from it so far
};

// Starts the program in dir: its standard input a pipe, standard output a
// pipe with outputPipe, the streams named closed closed, the environment
// this one's with the changes. Throws when it cannot start.
void startProgram(StartedProgram& started, const fs::path& program,
                  const std::vector<std::string>& args, const fs::path& dir,
                  const StandardStreams& streams,
                  const std::vector<EnvironmentChange>& changes = {}) {
    // A test writes to a program that may have ended: a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<DescriptorAction> actions = {DescriptorAction::duplicate(ends[0], 0)};
    int outputEnds[2] = {-1, -1};
    if (streams.outputPipe) {
        if (pipe2(outputEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        actions.push_back(DescriptorAction::duplicate(outputEnds[1], 1));
    }
    // The usual streams laid first, so that the closed ones stay closed.
    std::vector<DescriptorAction> closings;
    if (streams.closedInput) closings.push_back(DescriptorAction::close(0));
    if (streams.closedOutput) closings.push_back(DescriptorAction::close(1));
    if (streams.closedErrors) closings.push_back(DescriptorAction::close(2));
    pid_t pid =
        spawnProgram(program, args, dir, std::move(actions), streams.outputPipe, changes, closings);
    close(ends[0]);
    started.input = ends[1];
    if (outputEnds[1] >= 0) close(outputEnds[1]);
    started.outputPipe = outputEnds[0];
    if (pid < 0) throw std::runtime_error("cannot start " + program.filename().string());
    started.pid = pid;
}

// Waits up to limit for the end (then kills it): its exit code, or -1.
int finishProgram(StartedProgram& started, std::chrono::milliseconds limit) {
    int exitCode = -1;
    if (started.pid > 0) {
        if (auto code = waitForEnd(started.pid, limit)) {
            exitCode = *code;
        } else {
            kill(started.pid, SIGKILL);
            waitpid(started.pid, nullptr, 0);
        }
        started.pid = -1;
    }
    return exitCode;
}

void closeDescriptor(int& descriptor) {
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
}

// Kills the program if it still runs, and closes the test's ends.
void endProgram(StartedProgram& started) {
    if (started.pid > 0) {
        kill(started.pid, SIGKILL);
        waitpid(started.pid, nullptr, 0);
    }
    closeDescriptor(started.input);
    closeDescriptor(started.outputPipe);
}

bool writeAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        if (descriptor < 0) return false;
        ssize_t written = write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Appends what the pipe holds now to piped, without waiting.
void readWhatIsThere(int pipe, std::string& piped) {
    char chunk[65536];
    pollfd ready{pipe, POLLIN, 0};
    while (poll(&ready, 1, 0) == 1 && (ready.revents & (POLLIN | POLLHUP)) != 0) {
        ssize_t got = read(pipe, chunk, sizeof chunk);
        if (got <= 0) break;
        piped.append(chunk, static_cast<std::size_t>(got));
    }
}

}  // namespace

struct HostsimProcess::State : StartedProgram {};

HostsimProcess::HostsimProcess(const std::vector<std::string>& args, const fs::path& dir,
                               const StandardStreams& streams)
    : dir_(dir), state_(std::make_unique<State>()) {
    startProgram(*state_, hostsimPath(), args, dir, {.outputPipe = streams.outputPipe});
}

HostsimProcess::~HostsimProcess() {
    endProgram(*state_);
}

std::string HostsimProcess::pipedOutput() {
    if (state_->outputPipe >= 0) readWhatIsThere(state_->outputPipe, state_->piped);
    return state_->piped;
}

void HostsimProcess::send(std::string_view text) {
    writeAll(state_->input, text);
}

void HostsimProcess::closeInput() {
    closeDescriptor(state_->input);
}

void HostsimProcess::signal(int number) {
    if (state_->pid > 0) kill(state_->pid, number);
}

ProcessResult HostsimProcess::finish() {
    return outputOf(dir_, finishProgram(*state_, std::chrono::seconds(10)));
}

struct BrawlkeeperProcess::State : StartedProgram {};

BrawlkeeperProcess::BrawlkeeperProcess(const std::vector<std::string>& args, const fs::path& dir,
                                       const std::vector<EnvironmentChange>& environment,
                                       const StandardStreams& streams)
    : dir_(dir), state_(std::make_unique<State>()) {
    startProgram(*state_, brawlkeeperPath(), args, dir, streams,
                 awayFromTheUsersGame(dir, environment));
}

std::string BrawlkeeperProcess::output() const {
    if (state_->outputPipe < 0) return readFile(dir_ / ".stdout").value_or("");
    readWhatIsThere(state_->outputPipe, state_->piped);
    return state_->piped;
}

long BrawlkeeperProcess::processId() const {
    return state_->pid;
}

BrawlkeeperProcess::~BrawlkeeperProcess() {
    endProgram(*state_);
}

bool BrawlkeeperProcess::send(std::string_view text) {
    return writeAll(state_->input, text);
}

void BrawlkeeperProcess::closeInput() {
    closeDescriptor(state_->input);
}

bool BrawlkeeperProcess::running() {
    if (state_->pid <= 0) return false;
    // Asked without reaping, so that finish() still gets the exit status.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(state_->pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return false;
    }
    return info.si_pid == 0;
}

void BrawlkeeperProcess::signal(int number) {
    if (state_->pid > 0) kill(state_->pid, number);
}

ProcessResult BrawlkeeperProcess::finish(std::chrono::milliseconds limit) {
    int exitCode = finishProgram(*state_, limit);
    closeInput();
    ProcessResult result = outputOf(dir_, exitCode);
    if (state_->outputPipe >= 0) {
        result.out = output();
        closeDescriptor(state_->outputPipe);
    }
    return result;
}

}  // namespace bwktest
