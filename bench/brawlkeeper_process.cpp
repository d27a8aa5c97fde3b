#include "brawlkeeper_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "harness.h"

extern char** environ;

namespace bwkbench {

namespace {

// The status a run stopped by SIGTERM ends with, its settings saved.
constexpr int kStoppedByTerm = 143;

int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

BrawlkeeperProcess::BrawlkeeperProcess(const fs::path& root, const std::string& statsApi,
                                       std::uint16_t feedPort)
    : outputFile_(root / "brawlkeeper.out") {
    fs::create_directories(root / "cfg");
    bwktest::writeFile(root / "cfg" / "config.cfg",
                       "bwk_enable \"1\"\nbwk_feed_port \"" + std::to_string(feedPort) + "\"\n");

    std::vector<std::string> argv = {BWK_BRAWLKEEPER_PATH, "--root", root.string(),
                                     "--stats-api",        statsApi, "--no-console"};
    std::vector<char*> pointers;
    for (auto& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int spawned = posix_spawn(&pid_, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv[0]);
    }
}

BrawlkeeperProcess::~BrawlkeeperProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

double BrawlkeeperProcess::cpuSeconds() const {
    return cpuSecondsIn(fs::path("/proc") / std::to_string(pid_) / "stat");
}

double BrawlkeeperProcess::mainThreadCpuSeconds() const {
    const std::string pid = std::to_string(pid_);
    return cpuSecondsIn(fs::path("/proc") / pid / "task" / pid / "stat");
}

double BrawlkeeperProcess::cpuSecondsIn(const fs::path& statFile) {
    std::ifstream file(statFile);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The program's name, in parentheses, may hold spaces: the fields are
    // counted from the last parenthesis, the state being field 3.
    std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) throw std::runtime_error("brawlkeeper is not running");
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string field;
    for (int i = 3; i < 14; ++i) fields >> field;
    unsigned long long userTicks = 0, systemTicks = 0;
    fields >> userTicks >> systemTicks;
    if (!fields) throw std::runtime_error("cannot read brawlkeeper's processor time");
    return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string BrawlkeeperProcess::output() const {
    return bwktest::readFile(outputFile_).value_or("");
}

void BrawlkeeperProcess::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            if (exitCodeOf(status) != kStoppedByTerm) {
                throw std::runtime_error("brawlkeeper ended with status " +
                                         std::to_string(exitCodeOf(status)) + ":\n" + output());
            }
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("brawlkeeper did not end on SIGTERM:\n" + output());
}

}  // namespace bwkbench
