// A stream file the host's user may not write, on Linux: the file is made
// read-only, and the host runs as an unprivileged user when the tests run as
// root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "host_fixture.h"

namespace {

using namespace bwktest;

TEST(StreamFilesReadOnly, AReadOnlyFileIsSkippedAndTheOtherWritten) {
    TempDir temp;
    fs::path root = temp.path() / "root";
    fs::path folder = root / "data" / "Brawlkeeper";
    fs::create_directories(folder);
    writeFile(folder / "bluePoints.txt", "7");
    fs::permissions(folder / "bluePoints.txt",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    writeFile(temp.path() / "script.txt", "bwk_enable 1\nsim_stat Goal blue\nsim_files\n");

    // Appended piece by piece: GCC 12 at -O3 sees a false overlap in "'" + string.
    std::string hostsim = "'";
    hostsim += hostsimPath().string();
    hostsim += "' --no-config --root root script.txt";
    if (geteuid() == 0) {
        // Root writes read-only files anyway: the host runs as an unprivileged user.
        for (const fs::path& p : {temp.path(), root, root / "data", folder}) {
            fs::permissions(p, fs::perms::all);
        }
        hostsim = "setpriv --reuid=65534 --regid=65534 --clear-groups " + hostsim;
    }
    std::string command = "cd '" + temp.path().string() + "' && " + hostsim + " >out.txt 2>err.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(temp.path() / "err.txt").value_or("");
    std::string out = readFile(temp.path() / "out.txt").value_or("");
    EXPECT_NE(out.find("blueGoals.txt: \"1\""), std::string::npos) << out;
    EXPECT_NE(out.find("bluePoints.txt: \"7\""), std::string::npos) << out;
}

// Permissions bind only an unprivileged user: as root, the scenario runs in
// a child process that has become nobody.
class ReadOnlyStreamFile : public HostFixture {
  protected:
    void scenario() {
        ASSERT_TRUE(load()) << takeErrors();
        run("bwk_enable 1");
        fs::permissions(streamFile("bluePoints.txt"), fs::perms::owner_read);
        takeOutput();
        runAll({"sim_stat Goal blue", "sim_stat Goal blue", "sim_stat Goal blue"});
        EXPECT_EQ(takeOutput(), "[Brawlkeeper] cannot write bluePoints.txt: Permission denied\n");
        expectStream("blueGoals.txt", "3");
        expectStream("bluePoints.txt", "0");

        fs::permissions(streamFile("bluePoints.txt"),
                        fs::perms::owner_read | fs::perms::owner_write);
        run("sim_stat Goal blue");
        EXPECT_EQ(takeOutput(), "[Brawlkeeper] bluePoints.txt written again\n");
        expectStream("bluePoints.txt", "20");
    }
};

TEST_F(ReadOnlyStreamFile, IsReportedOnceCountingGoesOnAndItIsWrittenAgainWhenWritable) {
    if (geteuid() != 0) {
        scenario();
        return;
    }
    for (const fs::path& folder :
         {temp_.path(), root(), root() / "plugins", root() / "plugins" / "settings", data()}) {
        fs::permissions(folder, fs::perms::all);
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) {
                std::_Exit(2);
            }
            scenario();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
