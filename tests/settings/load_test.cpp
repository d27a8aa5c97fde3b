// A load that cannot make its output folder: it stops after registering the
// console entries, writes nothing, and the host reports it.
#include <gtest/gtest.h>

#include <algorithm>

#include "host_fixture.h"

namespace {

using namespace bwktest;

// Walks the whole tree but lists only entries that are not folders, so an empty folder leaves no
// trace in the result. Paths are relative to the given folder, which lets a test compare them with
// short literals. They are sorted because a directory iterator gives its entries in no fixed
// order.
std::vector<fs::path> filesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), folder));
    }
    std::sort(files.begin(), files.end());
    return files;
}

class LoadSequence : public HostFixture {};

TEST_F(LoadSequence, AFreshLoadStartsEveryStreamFileUnhooked) {
    writeFile(data() / "unrelated.txt", "kept");
    // The streamed takeErrors() runs only when the assertion fails, so after a good load the
    // errors are still there for the check at the end of the test.
    ASSERT_TRUE(load()) << takeErrors();
    EXPECT_EQ(statFiles(), std::vector<std::string>(8, "0"));
    expectStream("time.txt", "5:00");
    expectFileBytes(data() / "unrelated.txt", "kept");
    EXPECT_EQ(takeErrors(), "");
}

TEST_F(LoadSequence, AnExistingOutputFolderIsReusedAndItsFilesOverwritten) {
    fs::create_directories(outputFolder());
    writeFile(streamFile("bluePoints.txt"), "99");
    writeFile(streamFile("time.txt"), "0:01");
    ASSERT_TRUE(load()) << takeErrors();
    expectStream("bluePoints.txt", "0");
    expectStream("time.txt", "5:00");
}

TEST_F(LoadSequence, AFileWhereTheOutputFolderGoesFailsTheLoadAfterRegistering) {
    // A plain file now holds the name the output folder needs, so the folder cannot be created
    // there.
    writeFile(outputFolder(), "not a folder");
    EXPECT_FALSE(load());
    EXPECT_TRUE(takeErrors().starts_with("hostsim: plugin Brawlkeeper failed to load: "));
    EXPECT_TRUE(host().loadFailed());

    expectFileBytes(outputFolder(), "not a folder");
    // The blocking file is itself the one entry expected. Anything else in the list would be
    // something the failed load had written.
    EXPECT_EQ(filesUnder(root()), (std::vector<fs::path>{"data/Brawlkeeper"}))
        << "no stream file and no settings file";
    EXPECT_TRUE(host().console().variables().empty()) << "unloaded with everything it registered";
    EXPECT_TRUE(host().settingsPages().pages().empty()) << "no refresh was asked for";
}

TEST_F(LoadSequence, AMissingDataFolderFailsTheLoadTheSameWay) {
    // Here the parent of the output folder is gone, so creating that folder fails for want of a
    // parent, not because its name is taken.
    fs::remove_all(data());
    EXPECT_FALSE(load());
    EXPECT_TRUE(takeErrors().starts_with("hostsim: plugin Brawlkeeper failed to load: "));
    EXPECT_FALSE(fs::exists(data())) << "only the last level would be created";
    EXPECT_EQ(filesUnder(root()), std::vector<fs::path>{});
    EXPECT_TRUE(host().console().variables().empty());
}

class LoadFailureInHostsim : public ::testing::Test {
  protected:
    TempDir temp;
};

TEST_F(LoadFailureInHostsim, ReportsTheFailureAndExitsWithOne) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool fileInTheWay;
    } cases[] = {
        {"a file in the place of the output folder", {"--root", "r1"}, true},
        {"a data folder that does not exist", {"--root", "r2", "--data", "nowhere/data"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases put the root's name second in args, directly after --root. A new case has to
        // keep that order, or this picks up the wrong folder.
        const fs::path root = temp.path() / c.args[1];
        if (c.fileInTheWay) {
            fs::create_directories(root / "data");
            writeFile(root / "data" / "Brawlkeeper", "x");
        }
        std::vector<std::string> args = c.args;
        args.push_back("--no-config");
        // The console still runs, without anything of the plugin.
        ProcessResult result = runHostsim(args, temp.path(), "sim_files\n");
        // The script's own command succeeds, so the 1 comes from the failed load alone.
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_TRUE(result.err.starts_with("hostsim: plugin Brawlkeeper failed to load: "))
            << result.err;
        EXPECT_TRUE(result.out.starts_with("blueDemolitions.txt: missing\n")) << result.out;
        EXPECT_FALSE(fs::exists(root / "plugins" / "settings" / "Brawlkeeper.set"));
    }
    // The relative data path is looked up from temp.path(), the folder the process runs in. This
    // would show a parent folder made on the way to nowhere/data.
    EXPECT_FALSE(fs::exists(temp.path() / "nowhere"));
}

}  // namespace
