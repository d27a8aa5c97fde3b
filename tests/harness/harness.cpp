#include "harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "sim_host.h"

extern char** environ;

namespace bwktest {

fs::path pluginPath() {
    return BWK_PLUGIN_PATH;
}
fs::path hostsimPath() {
    return BWK_HOSTSIM_PATH;
}

TempDir::TempDir(const fs::path& parent) {
    std::string pattern = (parent / "bwk-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    // Tests make files read-only; give them back before removing.
    for (auto it = fs::recursive_directory_iterator(path_, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(path_, error);
}

fs::path memoryTempFolder() {
    std::error_code error;
    fs::path shm = "/dev/shm";
    if (fs::is_directory(shm, error) && access(shm.c_str(), W_OK) == 0) return shm;
    return fs::temp_directory_path();
}

std::optional<std::string> readFile(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string statFile(std::string_view cell) {
    std::string file = std::string(cell) + ".txt";
    for (std::size_t i = 0; i < kStatFileCount; ++i) {
        if (file == kStreamFiles[i]) return file;
    }
    throw std::invalid_argument("no stat cell is called " + std::string(cell));
}

RootedHost::RootedHost(fs::path root, std::ostream& out, std::ostream& err, bool trace)
    : root_(std::move(root)), out_(out), err_(err), trace_(trace) {
    restart();
}

RootedHost::~RootedHost() = default;

void RootedHost::restart(bool keepHooks) {
    host_.reset();
    host_ = hostsim::hostOverRoot({root_, std::nullopt, &out_, &err_, trace_, keepHooks});
}

bool RootedHost::loadPlugin() {
    return host_->loadPlugin(pluginPath());
}

void RootedHost::run(std::string_view line) {
    if (auto error = host_->console().execute(line)) {
        throw std::runtime_error(std::string(line) + ": " + *error);
    }
}

ProcessResult runHostsim(const std::vector<std::string>& args, const fs::path& dir,
                         std::string_view standardInput) {
    fs::path in = dir / ".stdin", out = dir / ".stdout", err = dir / ".stderr";
    writeFile(in, standardInput);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

    std::vector<std::string> argv = {hostsimPath().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (auto& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    ProcessResult result;
    pid_t pid = 0;
    if (posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = readFile(out).value_or("");
    result.err = readFile(err).value_or("");
    return result;
}

HostsimProcess::HostsimProcess(const std::vector<std::string>& args, const fs::path& dir)
    : dir_(dir) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    fs::path out = dir / ".stdout", err = dir / ".stderr";
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

    std::vector<std::string> argv = {hostsimPath().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (auto& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    input_ = ends[1];
    if (spawned != 0) throw std::runtime_error("cannot start hostsim");
    pid_ = pid;
}

HostsimProcess::~HostsimProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) close(input_);
}

void HostsimProcess::send(std::string_view text) {
    while (!text.empty()) {
        ssize_t written = write(input_, text.data(), text.size());
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

bool HostsimProcess::waitForOutput(std::string_view text) {
    for (int i = 0; i < 1000; ++i) {
        if (readFile(dir_ / ".stdout").value_or("").find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void HostsimProcess::signal(int number) {
    if (pid_ > 0) kill(pid_, number);
}

ProcessResult HostsimProcess::finish() {
    ProcessResult result;
    for (int i = 0; i < 1000 && pid_ > 0; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            pid_ = -1;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    result.out = readFile(dir_ / ".stdout").value_or("");
    result.err = readFile(dir_ / ".stderr").value_or("");
    return result;
}

}  // namespace bwktest
