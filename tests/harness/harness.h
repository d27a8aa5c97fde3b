// What tests, benchmarks and the fuzzer share, with no test framework in it:
// temporary folders, a stream that swallows everything, file helpers, the
// list of stream files, a host laid over a root folder with the real plugin
// at hand, and hostsim and brawlkeeper run as processes.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "host.h"
#include "host_lists.h"

namespace bwktest {

namespace fs = std::filesystem;

// The plugin library and the host programs as built beside the tests.
fs::path pluginPath();
fs::path hostsimPath();
fs::path brawlkeeperPath();

// A directory removed again when the object goes.
class TempDir {
  public:
    // Under parent, by default the system's temporary folder.
    explicit TempDir(const fs::path& parent = fs::temp_directory_path());
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// A memory-backed temporary folder where the system has one, else the usual
// one: for runs that rewrite files thousands of times.
fs::path memoryTempFolder();

// Swallows everything, so that console output costs the host as little as it can.
class NullStream : public std::ostream {
  public:
    NullStream() : std::ostream(&buffer_) {}

  private:
    struct Buffer : std::streambuf {
        int_type overflow(int_type c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    };
    Buffer buffer_;
};

// The whole content of a file, or nullopt when it cannot be read as one.
std::optional<std::string> readFile(const fs::path& file);
void writeFile(const fs::path& file, std::string_view content);
// Text split at '\n'; a final line end gives no empty last line.
std::vector<std::string> splitLines(std::string_view text);

// The nine stream files: the eight stat files in table order, then the clock.
inline constexpr const auto& kStreamFiles = hostsim::kStreamFiles;
inline constexpr std::size_t kStatFileCount = 8;
// The stat file of a cell ("bluePoints" gives "bluePoints.txt"); throws
// std::invalid_argument for a name that is no cell of the table.
std::string statFile(std::string_view cell);

// A host over ROOT, laid as hostsim lays it (ROOT/plugins/settings and
// ROOT/data made when missing), its console and diagnostics on the given
// streams. The real plugin is not loaded until asked.
class RootedHost {
  public:
    RootedHost(fs::path root, std::ostream& out, std::ostream& err, bool trace);
    ~RootedHost();

    // A new host over the same folders; the previous one unloads first.
    // keepHooks: one that leaves an unloaded plugin's hooks in place.
    void restart(bool keepHooks = false);
    // Loads the real plugin, or the library given; true when it loaded.
    bool loadPlugin();
    bool loadPlugin(const fs::path& library);
    // Runs one console line; throws std::runtime_error naming it when it cannot run.
    void run(std::string_view line);

    hostsim::Host& host() { return *host_; }
    const fs::path& root() const { return root_; }
    fs::path data() const { return root_ / "data"; }
    fs::path outputFolder() const { return data() / "Brawlkeeper"; }
    fs::path streamFile(std::string_view name) const { return outputFolder() / name; }

  private:
    fs::path root_;
    std::ostream& out_;
    std::ostream& err_;
    bool trace_;
    std::unique_ptr<hostsim::Host> host_;
};

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Where a hostsim run's standard output goes: a file read back into
// ProcessResult::out; a pipe whose reader is gone before the run starts, as
// after `hostsim | head -0`; a device that is always full (Linux only).
enum class StandardOutput { File, ClosedPipe, FullDevice };

// Runs hostsim with the arguments in dir; the script text, if any, is its standard input.
ProcessResult runHostsim(const std::vector<std::string>& args, const fs::path& dir,
                         std::string_view standardInput = "",
                         StandardOutput output = StandardOutput::File);

// A started program's standard streams where they are not the usual ones.
struct StandardStreams {
    // Started with the descriptor closed, as some launchers and services do;
    // on Windows, with no standard input handle (standard output and error
    // closed are POSIX only).
    bool closedInput = false;
    bool closedOutput = false;
    bool closedErrors = false;
    // Standard output a pipe that nothing reads until output() is first asked
    // (POSIX only).
    bool outputPipe = false;
};

// hostsim running in dir, its standard input a pipe that stays open until the
// process ends: for what happens while it waits for a line.
class HostsimProcess {
  public:
    // Only outputPipe of STREAMS is taken.
    HostsimProcess(const std::vector<std::string>& args, const fs::path& dir,
                   const StandardStreams& streams = {});
    // Kills the process if it still runs.
    ~HostsimProcess();
    HostsimProcess(const HostsimProcess&) = delete;
    HostsimProcess& operator=(const HostsimProcess&) = delete;

    void send(std::string_view text);
    // With an output pipe: what it held so far, read without waiting.
    std::string pipedOutput();
    // Ends its standard input, as the end of a script typed in would.
    void closeInput();
    // True once standard output holds the text; false after about ten seconds.
    bool waitForOutput(std::string_view text);
    // On Windows only SIGINT, as a Ctrl+C on a console of the test's own
    // that the process shares (the test itself lets it pass).
    void signal(int number);
    // Waits for the end, at most about ten seconds (then kills it: exit code -1).
    ProcessResult finish();

  private:
    struct State;
    fs::path dir_;
    std::unique_ptr<State> state_;
};

// A variable of the environment a started program gets: set to the value,
// or removed when there is none.
struct EnvironmentChange {
    std::string name;
    std::optional<std::string> value;
};

// brawlkeeper running in dir, on both platforms: its standard input a pipe
// that stays open until closeInput() (or the end), standard output and error
// into dir's .stdout and .stderr, the environment the caller's with the
// changes given. The user's own game is never looked for: unless the changes
// name them, HOME (where Linux finds the game's config) and
// BRAWLKEEPER_DOCUMENTS (Windows) are dir/home and dir/Documents.
// The changes with those defaults added.
std::vector<EnvironmentChange> awayFromTheUsersGame(const fs::path& dir,
                                                    std::vector<EnvironmentChange> changes);

class BrawlkeeperProcess {
  public:
    BrawlkeeperProcess(const std::vector<std::string>& args, const fs::path& dir,
                       const std::vector<EnvironmentChange>& environment = {},
                       const StandardStreams& streams = {});
    // Kills the process if it still runs.
    ~BrawlkeeperProcess();
    BrawlkeeperProcess(const BrawlkeeperProcess&) = delete;
    BrawlkeeperProcess& operator=(const BrawlkeeperProcess&) = delete;

    // Lines typed at its console; false once its input is closed or gone.
    bool send(std::string_view text);
    void closeInput();
    // Standard output so far; with an output pipe, what it held so far, read
    // without waiting.
    std::string output() const;
    // The process's id, while it runs.
    long processId() const;
    // True once standard output holds the text; false after limit.
    bool waitForOutput(std::string_view text,
                       std::chrono::milliseconds limit = std::chrono::seconds(10));
    // True while the process has not ended.
    bool running();
#ifndef _WIN32
    void signal(int number);
#endif
    // Waits for the end, at most limit (then kills it: exit code -1).
    ProcessResult finish(std::chrono::milliseconds limit = std::chrono::seconds(10));

  private:
    struct State;
    fs::path dir_;
    std::unique_ptr<State> state_;
};

}  // namespace bwktest
