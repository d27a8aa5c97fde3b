// brawlkeeper's own behaviour as a program, on every platform: its options,
// a plugin that does not load, the end of its input whatever the game does,
// a run that reads no input, the first run's settings, a live page's port
// that is taken, and the root a user expects.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "brawlkeeper_fixture.h"
#include "feed_client.h"
#include "utf8_path.h"

namespace {

using namespace bwktest;
using Clock = std::chrono::steady_clock;

// Compared word for word: --help must print this first and details of the options after it, and
// each refusal must print its own problem line and then exactly this on the error stream. A new or
// renamed option has to be changed here too.
const std::string kUsage =
    "usage: brawlkeeper [--stats-api tcp://HOST:PORT|ws://HOST:PORT] [--plugin FILE] "
    "[--root DIR] [--no-config] [--no-console] [--no-browser] [--game-config DIR] "
    "[--switch-on-stats-api] [--help] [--version]\n"
    "       brawlkeeper [--root DIR] [--port PORT] --send LINE...\n";

// Two ways to run the program: runWith for runs that need no typing and end by themselves, and the
// fixture's startProgram followed by endTheInputAndExpectTheSettingSaved for runs that must be
// shown to stop in time.
class Program : public BrawlkeeperFixture {
  protected:
    // The program with exactly these arguments, its input ended at once.
    ProcessResult runWith(const std::vector<std::string>& args,
                          const std::vector<EnvironmentChange>& environment = {}) {
        // This adds no --root and no game address, so tests of the default root see what the
        // program picks from the environment alone.
        BrawlkeeperProcess process(args, temp.path(), environment);
        process.closeInput();
        return process.finish();
    }
    // A setting typed, then the end of the input: the run ends with status 0
    // within 2 seconds, the setting saved.
    void endTheInputAndExpectTheSettingSaved() {
        type("bwk_goal_value 6\n");
        // Taken before stop(), so the two seconds cover running the typed line, saving the
        // settings and leaving.
        auto ended = Clock::now();
        ProcessResult result = stop();
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_LT(Clock::now() - ended, std::chrono::seconds(2));
        // The value is looked for in the file and not in the output: the typed line must have run
        // before the end of the input was acted on, and the save must have followed it.
        EXPECT_NE(readFile(root() / "cfg" / "config.cfg").value_or("").find("bwk_goal_value \"6\""),
                  std::string::npos);
    }
};

TEST_F(Program, OptionsAreReadOrRefusedWithTheUsage) {
    ProcessResult help = runWith({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with(kUsage)) << help.out;
    EXPECT_NE(help.out.find("--stats-api ADDRESS"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    ProcessResult version = runWith({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version comes from the build's own macro, so a new release needs no change here.
    EXPECT_EQ(version.out, "brawlkeeper " BWK_VERSION "\n");

    // The arguments of one refused run, and the problem line expected without its "brawlkeeper: "
    // prefix.
    struct Refused {
        std::vector<std::string> args;
        const char* problem;
    } refused[] = {
        {{"--stats-api", "gopher://x"},
         "the Stats API address \"gopher://x\" is neither tcp://HOST:PORT nor ws://HOST:PORT"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--stats-api"}, "--stats-api needs a value"},
        {{"--root", ""}, "--root needs a file or folder name, not an empty one"},
        {{"--game-config"}, "--game-config needs a value"},
        {{"leftover"}, "unexpected argument leftover"},
        {{"--send"}, "--send needs a console line after it"},
        {{"--port", "65536", "--send", "bwk_undo"},
         "--port needs a port from 1 to 65535, not \"65536\""},
        {{"--port", "8950"}, "--port is for --send"},
        {{"--no-config", "--send", "bwk_undo"}, "--no-config is for a run, not for --send"},
        {{"--switch-on-stats-api", "--send", "bwk_undo"},
         "--switch-on-stats-api is for a run, not for --send"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.problem);
        // The valid --root goes first and the refused arguments last: {"--stats-api"} becomes
        // --root DIR --stats-api, with nothing left to be its value, and {"--send"} likewise ends
        // the command line. In the empty --root case a good root comes before the empty one, and
        // the run is still refused.
        std::vector<std::string> args = {"--root", root().string()};
        args.insert(args.end(), r.args.begin(), r.args.end());
        ProcessResult result = runWith(args);
        // Status 2 means the command line was refused; a plugin that cannot be loaded gives 1
        // instead.
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "brawlkeeper: " + std::string(r.problem) + "\n" + kUsage);
        // Nothing in this test creates the root, so if it exists the program made it before it had
        // finished checking its arguments.
        EXPECT_FALSE(fs::exists(root())) << "a refused run made its root";
    }
}

TEST_F(Program, APluginThatDoesNotLoadEndsTheRunAtOnce) {
    startGame(GameTransport::Tcp);
    // A relative name, found only because the program is started in temp.path(); the error is
    // expected to show it as ./not-a-library.
    writeFile(temp.path() / "not-a-library", "just text\n");
    auto started = Clock::now();
    BrawlkeeperProcess process({"--root", root().string(), "--plugin", "not-a-library",
                                "--stats-api", game().address(), "--no-browser"},
                               temp.path());
    // Its input stays open: only the failed load ends the run.
    ProcessResult result = process.finish(std::chrono::seconds(5));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    // No line on standard output and no connection to the game: the plugin is loaded before the
    // run announces or contacts anything.
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("brawlkeeper: cannot load plugin ./not-a-library"))
        << result.err;
    EXPECT_EQ(game().connections(), 0);
}

// Each case leaves the program waiting on the game at a different point: on a TCP stream with no
// data, on an open WebSocket with no data, and inside a handshake that gets no answer. None of
// these waits may delay the end of the input.
TEST_F(Program, TheEndOfItsInputEndsTheRunWithinTwoSecondsWhateverTheGameDoes) {
    struct Case {
        const char* name;
        GameTransport transport;
        bool holdHandshakes;
    } cases[] = {
        {"a TCP game that accepts and never sends", GameTransport::Tcp, false},
        {"a WebSocket game that never sends", GameTransport::WebSocket, false},
        {"a WebSocket game that never answers the handshake", GameTransport::WebSocket, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saveSettings();
        // Set before the program starts, so that its very first handshake is already held.
        startGame(c.transport).holdHandshakes(c.holdHandshakes);
        startProgram();
        if (c.holdHandshakes) {
            // A held handshake never becomes a connection that could be waited for, so a fixed
            // pause lets the program get into it.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        } else {
            waitConnected();
        }
        endTheInputAndExpectTheSettingSaved();
    }
}

TEST_F(Program, WithoutAConsoleItRunsOnAfterTheEndOfItsInput) {
    saveSettings();
    startGame(GameTransport::Tcp);
    startProgram({"--no-console"});
    // Closed before the wait for the connection, so connecting, staying up and reading the game's
    // messages are all shown to work with the input already ended.
    program().closeInput();
    waitConnected();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(program().running()) << program().output();
    // Still running is not enough: a clock message must also reach the stream files. 61 seconds is
    // written as 1:01, and the board stays all zeros because no stat was sent.
    ASSERT_TRUE(
        game().serve({"{\"Event\":\"ClockUpdatedSeconds\",\"Data\":\"{\\\"MatchGuid\\\":\\\"A\\\","
                      "\\\"TimeSeconds\\\":61}\"}"}));
    EXPECT_TRUE(waitForStreams({}, "1:01"));
}

// There is no saveSettings() here, unlike in most of these tests: the missing settings file is
// what makes this a first run.
TEST_F(Program, TheFirstRunCountsAndServesThePageOnItsPortThenTheSavedSettingsDecide) {
    startGame(GameTransport::Tcp);
    startProgram();
    waitConnected();
    // 8950 may be another program's here: the run says what it could do with it.
    std::vector<std::string> lines = consoleLines();
    // With the port free there are five lines: the feed, the Stats API address, the folder, the
    // live page and the connection. A taken port adds one more after the feed line.
    ASSERT_GE(lines.size(), 5u) << program().output();
    if (lines[0].starts_with("[Brawlkeeper] feed: cannot listen on 127.0.0.1:8950: ")) {
        EXPECT_EQ(lines[1],
                  "brawlkeeper: the live page needs a port of its own: type bwk_feed_port PORT "
                  "(bwk_feed_port 8951, say)");
        // Drops the extra line, so that from here on both outcomes have the same lines at the same
        // places.
        lines.erase(lines.begin() + 1);
    } else {
        EXPECT_EQ(lines[0], "[Brawlkeeper] feed: http://127.0.0.1:8950/");
    }
    // Without the feed line the list starts at the Stats API address, which puts the live page at
    // index 2. It is announced at 8950 whether or not the port could be opened.
    lines.erase(lines.begin());
    EXPECT_EQ(lines[2], "brawlkeeper: live page at http://127.0.0.1:8950/");

    // The board is on: a goal counts. The page moves to a port of the test's.
    ASSERT_TRUE(
        game().serve({"{\"Event\":\"StatfeedEvent\",\"Data\":{\"EventName\":\"Goal\","
                      "\"MainTarget\":{\"TeamNum\":1}}}"}));
    // Four cells for blue and then four for orange, each in the order demolitions, exterminations,
    // goals, points. One goal of team 1 is therefore a 1 and a 5 at the end.
    EXPECT_TRUE(waitForStreams({0, 0, 0, 0, 0, 0, 1, 5}, "5:00"));
    std::uint16_t port = freePort();
    type("bwk_feed_port " + std::to_string(port) + "\n");
    // Waiting for the new address shows that the page has really moved before the run is stopped
    // and its settings are read.
    ASSERT_TRUE(program().waitForOutput(
        "[Brawlkeeper] feed: http://127.0.0.1:" + std::to_string(port) + "/\n"));
    ProcessResult end = stop();
    EXPECT_EQ(end.exitCode, 0) << end.err;
    std::string saved = readFile(root() / "cfg" / "config.cfg").value_or("");
    // Nobody typed bwk_enable: the first run turned the board on itself, and must save that for
    // the next run to start with it on.
    EXPECT_NE(saved.find("bwk_enable \"1\"\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("bwk_feed_port \"" + std::to_string(port) + "\"\n"), std::string::npos)
        << saved;

    // The next run starts from them, with no word of the first run's port.
    startProgram();
    waitConnected();
    ProcessResult next = stop();
    // The whole output in order, so any extra line fails the test, such as advice about port 8950.
    std::vector<std::string> expected = {
        "[Brawlkeeper] feed: http://127.0.0.1:" + std::to_string(port) + "/",
        "brawlkeeper: reading the game's Stats API at " + game().address(),
        "brawlkeeper: stream files and history.csv in " + hostsim::utf8Text(outputFolder()),
        "brawlkeeper: live page at http://127.0.0.1:" + std::to_string(port) + "/",
        "stats api: connected to " + game().address()};
    EXPECT_EQ(splitLines(next.out), expected);
}

TEST_F(Program, ALineOverHttpRunsBetweenTheGamesMessagesAndIsAnswered) {
    saveSettings();
    startGame(GameTransport::Tcp);
    startProgram();
    waitConnected();
    // Orange scores first, so that the undo below has something it must leave alone: only the
    // typed blue goal may go.
    ASSERT_TRUE(
        game().serve({"{\"Event\":\"StatfeedEvent\",\"Data\":{\"EventName\":\"Goal\","
                      "\"MainTarget\":{\"TeamNum\":1}}}"}));
    ASSERT_TRUE(waitForStreams({0, 0, 0, 0, 0, 0, 1, 5}, "5:00"));
    // The body is one console line, and the reply already holds the board with that line counted:
    // blue at 1 goal and 5 points.
    HttpReply added = httpRequest(pagePort(), "POST", "/command", {}, "bwk_add blue goals 1");
    ASSERT_EQ(added.status, 200) << added.body;
    EXPECT_NE(added.body.find(R"("blue":{"name":"Blue Team","demolitions":0,"exterminations":0,)"
                              R"("goals":1,"points":5,)"),
              std::string::npos)
        << added.body;
    EXPECT_TRUE(waitForStreams({0, 0, 1, 5, 0, 0, 1, 5}, "5:00"));
    HttpReply undone = httpRequest(pagePort(), "POST", "/command", {}, "bwk_undo");
    // The raw string needs the delimiter x because the text itself contains a closing parenthesis
    // followed by a quote, which would end a plain raw string early.
    EXPECT_NE(undone.body.find(R"x("said":["undone: bwk_add blue goals 1 (blue 0, orange 5)"])x"),
              std::string::npos)
        << undone.body;
    // The console shows it as it happens.
    EXPECT_TRUE(
        program().waitForOutput("[Brawlkeeper] undone: bwk_add blue goals 1 (blue 0, orange 5)\n"));
    // Not every console line is accepted over HTTP: this one is answered with 400, and the run
    // must go on and still end normally with status 0.
    EXPECT_EQ(httpRequest(pagePort(), "POST", "/command", {}, "sim_unload").status, 400);
    ProcessResult end = stop();
    EXPECT_EQ(end.exitCode, 0) << end.err;
    EXPECT_EQ(end.err, "");
}

TEST_F(Program, ATakenPortIsSaidWithWhatToType) {
    std::uint16_t port = freePort();
    // Holds the port until the test returns, so it has to be made before the program starts and
    // tries to listen there.
    PortHolder other(port);
    saveSettings("bwk_enable \"1\"\nbwk_feed_port \"" + std::to_string(port) + "\"\n");
    startGame(GameTransport::Tcp);
    startProgram();
    waitConnected();
    ProcessResult end = stop();
    std::vector<std::string> lines = splitLines(end.out);
    ASSERT_GE(lines.size(), 2u) << end.out;
    EXPECT_EQ(lines[0], "[Brawlkeeper] feed: cannot listen on 127.0.0.1:" + std::to_string(port) +
                            ": " + addressInUseText());
    // The suggestion is the port after the taken one, so a taken 8950 gives 8951. It has to be the
    // line straight after the failure it explains.
    EXPECT_EQ(lines[1],
              "brawlkeeper: the live page needs a port of its own: type bwk_feed_port PORT "
              "(bwk_feed_port " +
                  std::to_string(port + 1) + ", say)");
}

// The root a user expects, from the environment; its saved settings say that
// the run found it.
TEST_F(Program, TheDefaultRootIsTheUsersDataFolder) {
    // A folder inside the test's own temporary one, so that the real user's data folder is never
    // touched.
    const std::string base = (temp.path() / "user").string();
    struct Case {
        const char* name;
        // A value sets the variable for the child process and nullopt removes it, so the outcome
        // does not depend on the machine's own environment.
        std::vector<EnvironmentChange> environment;
        std::optional<fs::path> root;  // none: refused
        const char* problem;
    } cases[] = {
#ifdef _WIN32
        {"LOCALAPPDATA", {{"LOCALAPPDATA", base}}, fs::path(base) / "Brawlkeeper", ""},
        {"no LOCALAPPDATA",
         {{"LOCALAPPDATA", std::nullopt}},
         std::nullopt,
         "LOCALAPPDATA is not set: give the folder to use with --root DIR"},
#else
        {"XDG_DATA_HOME",
         {{"XDG_DATA_HOME", base + "/xdg"}, {"HOME", base}},
         fs::path(base) / "xdg" / "brawlkeeper",
         ""},
        {"HOME alone",
         {{"XDG_DATA_HOME", std::nullopt}, {"HOME", base}},
         fs::path(base) / ".local" / "share" / "brawlkeeper",
         ""},
        {"a relative XDG_DATA_HOME",
         {{"XDG_DATA_HOME", "relative"}, {"HOME", base}},
         fs::path(base) / ".local" / "share" / "brawlkeeper",
         ""},
        {"neither",
         {{"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt}},
         std::nullopt,
         "neither XDG_DATA_HOME nor HOME is set: give the folder to use with --root DIR"},
#endif
    };
    startGame(GameTransport::Tcp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.root) {
            fs::create_directories(*c.root / "cfg");
            // Port 0 turns the live page off. A run that missed this file would be a first run and
            // would announce a page on 8950, so the "page is off" line below proves that this root
            // was used.
            writeFile(*c.root / "cfg" / "config.cfg", "bwk_enable \"1\"\nbwk_feed_port \"0\"\n");
        }
        ProcessResult result = runWith(
            {"--plugin", pluginPath().string(), "--stats-api", game().address()}, c.environment);
        if (!c.root) {
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_EQ(result.err, "brawlkeeper: " + std::string(c.problem) + "\n" + kUsage);
            continue;
        }
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // With the page off there is no feed line, so the list starts at the Stats API address and
        // the folder comes at index 1.
        std::vector<std::string> lines = splitLines(result.out);
        ASSERT_GE(lines.size(), 3u) << result.out;
        EXPECT_EQ(lines[1], "brawlkeeper: stream files and history.csv in " +
                                hostsim::utf8Text(*c.root / "data" / "Brawlkeeper"));
        EXPECT_EQ(lines[2], "brawlkeeper: the live page is off (bwk_feed_port 8950 serves it)");
        EXPECT_EQ(readFile(*c.root / "data" / "Brawlkeeper" / "time.txt"), "5:00");
        // Two of the cases share the root .local/share/brawlkeeper, so without this the later one
        // could pass on a time.txt left by the earlier one.
        fs::remove_all(base);
    }
}

}  // namespace

namespace {

// A look-up of the game's name held as a name server that never answers
// holds it; the test's own delay stands in for the server, so that the name
// itself (localhost) needs none.
std::vector<EnvironmentChange> lookUpsTaking(std::chrono::milliseconds delay) {
    // The variable takes whole milliseconds: a delay given as 30 seconds arrives as "30000".
    return {{"BWK_TEST_LOOKUP_DELAY_MS", std::to_string(delay.count())}};
}

}  // namespace

TEST_F(Program, ANameIsLookedUpAndALookUpThatNeverEndsHoldsNeitherTheGameNorTheEnd) {
    saveSettings();
    startGame(GameTransport::WebSocket);
    // The name replaces the numeric address that the fixture would give, since only a name has to
    // be looked up.
    const std::string byName = "ws://localhost:" + std::to_string(game().port());
    // A short delay first: a slow look-up that does finish must still lead to a connection.
    startProgram({"--stats-api", byName}, lookUpsTaking(std::chrono::milliseconds(200)));
    ASSERT_TRUE(program().waitForOutput("stats api: connected to " + byName + "\n"))
        << program().output();
    stop();

    // A look-up that outlasts the run: the attempts give up on it, and the end
    // of the input ends the run as it always does.
    startProgram({"--stats-api", byName}, lookUpsTaking(std::chrono::seconds(30)));
    ASSERT_TRUE(program().waitForOutput("stats api: waiting for the game at " + byName))
        << program().output();
    endTheInputAndExpectTheSettingSaved();
    // The game kept running through both runs, so the one connection is the first run's; the
    // second never got past the look-up.
    EXPECT_EQ(game().connections(), 1);
}

// A launcher that gives the program no standard input: the input has
// ended, and the run ends as at the end of its input.
TEST_F(Program, AClosedStandardInputIsAnInputThatHasEnded) {
    saveSettings();
    startGame(GameTransport::Tcp);
    // Taken before the start, because there is no later moment at which the input ends: the limit
    // covers the whole run.
    auto started = Clock::now();
    startProgram({}, {}, {.closedInput = true});
    ProcessResult result = program().finish(std::chrono::seconds(5));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(result.err, "");
    // The whole file is compared: with no line to read, the run must leave the two saved settings
    // exactly as they were and add none.
    EXPECT_EQ(readFile(root() / "cfg" / "config.cfg").value_or(""),
              "bwk_enable \"1\"\nbwk_feed_port \"" + std::to_string(pagePort()) + "\"\n");
}
