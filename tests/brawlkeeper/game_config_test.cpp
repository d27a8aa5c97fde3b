// brawlkeeper and the game's config, through the real program: switching the
// Stats API on in each kind of file and folder a user may have (the file
// after, byte for byte, its copy as it was, the exit status and the lines),
// and a run that reads the game's port from the one file it finds, or says
// that the Stats API is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

#include "brawlkeeper_fixture.h"
#include "feed_client.h"
#include "utf8_path.h"

namespace {

using namespace bwktest;

const std::string kSection = "[TAGame.MatchStatsExporter_TA]";
const std::string kRestart =
    "brawlkeeper: restart the game: it reads this file only when it starts";
#ifdef _WIN32
// Only the "no file" case expects this line end. The files that exist already are expected to keep
// their own, "\r\n" in one case and "\n" in another, on both platforms.
const std::string kNewLine = "\r\n";
#else
const std::string kNewLine = "\n";
#endif

// The helpers here place a config folder under temp.path(), the same folder that run() hands to
// the process, so the program's search finds what a test has made and not a real game's folder.
class GameConfig : public BrawlkeeperFixture {
  protected:
    // A game's config folder where the program looks for one: in the
    // Documents folder on Windows, in a Proton prefix of Steam's on Linux.
    fs::path makeConfigFolder(const std::string& game = "The Game") {
#ifdef _WIN32
        fs::path documents = temp.path() / "Documents";
#else
        fs::path documents = home() / ".local" / "share" / "Steam" / "steamapps" / "compatdata" /
                             "252950" / "pfx" / "drive_c" / "users" / "steamuser" / "Documents";
#endif
        fs::path folder = documents / "My Games" / game / "TAGame" / "Config";
        // An existing folder is no error here, so a test may call this again for the same game
        // name and get the same path back.
        fs::create_directories(folder);
        return folder;
    }
    fs::path home() const {
        return temp.path() / "home";
    }

    // Closing the input before finish() gives the program the end of its input at once, so a run
    // that reads it ends instead of waiting for a line.
    ProcessResult run(std::vector<std::string> args) {
        BrawlkeeperProcess process(args, temp.path());
        process.closeInput();
        return process.finish();
    }
    // Without a folder the program has to search for one by itself. With a folder, --game-config
    // names it and the search plays no part.
    ProcessResult switchOn(const std::optional<fs::path>& folder = std::nullopt) {
        std::vector<std::string> args = {"--switch-on-stats-api"};
        if (folder) args.insert(args.end(), {"--game-config", folder->string()});
        return run(args);
    }
};

// The path follows the text directly, so the caller's text must end with its own space. A second
// part such as " (PacketSendRate=30, Port=49123)" is added by the caller.
std::string said(const std::string& what, const fs::path& file) {
    return "brawlkeeper: " + what + hostsim::utf8Text(file);
}

// The files a user may have, and what switching on makes of them.
TEST_F(GameConfig, SwitchingOnEditsTheFileInPlaceAndKeepsItsFirstCopy) {
    // The second case has a byte order mark, a comment, "\r\n" and a key in lower case with spaces
    // around "=": only its 0 may become 30, and its port 49200 stays. The third ends without a
    // line end, so the edit must finish that line, leave a blank one and then add the section.
    struct Case {
        const char* name;
        std::optional<std::string> before;  // none: no file
        std::string after;
        std::string values;  // as the lines show them
    } cases[] = {
        {"no file", std::nullopt,
         kSection + kNewLine + "PacketSendRate=30" + kNewLine + "Port=49123" + kNewLine,
         "PacketSendRate=30, Port=49123"},
        {"the rate at 0 in a file of the user's",
         "\xEF\xBB\xBF; mine\r\n[Other.Section]\r\nKey=Value\r\n\r\n" + kSection +
             "\r\npacketsendrate = 0\r\nPort=49200\r\n",
         "\xEF\xBB\xBF; mine\r\n[Other.Section]\r\nKey=Value\r\n\r\n" + kSection +
             "\r\npacketsendrate = 30\r\nPort=49200\r\n",
         "PacketSendRate=30, Port=49200"},
        {"a missing section", "[Other.Section]\nKey=Value",
         "[Other.Section]\nKey=Value\n\n" + kSection + "\nPacketSendRate=30\nPort=49123\n",
         "PacketSendRate=30, Port=49123"},
    };
    // The cases share one temporary folder, so each pass makes the config folder anew and has to
    // remove it at its end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path folder = makeConfigFolder();
        fs::path file = folder / "TAStatsAPI.ini";
        fs::path backup = folder / "TAStatsAPI.ini.before-brawlkeeper";
        if (c.before) writeFile(file, *c.before);

        ProcessResult result = switchOn();
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        std::vector<std::string> lines;
        // The line about the copy comes first, and only when there was a file to copy.
        if (c.before) lines.push_back(said("the file as it was is kept in ", backup));
        lines.push_back(said("the game's Stats API is switched on in ", file) + " (" + c.values +
                        ")");
        lines.push_back(kRestart);
        EXPECT_EQ(splitLines(result.out), lines);
        EXPECT_EQ(readFile(file), c.after);
        // This checks two things: the copy equals the old file byte for byte, and where c.before
        // is empty for lack of a file, no copy may exist either.
        EXPECT_EQ(readFile(backup), c.before);
        // A temporary file left beside the real one would mean that the write did not finish its
        // last step.
        EXPECT_FALSE(fs::exists(folder / "TAStatsAPI.ini.tmp"));

        // Once on, nothing changes, and the first copy stays the first.
        writeFile(backup, "the user's first copy");
        // The copy now holds a text the program never wrote, so copying again would show at once.
        // The folder is named this time, which also checks that --game-config leads to the same
        // file and the same words.
        ProcessResult again = switchOn(folder);
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(splitLines(again.out),
                  std::vector<std::string>{said("the game's Stats API is on already in ", file) +
                                           " (" + c.values + "); nothing changed"});
        EXPECT_EQ(readFile(file), c.after);
        EXPECT_EQ(readFile(backup), "the user's first copy");
        // Both places are cleared because makeConfigFolder uses one on Windows and the other on
        // Linux. Removing a path that does not exist is no error.
        fs::remove_all(temp.path() / "Documents");
        fs::remove_all(home());
    }
}

// What cannot be switched on is left as it was, with the reason.
TEST_F(GameConfig, AFileThatCannotBeEditedIsLeftAsItWas) {
    fs::path folder = makeConfigFolder();
    fs::path file = folder / "TAStatsAPI.ini";
    // The length is given because the text holds a zero byte: without the 4 the string would stop
    // after the two bytes of the byte order mark.
    const std::string bigEndian("\xFE\xFF\0[", 4);
    // Each case's file is made by a function rather than up front, because the three use the same
    // path and must follow one another in the loop.
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string problem;
    } cases[] = {
        {"a folder in the file's place", [&] { fs::create_directory(file); },
         said("cannot read ", file) + ": " + std::strerror(EISDIR) + "; it is left as it was"},
        {"a file its owner may not write",
         [&] {
             writeFile(file, kSection + "\nPacketSendRate=0\n");
             // Only the file loses its write permission, not the folder. On POSIX a rename over
             // the file would still succeed then, so the refusal has to come from the file's own
             // permission.
             fs::permissions(
                 file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                 fs::perm_options::remove);
         },
         said("cannot write ", file) + ": " + std::strerror(EACCES) + "; it is left as it was"},
        {"UTF-16 big-endian", [&] { writeFile(file, bigEndian); },
         said("cannot edit ", file) +
             ": it is in UTF-16 big-endian, which brawlkeeper does not edit; it is left as it "
             "was"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // Read through the same helper before and after, so the comparison also holds for the case
        // where the path is a folder and there is no text to read.
        std::optional<std::string> before = readFile(file);
        ProcessResult result = switchOn(folder);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        // The whole error stream is compared, so the reason must be the one line said, with
        // nothing before or after it.
        EXPECT_EQ(result.err, c.problem + "\n");
        EXPECT_EQ(readFile(file), before);
        EXPECT_FALSE(fs::exists(folder / "TAStatsAPI.ini.before-brawlkeeper"));
        std::error_code ignored;
        // The write permission is given back first, since Windows does not delete a read-only
        // file. The error code keeps a failure here from throwing.
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove_all(file);
    }
    // A folder named by the user is not made when it is missing: the run fails and says so.
    ProcessResult missing = switchOn(temp.path() / "nowhere");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "brawlkeeper: --game-config " +
                               hostsim::utf8Text(temp.path() / "nowhere") + ": no such folder\n");
}

// The steps depend on their order: the first run needs a home without any config folder, and the
// two folders are made only after it.
TEST_F(GameConfig, NoFolderOrSeveralAreSaidAndNothingIsChanged) {
    ProcessResult none = switchOn();
    EXPECT_EQ(none.exitCode, 1);
    std::vector<std::string> lines = splitLines(none.err);
    // At least three lines are needed: the heading, one or more places and the closing advice.
    // Only the first place is compared, so the list between may grow without changing this test.
    ASSERT_GE(lines.size(), 3u) << none.err;
    EXPECT_EQ(lines.front(),
              "brawlkeeper: found no game config folder (My Games/*/TAGame/Config); looked in");
#ifdef _WIN32
    EXPECT_EQ(lines[1], "  " + hostsim::utf8Text(temp.path() / "Documents" / "My Games"));
#else
    EXPECT_EQ(lines[1], "  " + hostsim::utf8Text(home() / ".steam" / "steam" / "steamapps" /
                                                 "compatdata" / "*" / "pfx" / "drive_c" / "users" /
                                                 "*" / "Documents" / "My Games"));
#endif
    EXPECT_EQ(lines.back(),
              "brawlkeeper: start the game once so that it makes the folder, or name the folder "
              "with --game-config DIR");

    // The program names folders with links resolved, and the temporary folder may itself be
    // reached through a link, so the expected paths are resolved too.
    fs::path first = fs::canonical(makeConfigFolder("A Game"));
    fs::path second = fs::canonical(makeConfigFolder("B Game"));
    ProcessResult two = switchOn();
    EXPECT_EQ(two.exitCode, 1);
    EXPECT_EQ(splitLines(two.err),
              (std::vector<std::string>{
                  "brawlkeeper: found more than one game config folder, and changed none:",
                  "  " + hostsim::utf8Text(first), "  " + hostsim::utf8Text(second),
                  "brawlkeeper: name the one to change with --game-config DIR"}));
    // The refusal must come before any write: neither folder may have got a file from the run that
    // found two.
    EXPECT_FALSE(fs::exists(first / "TAStatsAPI.ini"));
    EXPECT_FALSE(fs::exists(second / "TAStatsAPI.ini"));
    // Named, one of them is switched on.
    EXPECT_EQ(switchOn(second).exitCode, 0);
    EXPECT_TRUE(fs::exists(second / "TAStatsAPI.ini"));
    EXPECT_FALSE(fs::exists(first / "TAStatsAPI.ini"));
}

#ifndef _WIN32
TEST_F(GameConfig, LinksStayAndTheirTargetIsWritten) {
    // Steam's two default folders, one a link to the other: one folder,
    // named without the link.
    fs::path folder = fs::canonical(makeConfigFolder());
    // The parent has to exist before the link can be made in it.
    fs::create_directories(home() / ".steam");
    // The target comes first, the link second. The config folder can now be reached by two paths;
    // counted as two, it would make the run below fail with "found more than one game config
    // folder".
    fs::create_directory_symlink(home() / ".local" / "share" / "Steam",
                                 home() / ".steam" / "steam");
    fs::path elsewhere = temp.path() / "elsewhere.ini";
    writeFile(elsewhere, "[A]\nK=V\n");
    fs::create_symlink(elsewhere, folder / "TAStatsAPI.ini");

    ProcessResult result = switchOn();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(splitLines(result.out).at(1),
              said("the game's Stats API is switched on in ", folder / "TAStatsAPI.ini") +
                  " (PacketSendRate=30, Port=49123)");
    // A rename onto the link's own path would replace the link by a plain file and leave its
    // target unchanged; this and the next check rule that out.
    EXPECT_TRUE(fs::is_symlink(folder / "TAStatsAPI.ini"));
    EXPECT_EQ(readFile(elsewhere), "[A]\nK=V\n\n" + kSection + "\nPacketSendRate=30\nPort=49123\n");
    // The copy lies beside the link, not beside the target, and holds the target's old text.
    EXPECT_EQ(readFile(folder / "TAStatsAPI.ini.before-brawlkeeper"), "[A]\nK=V\n");
}
#endif

// A run with no --stats-api reads the port of the one file it finds.
TEST_F(GameConfig, ARunReadsTheGamesPortFromTheFileItFinds) {
    saveSettings();
    FakeGame& game = startGame(GameTransport::Tcp);
    const std::string port = game.address().substr(game.address().rfind(':') + 1);
    fs::path file = makeConfigFolder() / "TAStatsAPI.ini";
    writeFile(file, "; mine\n" + kSection + "\nPacketSendRate=30\nPort=" + port + "\n");
    BrawlkeeperProcess process({"--root", root().string(), "--plugin", pluginPath().string()},
                               temp.path());
    // No address is given on the command line, so a connection to the fake game can only come from
    // the port in the file.
    ASSERT_TRUE(game.waitForConnections(1)) << process.output();
    ASSERT_TRUE(process.waitForOutput("stats api: connected to " + game.address() + "\n"));
    process.closeInput();
    ProcessResult result = process.finish();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> lines = splitLines(result.out);
    ASSERT_GE(lines.size(), 2u) << result.out;
    // The line also names the file the address came from, with links resolved.
    EXPECT_EQ(lines[1], "brawlkeeper: reading the game's Stats API at " + game.address() +
                            " (from " + hostsim::utf8Text(fs::canonical(file)) + ")");
    EXPECT_EQ(result.out.find("Stats API is off"), std::string::npos) << result.out;
}

// Off in the file it finds (or with no file in the one config folder): said
// once, after the first word that the game is not there, and not again when
// the game comes and goes.
TEST_F(GameConfig, ARunSaysOnceThatTheStatsApiIsOffWhileItWaits) {
    for (bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "the rate at 0" : "no file");
        saveSettings();
        FakeGame& game = startGame(GameTransport::Tcp);
        // The game has to be away before the program starts, so that the first attempt fails and
        // the note about the Stats API is due.
        game.goAway();
        const std::string port = game.address().substr(game.address().rfind(':') + 1);
        fs::path file = fs::canonical(makeConfigFolder()) / "TAStatsAPI.ini";
        if (fromFile) writeFile(file, kSection + "\nPacketSendRate=0\nPort=" + port + "\n");
        std::vector<std::string> args = {"--root", root().string(), "--plugin",
                                         pluginPath().string()};
        // With no file there is no port to read, and the fake game is not at the default one, so
        // its address is given here. The note must still come, because the config folder has no
        // file.
        if (!fromFile) args.insert(args.end(), {"--stats-api", game.address()});
        BrawlkeeperProcess process(args, temp.path());
        const std::string off = "stats api: the game's Stats API is off in " +
                                hostsim::utf8Text(file) +
                                "; run brawlkeeper --switch-on-stats-api, then restart the game";
        // Kept without its end, as it serves below only to find the line by its beginning.
        const std::string waiting = "stats api: waiting for the game at " + game.address();
        // The game may come back only after the note has been seen; earlier, the first attempt
        // might succeed and nothing would be said.
        ASSERT_TRUE(process.waitForOutput(off + "\n")) << process.output();
        game.comeBack();
        ASSERT_TRUE(game.waitForConnections(1)) << process.output();
        ASSERT_TRUE(process.waitForOutput("stats api: connected to ")) << process.output();
        game.goAway();
        ASSERT_TRUE(process.waitForOutput("stats api: connection to " + game.address() + " lost"))
            << process.output();
        std::string output = process.output();
        // find and rfind agree while the waiting line stands in the output once, so the loop ends
        // when a second one appears. By then the program has had its second chance to repeat the
        // note, which the count below needs. A program that ends early stops the test.
        while (output.find(waiting) == output.rfind(waiting)) {
            ASSERT_TRUE(process.running()) << output;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            output = process.output();
        }
        process.closeInput();
        ProcessResult result = process.finish();
        std::vector<std::string> lines = splitLines(result.out);
        auto first = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with(waiting);
        });
        ASSERT_NE(first, lines.end()) << result.out;
        // The next line must exist before first[1] is read.
        ASSERT_NE(first + 1, lines.end());
        EXPECT_EQ(first[1], off);
        // The game was away twice and the waiting line was said twice, but the note only once.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), off), 1) << result.out;
        fs::remove_all(home());
        fs::remove_all(temp.path() / "Documents");
    }
}

// With several files the game's default port is read, and no file is named.
TEST_F(GameConfig, SeveralFilesGiveTheDefaultPort) {
    // Neither port is the default, so reading either file would show in the address below.
    saveSettings();
    writeFile(makeConfigFolder("A") / "TAStatsAPI.ini", kSection + "\nPort=40000\n");
    writeFile(makeConfigFolder("B") / "TAStatsAPI.ini", kSection + "\nPort=40001\n");
    BrawlkeeperProcess process({"--root", root().string(), "--plugin", pluginPath().string()},
                               temp.path());
    ASSERT_TRUE(process.waitForOutput("brawlkeeper: live page at")) << process.output();
    process.closeInput();
    ProcessResult result = process.finish();
    std::vector<std::string> lines = splitLines(result.out);
    ASSERT_GE(lines.size(), 2u) << result.out;
    // The address stands without a "(from ...)" part, since no file was chosen.
    EXPECT_EQ(lines[1], "brawlkeeper: reading the game's Stats API at tcp://127.0.0.1:49123");
    // Neither file has a PacketSendRate, yet with two of them the program makes no claim that the
    // Stats API is off.
    EXPECT_EQ(result.out.find("Stats API is off"), std::string::npos) << result.out;
}

}  // namespace
