// A fresh host for each test: its own root and data folders in a temporary
// directory, the console and diagnostics captured, the real plugin library
// loaded by path as a host would. The GoogleTest layer over the harness.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace bwktest {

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

    fs::path outputFolder() const { return rooted_->outputFolder(); }
    fs::path streamFile(std::string_view name) const { return rooted_->streamFile(name); }
    // Bytes of a stream file, nullopt when missing.
    std::optional<std::string> stream(std::string_view name) const;
    void expectStream(std::string_view name, std::string_view expected) const;
    // The eight stat files in table order, "-" for a missing one.
    std::vector<std::string> statFiles() const;
    // One stat file by its cell's name ("bluePoints"), "-" when missing.
    std::string stat(std::string_view cell) const;

    hostsim::Host& host() { return rooted_->host(); }
    const fs::path& root() const { return root_; }
    const fs::path& data() const { return data_; }

    TempDir temp_;
    fs::path root_;
    fs::path data_;
    std::ostringstream out_;
    std::ostringstream err_;
    std::unique_ptr<RootedHost> rooted_;
};

// HostFixture with the plugin loaded and switched on.
class EnabledPluginFixture : public HostFixture {
  protected:
    void SetUp() override;
};

// hostsim as a user runs it, in a fresh folder: a script, --no-config first.
class HostsimScriptFixture : public ::testing::Test {
  protected:
    ProcessResult runScript(std::string_view script, std::vector<std::string> args = {}) {
        writeFile(temp.path() / "script.txt", script);
        args.insert(args.begin(), "--no-config");
        args.push_back("script.txt");
        return runHostsim(args, temp.path());
    }
    TempDir temp;
};

}  // namespace bwktest
