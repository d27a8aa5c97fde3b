// The settings writer with each of its calls failing in turn: config.cfg is
// always the old file whole or the new one whole, and a failure is reported
// once and said so to the caller.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "file_replacement.h"
#include "host_fixture.h"
#include "saved_config.h"
#include "utf8_path.h"

namespace {

using namespace bwktest;
using hostsim::ReplaceFault;
using hostsim::ReplaceStep;

const std::string kBefore = "bwk_goal_value 8\n";

struct SaveRun {
    bool saved = false;
    bool faulted = false;  // the chosen call was reached
    std::string err;
    std::optional<std::string> after;
    bool temporaryLeft = false;
};

// A run that changes one saved variable, then saves with the nth call of the
// given step (of any step when none is given) made to fail as fault says.
SaveRun saveWithFault(int nth, std::optional<ReplaceStep> only, ReplaceFault fault) {
    TempDir temp;
    fs::path config = temp.path() / "root" / "cfg" / "config.cfg";
    fs::create_directories(config.parent_path());
    writeFile(config, kBefore);
    NullStream out;
    std::ostringstream err;
    RootedHost rooted(temp.path() / "root", out, err, false);
    hostsim::SavedConfig before = hostsim::readSavedConfig(rooted.host());
    EXPECT_TRUE(rooted.loadPlugin()) << err.str();
    rooted.run("bwk_goal_value 9");
    rooted.host().unloadPlugins();
    err.str("");

    SaveRun run;
    int calls = 0;
    hostsim::setReplaceFault([&](ReplaceStep step) {
        if (only && step != *only) return ReplaceFault{};
        if (++calls != nth) return ReplaceFault{};
        run.faulted = true;
        return fault;
    });
    run.saved = hostsim::writeSavedConfig(rooted.host(), before);
    hostsim::setReplaceFault({});
    run.err = err.str();
    run.after = readFile(config);
    fs::path temporary = config;
    temporary += ".tmp";
    run.temporaryLeft = fs::exists(temporary);
    if (!run.saved) {
        EXPECT_EQ(run.err, "hostsim: cannot save settings: " + hostsim::utf8Text(config) + ": " +
                               std::strerror(fault.error) + "\n");
    }
    return run;
}

TEST(SavedSettingsFaults, WhicheverCallFailsTheFileIsOldOrNewWholeAndAFailureIsReportedOnce) {
    const SaveRun clean = saveWithFault(0, std::nullopt, {});
    ASSERT_TRUE(clean.saved) << clean.err;
    ASSERT_TRUE(clean.after.has_value());
    const std::string after = *clean.after;
    ASSERT_NE(after, kBefore);

    struct Row {
        const char* what;
        std::optional<ReplaceStep> only;
        ReplaceFault fault;
        bool saved;  // the save succeeds all the same
    } rows[] = {
        {"any call failing", std::nullopt, {EIO}, false},
        {"a full disk at a write", ReplaceStep::Write, {ENOSPC}, false},
        {"an interrupted write", ReplaceStep::Write, {EINTR}, true},
        {"a short write", ReplaceStep::Write, {0, true}, true},
        {"a folder its file system cannot flush", ReplaceStep::FlushFolder, {EINVAL}, true},
    };
    for (const Row& row : rows) {
        int reached = 0;
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(row.what) + ", call " + std::to_string(nth));
            SaveRun run = saveWithFault(nth, row.only, row.fault);
            if (!run.faulted) break;
            ++reached;
            ASSERT_TRUE(run.after.has_value());
            EXPECT_TRUE(*run.after == kBefore || *run.after == after) << *run.after;
            EXPECT_FALSE(run.temporaryLeft);
            EXPECT_EQ(run.saved, row.saved) << run.err;
            if (row.saved) {
                EXPECT_EQ(*run.after, after);
                EXPECT_EQ(run.err, "");
            }
        }
        EXPECT_GT(reached, 0) << row.what << ": no call of that kind was made";
    }
}

}  // namespace
