// The variables hostsim keeps between runs in ROOT/cfg/config.cfg.
#include <gtest/gtest.h>

#include "host_fixture.h"
#include "root_lock.h"
#include "test_platform.h"

namespace {

using namespace bwktest;

// Every saved variable at its default, but the three a first run sets; the
// live feed's port comes last, as it is registered.
const char* const kSaved =
    "bwk_enable \"1\"\n"
    "bwk_enable_overlay \"1\"\n"
    "bwk_enable_bg \"0\"\n"
    "bwk_demolition_value \"1\"\n"
    "bwk_extermination_value \"3\"\n"
    "bwk_goal_value \"8\"\n"
    "bwk_font_size \"2.0\"\n"
    "bwk_blue_x_location \"0.86\"\n"
    "bwk_blue_y_location \"0.0\"\n"
    "bwk_orange_x_location \"0.86\"\n"
    "bwk_orange_y_location \"0.12\"\n"
    "bwk_blue_color \"#00b5ff\"\n"
    "bwk_blue_color_bg \"#0000008C\"\n"
    "bwk_orange_color \"#ff6200\"\n"
    "bwk_orange_color_bg \"#0000008C\"\n"
    "bwk_set_render_blue_team \"Blue Team\"\n"
    "bwk_set_render_demolitions \"Demolitions: \"\n"
    "bwk_set_render_exterminations \"Exterminations: \"\n"
    "bwk_set_render_points \"Say \\\"pts\\\": \"\n"
    "bwk_set_render_orange_team \"Orange Team\"\n"
    "bwk_feed_port \"0\"\n";

// The lines of kSaved for the variables not named here, as a rewrite appends them.
std::string savedLinesBut(std::initializer_list<std::string_view> named) {
    // Names are compared whole, up to the first blank, so naming bwk_enable drops that line and
    // keeps bwk_enable_overlay. The line end is added back because the later comparisons are made
    // byte for byte.
    std::string lines;
    for (const std::string& line : splitLines(kSaved)) {
        std::string_view name = std::string_view(line).substr(0, line.find(' '));
        if (std::find(named.begin(), named.end(), name) == named.end()) lines += line + "\n";
    }
    return lines;
}

// The lines a rewrite appends to a file that holds none of the named
// variables, at the defaults, each with the given line end.
std::string defaultLinesBut(std::initializer_list<std::string_view> named,
                            std::string_view lineEnd = "\n") {
    // Turns the enable switch and the points label back to their defaults. The goal value is not
    // turned back and would come out as the 8 in kSaved, so a caller has to put bwk_goal_value
    // among the named ones.
    std::string lines;
    for (std::string line : splitLines(savedLinesBut(named))) {
        // Compares the whole line, since a test on its beginning would also catch
        // bwk_enable_overlay and bwk_enable_bg.
        if (line == "bwk_enable \"1\"") line = "bwk_enable \"0\"";
        if (line.starts_with("bwk_set_render_points ")) line = "bwk_set_render_points \"Points: \"";
        lines += line + std::string(lineEnd);
    }
    return lines;
}

// Each call of hostsim() is a process of its own, but all calls in one test share temp. What one
// run saves is therefore what the next one replays, and nothing carries over to another test.
class SavedSettings : public ::testing::Test {
  protected:
    ProcessResult hostsim(std::string_view script, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--root", "root", "--trace"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runHostsim(args, temp.path(), script);
    }
    fs::path config() const { return temp.path() / "root" / "cfg" / "config.cfg"; }
    // Makes the cfg folder first, because a test may call this before any run has created it.
    void writeConfig(std::string_view bytes) {
        fs::create_directories(config().parent_path());
        writeFile(config(), bytes);
    }
    TempDir temp;
};

TEST_F(SavedSettings, FlaggedVariablesAreWrittenOnExitAndReplayedAfterTheNextLoad) {
    ProcessResult first = hostsim(
        "bwk_goal_value 8\nbwk_enable 1\nbwk_set_render_points \"Say \\\"pts\\\": \"\n"
        "bwk_blue_set_goals 3\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The set-stat variables carry no save flag.
    expectFileBytes(config(), kSaved);

    // Sets no variable itself. The goal is counted only if the replay switched the plugin on, and
    // one goal gives 8 points only if the saved goal value came back.
    ProcessResult second = hostsim("sim_stat Goal blue\nsim_files\nsim_frame\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err, "");
    EXPECT_NE(second.out.find("blueGoals.txt: \"1\"\nbluePoints.txt: \"8\"\n"), std::string::npos)
        << "switched on and scoring with the saved value:\n"
        << second.out;
    EXPECT_NE(second.out.find("canvas DrawString \"Say \\\"pts\\\": 8\" 2 2 false false"),
              std::string::npos)
        << second.out;
    expectFileBytes(config(), kSaved);
}

TEST_F(SavedSettings, NoConfigNeitherReplaysNorWrites) {
    ProcessResult fresh = hostsim("bwk_goal_value 8\n", {"--no-config"});
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    // Even the cfg folder must be absent, which is stricter than finding no file in it.
    EXPECT_FALSE(fs::exists(config().parent_path()));

    // Saves a config worth replaying: with 8 and the plugin switched on, a replay in the next run
    // would show up as one goal and 8 points.
    ASSERT_EQ(hostsim("bwk_goal_value 8\nbwk_enable 1\n").exitCode, 0);
    // The goal comes while the plugin is at its default, switched off, so both counts stay 0. The
    // last line sets 2, which must not replace the saved 8.
    ProcessResult quiet =
        hostsim("sim_stat Goal blue\nsim_files\nbwk_goal_value 2\n", {"--no-config"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_NE(quiet.out.find("blueGoals.txt: \"0\"\nbluePoints.txt: \"0\"\n"), std::string::npos)
        << quiet.out;
    auto saved = readFile(config());
    ASSERT_TRUE(saved.has_value());
    EXPECT_NE(saved->find("bwk_goal_value \"8\"\n"), std::string::npos);
}

TEST_F(SavedSettings, ARunThatChangesNothingLeavesTheFileByteForByte) {
    // Comments, odd blanks, line ends of both kinds, a clamped value, a line
    // set twice, another plugin's variable and no final line end.
    const std::string before =
        "# brawl night\r\n"
        "bwk_goal_value    7\n"
        "other_plugin_volume \"0.5\"\n"
        "\n"
        "bwk_blue_x_location 5\r\n"
        "bwk_goal_value 8\n"
        "bwk_set_render_blue_team Red   Devils";
    writeConfig(before);
    // Equal bytes cannot tell an untouched file from one replaced by an identical copy. The
    // identity can, as a new file renamed into place has another one.
    auto inode = fileIdentity(config());
    // Set, or set away and back, to what they already hold.
    ProcessResult run = hostsim(
        "bwk_goal_value 8\nbwk_enable 1\nbwk_enable 0\nbwk_set_render_blue_team Red Devils\n"
        "sim_stat Goal blue\nbwk_blue_x_location 1\nbwk_goal_value\nbwk_blue_x_location\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "bwk_goal_value = \"8\"\nbwk_blue_x_location = \"1\"\n");
    expectFileBytes(config(), before);
    EXPECT_EQ(fileIdentity(config()), inode) << "not even rewritten with the same bytes";
}

TEST_F(SavedSettings, OnlyChangedLinesAreRewrittenAndOtherLinesKept) {
    writeConfig(
        "# brawl night\r\n"
        "bwk_goal_value 7\n"
        "other_plugin_volume \"0.5\"\n"
        "bwk_goal_value 8\n"
        "bwk_font_size   3\r\n"
        "bwk_enable 1");
    // The three named variables have lines of their own in the file, so they are left out of what
    // gets appended.
    std::string added = savedLinesBut({"bwk_enable", "bwk_goal_value", "bwk_font_size"});
    const std::string sayPoints = "\"Say \\\"pts\\\": \"";
    // kSaved holds the label set by a first run elsewhere. This run leaves the label at its
    // default, so the expected text has to be changed to match.
    added.replace(added.find(sayPoints), sayPoints.size(), "\"Points: \"");
    // Changes two variables. Their lines are rewritten with quotes, and the font size line keeps
    // its CR LF. The enable line keeps its unquoted form and gains only a line end, because other
    // lines now follow it.
    ProcessResult run = hostsim("bwk_goal_value 9\nbwk_font_size 4\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "hostsim: root/cfg/config.cfg:3: not a saved setting: other_plugin_volume\n");
    // The last line of a name is the one replaying leaves in effect; the
    // saved variables the file lacked come after the user's lines.
    expectFileBytes(config(),
                    "# brawl night\r\n"
                    "bwk_goal_value 7\n"
                    "other_plugin_volume \"0.5\"\n"
                    "bwk_goal_value \"9\"\n"
                    "bwk_font_size \"4\"\r\n"
                    "bwk_enable 1\n" +
                        added);
}

TEST_F(SavedSettings, ARunWhosePluginNeverLoadedLeavesTheFileUntouched) {
    const std::string before = "bwk_goal_value 8\nbwk_enable 1\n";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool blockData;
    } cases[] = {
        {"a missing library", {"--plugin", "./missing.so"}, false},
        {"a file where the data folder goes", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeConfig(before);
        fs::create_directories(temp.path() / "root" / "data");
        // Clears what the case before left at this path, whether a file or a folder, so that only
        // blockData decides if the load is blocked.
        fs::remove_all(temp.path() / "root" / "data" / "Brawlkeeper");
        if (c.blockData) writeFile(temp.path() / "root" / "data" / "Brawlkeeper", "not a folder");
        auto inode = fileIdentity(config());
        // A simulator command still runs without the plugin, so the script succeeds and the exit
        // code 1 stands for the failed load.
        ProcessResult run = hostsim("sim_match local\n", c.args);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        expectFileBytes(config(), before);
        EXPECT_EQ(fileIdentity(config()), inode);
        // Nor does a run that stops at a line naming a variable it never had.
        run = hostsim("bwk_goal_value 2\n", c.args);
        // The load failed here as well, but the line that stops the script decides the code: 2,
        // not 1.
        EXPECT_EQ(run.exitCode, 2) << run.err;
        expectFileBytes(config(), before);
    }
    // With the blocking file gone the plugin can load again, and the 8 it prints shows that the
    // kept file still replays.
    fs::remove(temp.path() / "root" / "data" / "Brawlkeeper");
    ProcessResult loads = hostsim("bwk_goal_value\n");
    EXPECT_EQ(loads.out, "bwk_goal_value = \"8\"\n") << loads.err;
}

TEST_F(SavedSettings, ReplayRunsOnlyTheSavedSettingsOfThePlugin) {
    writeConfig(
        "bwk_reset\n"
        "sim_stat Goal blue\n"
        "bwk_blue_set_goals 3\n"
        "unknown_name 1\n"
        "bwk_goal_value\n"
        "bwk_goal_value 8\n"
        "bwk_set_render_points \"open\n"
        "bwk_enable 1\n");
    ProcessResult run = hostsim("sim_files\nbwk_goal_value\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "hostsim: root/cfg/config.cfg:1: not a saved setting: bwk_reset\n"
              "hostsim: root/cfg/config.cfg:2: not a saved setting: sim_stat\n"
              "hostsim: root/cfg/config.cfg:3: not a saved setting: bwk_blue_set_goals\n"
              "hostsim: root/cfg/config.cfg:4: not a saved setting: unknown_name\n"
              "hostsim: root/cfg/config.cfg:5: not a saved setting: bwk_goal_value\n"
              "hostsim: root/cfg/config.cfg:7: unterminated quote\n");
    // The count would be 3 if the set-goals line had run.
    EXPECT_NE(run.out.find("blueGoals.txt: \"0\"\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("bwk_goal_value = \"8\"\n"), std::string::npos) << run.out;
}

TEST_F(SavedSettings, WrittenBesideAndRenamedSoAFailedWriteLeavesTheOldFileWhole) {
    const std::string before = "bwk_goal_value 8\n";
    writeConfig(before);
    // A second name for the old file: a rewrite in place would change it too.
    fs::create_hard_link(config(), temp.path() / "old.cfg");
    ProcessResult run = hostsim("bwk_goal_value 9\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Both names led to the same file before the run. The old bytes under this name show that
    // config.cfg was replaced by a new file and not written through.
    expectFileBytes(temp.path() / "old.cfg", before);
    auto after = readFile(config());
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(after->starts_with("bwk_goal_value \"9\"\n")) << *after;
    // Counts every entry in the cfg folder, so config.cfg has to be alone there.
    EXPECT_EQ(std::distance(fs::directory_iterator(config().parent_path()), {}), 1)
        << "no temporary file left";

    // The temporary file cannot be made: the old file stays, and so does the folder in its way.
    fs::create_directory(temp.path() / "root" / "cfg" / "config.cfg.tmp");
    run = hostsim("bwk_goal_value 10\n");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err,
              "hostsim: cannot save settings: root/cfg/config.cfg: " + folderAsFileReason() + "\n");
    // This is the content saved by the first run, with goal value 9, and not the text in before.
    EXPECT_EQ(readFile(config()), after);

    // Something unreadable in the file's place is neither replayed nor replaced.
    fs::remove(temp.path() / "root" / "cfg" / "config.cfg.tmp");
    fs::remove(config());
    // From here config.cfg is a folder, which can be neither read nor replaced by a file.
    fs::create_directory(config());
    run = hostsim("bwk_goal_value 11\n");
    // Unlike the failed save above, this ends with 0: the message tells of the unread file, and
    // the 11 is not kept.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("hostsim: cannot read root/cfg/config.cfg: it is a folder"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::is_directory(config()));
}

TEST_F(SavedSettings, TheFileKeepsItsMarkAndLineEndsAndAFileItsOwnerMayNotWriteIsLeftAlone) {
    const std::string mark = "\xEF\xBB\xBF";
    // The first two cases succeed and spell out the new file in full; the last expects a refusal.
    // In the CR LF case the final line had no end, so it gets one of the file's own kind before
    // the appended lines, which use that kind as well. Only the changed goal line gains quotes.
    struct Case {
        const char* what;
        std::string before;
        bool readOnly;
        int exitCode;
        std::string after;  // empty: the file as it was
        std::string err;
    } cases[] = {
        {"a byte-order mark", mark + "bwk_goal_value 8\n", false, 0,
         mark + "bwk_goal_value \"9\"\n" + defaultLinesBut({"bwk_goal_value"}), ""},
        {"CR LF line ends", "bwk_goal_value 8\r\nbwk_font_size 3\r\nbwk_enable 0", false, 0,
         "bwk_goal_value \"9\"\r\nbwk_font_size 3\r\nbwk_enable 0\r\n" +
             defaultLinesBut({"bwk_goal_value", "bwk_font_size", "bwk_enable"}, "\r\n"),
         ""},
        {"no write permission for its owner", "bwk_goal_value 8\n", true, 1, "",
         "hostsim: cannot save settings: root/cfg/config.cfg: Permission denied\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeConfig(c.before);
        // On Linux, renaming over a file needs write permission on its folder, not on the file.
        // The refusal expected here therefore cannot be left to the rename itself.
        if (c.readOnly) fs::permissions(config(), fs::perms::owner_read | fs::perms::group_read);
        auto inode = fileIdentity(config());
        // The first line is replayed, mark or not.
        ProcessResult run = hostsim("bwk_goal_value\nbwk_goal_value 9\n");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, "bwk_goal_value = \"8\"\n");
        EXPECT_EQ(run.err, c.err);
        // An empty after stands for the file as it was, so no case can use it to expect an empty
        // file.
        expectFileBytes(config(), c.after.empty() ? c.before : c.after);
        if (c.after.empty()) {
            EXPECT_EQ(fileIdentity(config()), inode);
        }
        // Gives the write permission back after every case, since writeConfig could not open a
        // read-only file for a case that came next.
        fs::permissions(config(), fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST_F(SavedSettings, AClosedStandardOutputEndsTheRunAfterItsLineWithTheSettingsSaved) {
    writeConfig("bwk_demolition_value 2\n");
    // The second line is the first to print: the third never runs.
    ProcessResult run = runHostsim({"--root", "root"}, temp.path(),
                                   "bwk_goal_value 9\nbwk_goal_value\nbwk_demolition_value 7\n",
                                   StandardOutput::ClosedPipe);
    // 141 is 128 plus 13, the number of SIGPIPE, which is how a shell reports a program ended by a
    // closed pipe.
    EXPECT_EQ(run.exitCode, 141) << run.err;
    EXPECT_EQ(run.err, "");
    auto saved = readFile(config());
    ASSERT_TRUE(saved.has_value());
    // The unquoted 2 is the line as first written, so the third script line did not run. The goal
    // value had no line in the file and is looked for further down, among the appended ones.
    EXPECT_TRUE(saved->starts_with("bwk_demolition_value 2\n")) << *saved;
    EXPECT_NE(saved->find("\nbwk_goal_value \"9\"\n"), std::string::npos) << *saved;
}

TEST_F(SavedSettings, ARootInUseIsRefusedBeforeAnythingIsLoadedOrWritten) {
    const std::string before = "bwk_goal_value 8\n";
    writeConfig(before);
    {
        // Held here as another hostsim would hold it.
        hostsim::RootLock other(temp.path() / "root");
        ASSERT_EQ(other.outcome(), hostsim::RootLock::Outcome::Held) << other.reason();
        // The refusal must not depend on the config: a run with --no-config would leave config.cfg
        // alone, but it is turned away just the same.
        for (std::vector<std::string> extra : {std::vector<std::string>{}, {"--no-config"}}) {
            ProcessResult run = hostsim("bwk_goal_value 9\n", extra);
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.err, "hostsim: root is in use by another hostsim\n");
            EXPECT_EQ(run.out, "");
        }
        expectFileBytes(config(), before);
        // writeConfig made only root/cfg, so a data or plugins folder could only come from a
        // refused run that went too far.
        EXPECT_FALSE(fs::exists(temp.path() / "root" / "data")) << "nothing loaded";
        EXPECT_FALSE(fs::exists(temp.path() / "root" / "plugins")) << "nothing laid out";
    }
    // The same root works once the lock is gone, and the 8 shows that neither refused run saved
    // its 9.
    ProcessResult run = hostsim("bwk_goal_value\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "bwk_goal_value = \"8\"\n");
}

}  // namespace
