// hostsim as a user runs it, where the test needs what only Linux offers: a
// terminal, dangling links, file modes and the library search path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "host_fixture.h"
#include "tied_child.h"

namespace {

using namespace bwktest;

// Starts the real hostsim program in a temporary folder and checks its exit status and both output
// streams under conditions made with POSIX calls. The simpler cases go through the fixture's
// runScript or runHostsim. Where standard input itself is the subject, a terminal or a closed
// descriptor, the child is started by hand with its output sent to files, and has to be waited for
// here.
class HostsimLinux : public HostsimScriptFixture {};

TEST_F(HostsimLinux, AScriptBehindADanglingLinkStopsTheRun) {
    writeFile(temp.path() / "first.txt", "bwk_goal_value\n");
    fs::create_symlink("gone.txt", temp.path() / "dead.txt");
    ProcessResult result = runHostsim({"first.txt", "dead.txt"}, temp.path());
    EXPECT_EQ(result.exitCode, 2);
    // first.txt could be read, yet it printed nothing: the unreadable script is found before the
    // first line runs.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "hostsim: cannot read dead.txt: No such file or directory\n");
}

TEST_F(HostsimLinux, ABarePluginNameIsAFileInTheCurrentFolder) {
    // The library's own folder is on the search path, the current folder is not.
    const char* before = std::getenv("LD_LIBRARY_PATH");
    // Copied because setenv may invalidate what getenv returned; before itself is later used just
    // to tell unset from empty.
    std::string saved = before ? before : "";
    setenv("LD_LIBRARY_PATH", pluginPath().parent_path().c_str(), 1);
    std::string name = pluginPath().filename().string();
    ProcessResult result = runScript("", {"--plugin", name});
    // The library is not yet in the current folder, so a load that succeeds here could only have
    // come through the search path.
    EXPECT_EQ(result.exitCode, 1) << "loaded through the search path";
    EXPECT_NE(result.err.find("cannot load plugin ./" + name), std::string::npos) << result.err;

    fs::copy_file(pluginPath(), temp.path() / name);
    result = runScript("bwk_goal_value\n", {"--plugin", name});
    if (before) {
        setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
    } else {
        unsetenv("LD_LIBRARY_PATH");
    }
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "bwk_goal_value = \"5\"\n");
}

// hostsim with a terminal as its standard input; the lines are typed into it.
ProcessResult runOnTerminal(const fs::path& dir, const std::string& typed) {
    ProcessResult result;
    // O_NOCTTY, here and in the child, keeps the terminal from becoming a controlling one.
    int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return result;
    std::string side = ptsname(terminal);
    fs::path out = dir / ".stdout", err = dir / ".stderr";
    pid_t pid = startTiedToThisProcess(
        {{hostsimPath().string(), "--no-config"},
         {},
         {DescriptorAction::open(0, side, O_RDONLY | O_NOCTTY),
          DescriptorAction::open(1, out.string(), O_WRONLY | O_CREAT | O_TRUNC),
          DescriptorAction::open(2, err.string(), O_WRONLY | O_CREAT | O_TRUNC)},
         dir});
    if (pid > 0) {
        // End of input is the end-of-file character at the start of a line.
        std::string input = typed + "\x04";
        // Without the whole input, end-of-file character included, the child could wait for more
        // and waitpid would not return, so a short write kills it. typed has to end with a
        // newline, or that character would just hand over the unfinished line.
        if (write(terminal, input.data(), input.size()) == static_cast<ssize_t>(input.size())) {
            int status = 0;
            waitpid(pid, &status, 0);
            // Death by a signal is reported as a shell does: SIGKILL, 9, becomes 137.
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Kept open until the child is gone: closing this side earlier would hang up its terminal.
    close(terminal);
    result.out = readFile(out).value_or("");
    result.err = readFile(err).value_or("");
    return result;
}

TEST_F(HostsimLinux, ThePromptGoesToStandardErrorOnlyOnATerminal) {
    ProcessResult result = runOnTerminal(temp.path(), "bwk_goal_value\nno_such_name\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "bwk_goal_value = \"5\"\n");
    // One prompt before each of the two lines and a third before the end of input, which adds the
    // line end.
    EXPECT_EQ(result.err, "> > hostsim: -:2: unknown command or variable: no_such_name\n> \n");

    result = runHostsim({"--no-config"}, temp.path(), "bwk_goal_value\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "bwk_goal_value = \"5\"\n");
    EXPECT_EQ(result.err, "");
}

// A launcher that starts hostsim with standard input closed: its own
// descriptors must not take the console's number (it would read its stop
// pipe for good), and the closed input is one that has ended.
TEST_F(HostsimLinux, AClosedStandardInputIsAnInputThatHasEnded) {
    fs::path out = temp.path() / ".stdout", err = temp.path() / ".stderr";
    pid_t pid = startTiedToThisProcess(
        {{hostsimPath().string(), "--no-config"},
         {},
         {DescriptorAction::close(0),
          DescriptorAction::open(1, out.string(), O_WRONLY | O_CREAT | O_TRUNC),
          DescriptorAction::open(2, err.string(), O_WRONLY | O_CREAT | O_TRUNC)},
         temp.path()});
    ASSERT_GT(pid, 0);
    int status = -1;
    // Polls up to 200 times, 10 ms apart, so a child that hangs costs about 2 s instead of
    // blocking the tests. The waitpid that returns pid also reaps the child.
    for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) != pid; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Once the child is reaped, kill with signal 0 finds no such process and fails; success means
    // that the loop ran out.
    if (kill(pid, 0) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "still running after 2 s";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(err).value_or("");
    // The - stands for a file that could not be read back, which must not pass for an empty one.
    EXPECT_EQ(readFile(out).value_or("-"), "");
    EXPECT_EQ(readFile(err).value_or("-"), "");
}

TEST_F(HostsimLinux, ASettingsPageThatCannotBeReadIsReportedAndTheOthersStillBuild) {
    fs::path settings = temp.path() / "hostsim-root" / "plugins" / "settings";
    // A folder with a page's ending is picked up by name and fails only when read. This call also
    // creates settings itself, before hostsim has run.
    fs::create_directories(settings / "afolder.set");
    fs::create_symlink("gone.set", settings / "dead.set");
    writeFile(settings / "good.set", "Good page\n9|still here\n");
    bool unreadable = geteuid() != 0;  // the superuser reads any file
    if (unreadable) {
        writeFile(settings / "locked.set", "Locked page\n");
        fs::permissions(settings / "locked.set", fs::perms::none);
    }
    ProcessResult result = runScript("sim_settings\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Good page  (good.set)\n  text: still here\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Brawlkeeper Scoreboard Plugin  (Brawlkeeper.set)"),
              std::string::npos);
    const std::string folder = "hostsim-root/plugins/settings/";
    EXPECT_NE(result.err.find("hostsim: cannot read " + folder + "afolder.set: Is a directory\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(
        result.err.find("hostsim: cannot read " + folder + "dead.set: No such file or directory\n"),
        std::string::npos)
        << result.err;
    if (unreadable) {
        EXPECT_NE(
            result.err.find("hostsim: cannot read " + folder + "locked.set: Permission denied\n"),
            std::string::npos)
            << result.err;
    }
}

}  // namespace
