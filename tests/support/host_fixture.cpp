#include "host_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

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

fs::path memoryTempFolder() {
    std::error_code error;
    fs::path shm = "/dev/shm";
    if (fs::is_directory(shm, error) && access(shm.c_str(), W_OK) == 0) return shm;
    return fs::temp_directory_path();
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

void expectFileBytes(const fs::path& file, std::string_view expected) {
    auto content = readFile(file);
    ASSERT_TRUE(content.has_value()) << file << " is missing";
    EXPECT_EQ(*content, expected) << "in " << file.filename();
}

void HostFixture::SetUp() {
    root_ = temp_.path() / "root";
    data_ = root_ / "data";
    startHost();
}

void HostFixture::TearDown() {
    host_.reset();
}

void HostFixture::startHost() {
    host_.reset();
    host_ = hostsim::hostOverRoot({root_, data_, &out_, &err_, /*trace=*/true});
}

bool HostFixture::load() {
    return host_->loadPlugin(pluginPath());
}

void HostFixture::run(std::string_view line) {
    auto error = host_->console().execute(line);
    EXPECT_FALSE(error.has_value()) << "\"" << line << "\": " << error.value_or("");
}

void HostFixture::runAll(std::initializer_list<std::string_view> lines) {
    for (auto line : lines) run(line);
}

std::optional<std::string> HostFixture::tryRun(std::string_view line) {
    return host_->console().execute(line);
}

std::string HostFixture::takeOutput() {
    std::string text = out_.str();
    out_.str("");
    return text;
}

std::string HostFixture::takeErrors() {
    std::string text = err_.str();
    err_.str("");
    return text;
}

std::vector<std::string> HostFixture::frameTrace(std::string_view size) {
    std::string before = takeOutput();
    run("sim_frame " + std::string(size));
    std::vector<std::string> trace = splitLines(takeOutput());
    out_ << before;
    return trace;
}

std::vector<std::string> HostFixture::overlayLines() {
    std::vector<std::string> lines;
    const std::string prefix = "canvas DrawString \"";
    const std::string suffix = "\" 2 2 false false";
    for (const std::string& call : frameTrace()) {
        if (call.rfind(prefix, 0) != 0) continue;
        auto end = call.rfind('"');
        lines.push_back(call.substr(prefix.size(), end - prefix.size()));
    }
    return lines;
}

std::optional<std::string> HostFixture::stream(std::string_view name) const {
    return readFile(streamFile(name));
}

void HostFixture::expectStream(std::string_view name, std::string_view expected) const {
    expectFileBytes(streamFile(name), expected);
}

std::vector<std::string> HostFixture::statFiles() const {
    static const char* const names[] = {
        "blueDemolitions",   "blueExterminations",   "blueGoals",   "bluePoints",
        "orangeDemolitions", "orangeExterminations", "orangeGoals", "orangePoints"};
    std::vector<std::string> values;
    for (const char* name : names) {
        values.push_back(stream(std::string(name) + ".txt").value_or("-"));
    }
    return values;
}

void EnabledPluginFixture::SetUp() {
    HostFixture::SetUp();
    ASSERT_TRUE(load()) << takeErrors();
    run("bwk_enable 1");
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

}  // namespace bwktest
