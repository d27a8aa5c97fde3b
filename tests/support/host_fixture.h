// A fresh host for each test: its own root and data folders in a temporary
// directory, the console and diagnostics captured, the real plugin library
// loaded by path as a host would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host.h"
#include "sim_host.h"

namespace bwktest {

namespace fs = std::filesystem;

// The plugin library and hostsim as built beside the tests.
fs::path pluginPath();
fs::path hostsimPath();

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
// one: for tests that rewrite files thousands of times.
fs::path memoryTempFolder();

// The whole content of a file, or nullopt when it cannot be read as one.
std::optional<std::string> readFile(const fs::path& file);
void writeFile(const fs::path& file, std::string_view content);
// Text split at '\n'; a final line end gives no empty last line.
std::vector<std::string> splitLines(std::string_view text);

// The file holds exactly these bytes.
void expectFileBytes(const fs::path& file, std::string_view expected);

class HostFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A new host over the same folders; the previous one unloads first.
    void startHost();
    // Loads the plugin; true when it loaded.
    bool load();
    // Runs one console line that must run.
    void run(std::string_view line);
    // Runs each line in order.
    void runAll(std::initializer_list<std::string_view> lines);
    // Runs one line and returns what was wrong with it, if anything.
    std::optional<std::string> tryRun(std::string_view line);

    // Console output and diagnostics since the last take.
    std::string takeOutput();
    std::string takeErrors();
    // The canvas calls of one traced frame.
    std::vector<std::string> frameTrace(std::string_view size = "1920x1080");
    // The display lines, as the traced frame draws them (blue 0-3, orange 4-7).
    std::vector<std::string> overlayLines();

    fs::path outputFolder() const { return data_ / "Brawlkeeper"; }
    fs::path streamFile(std::string_view name) const { return outputFolder() / name; }
    // Bytes of a stream file, nullopt when missing.
    std::optional<std::string> stream(std::string_view name) const;
    void expectStream(std::string_view name, std::string_view expected) const;
    // The eight stat files in table order, "-" for a missing one.
    std::vector<std::string> statFiles() const;

    hostsim::Host& host() { return *host_; }
    const fs::path& root() const { return root_; }
    const fs::path& data() const { return data_; }

    TempDir temp_;
    fs::path root_;
    fs::path data_;
    std::ostringstream out_;
    std::ostringstream err_;
    std::unique_ptr<hostsim::Host> host_;
};

// HostFixture with the plugin loaded and switched on.
class EnabledPluginFixture : public HostFixture {
  protected:
    void SetUp() override;
};

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs hostsim with the arguments in dir; the script text, if any, is its standard input.
ProcessResult runHostsim(const std::vector<std::string>& args, const fs::path& dir,
                         std::string_view standardInput = "");

}  // namespace bwktest
