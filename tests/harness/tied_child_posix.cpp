#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "tied_child.h"

extern char** environ;

namespace bwktest {

namespace {

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Applies one action; false when it failed.
bool apply(const DescriptorAction& action) {
    switch (action.kind) {
        case DescriptorAction::Kind::Open: {
            int opened = ::open(action.path.c_str(), action.flags, 0644);
            if (opened < 0) return false;
            if (opened == action.descriptor) return true;
            bool moved = ::dup2(opened, action.descriptor) >= 0;
            ::close(opened);
            return moved;
        }
        case DescriptorAction::Kind::Duplicate:
            if (action.from == action.descriptor)
                return ::fcntl(action.descriptor, F_SETFD, 0) == 0;
            return ::dup2(action.from, action.descriptor) >= 0;
        case DescriptorAction::Kind::Close:
            ::close(action.descriptor);
            return true;
    }
    return false;
}

// In the child, between fork and exec: only calls that are safe after a fork
// of a process with threads, and nothing allocated. A failure is written to
// the report pipe, which a successful exec closes unwritten.
[[noreturn]] void runChild(pid_t parent, int report, const std::vector<DescriptorAction>& actions,
                           const char* folder, char* const* argv, char* const* environment) {
    // A parent gone before the request would never send the signal: the
    // child goes too, as it would have.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
    bool ready = true;
    for (const DescriptorAction& action : actions) ready = ready && apply(action);
    if (ready && (folder == nullptr || ::chdir(folder) == 0)) ::execve(argv[0], argv, environment);
    const char failed = 1;
    [[maybe_unused]] ssize_t written = ::write(report, &failed, 1);
    ::_exit(127);
}

}  // namespace

pid_t startTiedToThisProcess(const ChildStart& start) {
    if (start.argv.empty()) return -1;
    std::vector<std::string> argv = start.argv;
    std::vector<std::string> environment = start.environment;
    std::vector<char*> argvPointers = pointersTo(argv);
    std::vector<char*> environmentPointers = pointersTo(environment);
    char* const* variables = environment.empty() ? environ : environmentPointers.data();
    const std::string folder = start.folder.string();
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -1;
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        runChild(parent, report[1], start.descriptors, folder.empty() ? nullptr : folder.c_str(),
                 argvPointers.data(), variables);
    }
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        return -1;
    }
    char failed = 0;
    ssize_t got;
    while ((got = ::read(report[0], &failed, 1)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got == 1) {
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

}  // namespace bwktest
