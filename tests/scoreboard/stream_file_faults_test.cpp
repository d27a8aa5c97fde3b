// Every call of the file writer failing in turn, through the test build of
// the library: a stat event, a reset, a correction and a load, each walked
// call by call until no call is left to fail. Nothing crashes; the console
// names a file once when it starts failing and once when it is written
// again; a file not left failing holds its new text whole; the next write of
// any stream file mends every file left failing, and writes the lines the
// night's record could not take; nothing else is created.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "file_faults.h"
#include "harness.h"

namespace {

using namespace bwktest;
using Effect = FileFaults::Effect;
using brawlkeeper::kEveryFileCall;
using brawlkeeper::kWritesOnly;

const std::string kPrefix = "[Brawlkeeper] ";
const std::string kSettingsFile = "Brawlkeeper.set";
const std::string kRecordFile = "history.csv";

// Each file the plugin writes, by name, with its bytes; missing files are absent.
using Files = std::map<std::string, std::string>;

struct Scenario {
    const char* what;
    std::vector<std::string> before;  // run after the load, without failures
    std::vector<std::string> step;    // run with failures; none: the load is the step
};

struct Failure {
    const char* what;
    Effect effect;
    int error;
    bool fromThenOn;
    brawlkeeper::FileCalls counted;
    bool reported;  // whether any failure can reach the console
};

// One walk: a host over a fresh root, the step run with the nth call failing.
struct Walk {
    bool loaded = false;
    long calls = 0;
    std::string stepConsole, healConsole, diagnostics;
    Files afterStep, afterHeal;
    std::set<std::string> stray;  // files that are none of the plugin's
};

Files filesOf(const RootedHost& rooted) {
    Files files;
    for (std::string name : kStreamFiles) {
        if (auto bytes = readFile(rooted.streamFile(name))) files[name] = *bytes;
    }
    fs::path settings = rooted.root() / "plugins" / "settings" / kSettingsFile;
    if (auto bytes = readFile(settings)) files[kSettingsFile] = *bytes;
    // The record's lines with their times left out, which differ from run to run.
    if (auto bytes = readFile(rooted.streamFile(kRecordFile))) {
        std::string lines;
        for (const std::string& line : splitLines(*bytes)) {
            bool timed = !line.empty() && line[0] >= '0' && line[0] <= '9';
            lines += (timed ? line.substr(line.find(',')) : line) + "\n";
        }
        files[kRecordFile] = lines;
    }
    return files;
}

std::set<std::string> strayFiles(const RootedHost& rooted) {
    std::set<std::string> known(kStreamFiles.begin(), kStreamFiles.end());
    known.insert(kSettingsFile);
    known.insert(kRecordFile);
    std::set<std::string> stray;
    for (const fs::path& folder : {rooted.outputFolder(), rooted.root() / "plugins" / "settings"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            std::string name = entry.path().filename().string();
            if (known.count(name) == 0) stray.insert(name);
        }
    }
    return stray;
}

// A correction of a file the scenarios leave alone: a write of two stream
// files, with no failure ordered.
const char* const kHeal = "bwk_orange_set_exterms 7";

Walk walk(FileFaults& faults, const Scenario& scenario, const Failure& failure, long nth) {
    TempDir temp(memoryTempFolder());
    std::ostringstream out, err;
    RootedHost rooted(temp.path() / "root", out, err, false);
    Walk walk;
    faults.clear();
    bool loadIsStep = scenario.step.empty();
    if (!loadIsStep) {
        walk.loaded = rooted.loadPlugin(FileFaults::libraryPath());
        for (const std::string& line : scenario.before) rooted.run(line);
        out.str("");
    }
    faults.failCall(nth, failure.fromThenOn, failure.counted, failure.effect, failure.error);
    if (loadIsStep) walk.loaded = rooted.loadPlugin(FileFaults::libraryPath());
    for (const std::string& line : scenario.step) rooted.run(line);
    walk.calls = faults.calls();
    faults.clear();
    walk.stepConsole = out.str();
    walk.afterStep = filesOf(rooted);
    walk.stray = strayFiles(rooted);
    out.str("");
    rooted.run(kHeal);
    walk.healConsole = out.str();
    walk.afterHeal = filesOf(rooted);
    walk.diagnostics = err.str();
    return walk;
}

// The files the console names as failing at the end of its lines, after
// checking that it names each once per streak, with the failure's reason.
std::set<std::string> leftFailing(const std::string& console, const std::string& reason,
                                  std::set<std::string> failing = {}) {
    for (const std::string& line : splitLines(console)) {
        EXPECT_TRUE(line.starts_with(kPrefix)) << line;
        std::string message = line.substr(kPrefix.size());
        if (auto again = message.find(" written again"); again != std::string::npos) {
            std::string name = message.substr(0, again);
            EXPECT_EQ(failing.erase(name), 1u) << name << " was written again without failing";
        } else if (message.starts_with("cannot write ")) {
            std::string rest = message.substr(std::strlen("cannot write "));
            std::string name = rest.substr(0, rest.find(": "));
            EXPECT_EQ(rest, name + ": " + reason);
            EXPECT_TRUE(failing.insert(name).second) << name << " was named twice in one streak";
        } else {
            ADD_FAILURE() << "unexpected console line: " << line;
        }
    }
    return failing;
}

TEST(StreamFileFaults, EveryCallFailingInTurnIsReportedOnceAndMendedByTheNextWrite) {
    FileFaults faults;
    const Scenario scenarios[] = {
        // 9 goals to 10 and 45 points to 50: written over in place.
        {"a stat event", {"bwk_enable 1", "bwk_blue_set_goals 9"}, {"sim_stat Goal blue"}},
        // Every file back to one digit, the points three times each, and a
        // line for the night's record.
        {"a reset",
         {"bwk_enable 1", "bwk_blue_set_goals 12", "bwk_orange_set_demos 3", "sim_clock 299"},
         {"bwk_reset"}},
        // 10 goals to 3 and 50 points to 15: the shorter text after a cut.
        {"a correction", {"bwk_blue_set_goals 10"}, {"bwk_blue_set_goals 3"}},
        {"a load", {}, {}},
    };
    const Failure failures[] = {
        {"one call failing", Effect::Fail, EIO, false, kEveryFileCall, true},
        {"every call failing from then on", Effect::Fail, ENOSPC, true, kEveryFileCall, true},
        {"an interrupted write", Effect::Fail, EINTR, false, kWritesOnly, false},
        {"a short write", Effect::ShortWrite, 0, false, kWritesOnly, false},
        {"a write of nothing", Effect::ZeroWrite, 0, false, kWritesOnly, true},
    };
    for (const Scenario& scenario : scenarios) {
        const Walk clean =
            walk(faults, scenario,
                 {"nothing failing", Effect::Fail, 0, false, kEveryFileCall, false}, 0);
        ASSERT_TRUE(clean.loaded) << scenario.what;
        ASSERT_EQ(clean.stepConsole, "") << scenario.what;
        ASSERT_EQ(clean.diagnostics, "") << scenario.what;
        ASSERT_GE(clean.afterStep.size(), kStreamFiles.size() + 1) << scenario.what;
        for (const Failure& failure : failures) {
            // A write of nothing is reported as the system reports a write that cannot go on.
            const std::string reason =
                std::strerror(failure.effect == Effect::ZeroWrite ? EIO : failure.error);
            long nth = 1;
            for (;; ++nth) {
                SCOPED_TRACE(std::string(scenario.what) + ", " + failure.what + ", call " +
                             std::to_string(nth));
                Walk run = walk(faults, scenario, failure, nth);
                if (run.calls < nth) break;
                ASSERT_TRUE(run.loaded) << "a failing write never fails the load";
                EXPECT_EQ(run.stray, std::set<std::string>{}) << "nothing but the plugin's files";
                if (!failure.reported) {
                    EXPECT_EQ(run.stepConsole, "");
                }
                std::set<std::string> failing = leftFailing(run.stepConsole, reason);
                for (const auto& [name, bytes] : clean.afterStep) {
                    if (failing.count(name) != 0) continue;
                    auto found = run.afterStep.find(name);
                    ASSERT_NE(found, run.afterStep.end()) << name << " is missing, unreported";
                    EXPECT_EQ(found->second, bytes) << name << " is not whole, unreported";
                }
                // The settings page is written once a load: the next load mends
                // it. Until then the host may find it wanting.
                bool settingsFailing = failing.erase(kSettingsFile) != 0;
                if (!settingsFailing) {
                    EXPECT_EQ(run.diagnostics, "");
                }
                EXPECT_EQ(leftFailing(run.healConsole, reason, failing), std::set<std::string>{})
                    << "every stream file is written again by the next write";
                Files healed = run.afterHeal, expected = clean.afterHeal;
                if (settingsFailing) {
                    healed.erase(kSettingsFile);
                    expected.erase(kSettingsFile);
                }
                EXPECT_EQ(healed, expected);
            }
            EXPECT_GT(nth, 1) << scenario.what << ", " << failure.what << ": no call to fail";
        }
    }
}

TEST(StreamFileFaults, ALoadThatCannotMakeItsFolderMakesNoFileCall) {
    FileFaults faults;
    TempDir temp;
    std::ostringstream out, err;
    RootedHost rooted(temp.path() / "root", out, err, false);
    writeFile(rooted.outputFolder(), "not a folder");
    faults.failCall(1, true, kEveryFileCall, Effect::Fail, EIO);
    EXPECT_FALSE(rooted.loadPlugin(FileFaults::libraryPath()));
    EXPECT_EQ(faults.calls(), 0);
    EXPECT_FALSE(fs::exists(rooted.root() / "plugins" / "settings" / kSettingsFile));
}

}  // namespace
