// The enable switch and what only it makes reachable: the stat ticker, the
// two match-start functions, the match clock and the overlay.
#include <gtest/gtest.h>

#include <algorithm>

#include "host_fixture.h"

namespace {

using namespace bwktest;
using Cells = std::vector<std::string>;

// The line break belongs to the text, because tests compare it with the whole output. A message
// printed twice would therefore fail them.
const char* const kUnableToCheckTime = "[Brawlkeeper] unable to check time, not in game\n";

// Counts the trace lines that begin with the call's name, whatever its arguments are. With both
// boxes drawn there are eight, four to a box. The cast turns the signed count into the unsigned
// type the tests compare with.
std::size_t drawnStrings(const std::vector<std::string>& trace) {
    return static_cast<std::size_t>(std::count_if(trace.begin(), trace.end(), [](const auto& call) {
        return call.starts_with("canvas DrawString");
    }));
}

// Builds on HostFixture and not on the fixture with the plugin enabled, because these tests need
// the plugin loaded with its switch still off.
class EnableSwitch : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        ASSERT_TRUE(load()) << takeErrors();
        // Whatever the load printed is dropped, so that a later takeOutput holds only what the
        // test itself caused.
        takeOutput();
    }
};

TEST_F(EnableSwitch, BeforeTheFirstOnNothingIsCountedButTheLoadsFilesExist) {
    runAll({"sim_match local", "sim_stat Goal blue", "sim_stat Demolish orange",
            "bwk_blue_set_goals 2", "sim_match_start", "sim_clock 100"});
    // The correction works unhooked; the events and the match start did nothing.
    EXPECT_EQ(statFiles(), (Cells{"0", "0", "2", "10", "0", "0", "0", "0"}));
    // A clock that was followed would read 1:40 here.
    expectStream("time.txt", "5:00");
    EXPECT_EQ(drawnStrings(frameTrace()), 0u);
    EXPECT_EQ(takeOutput(), "");
}

TEST_F(EnableSwitch, OffAndOnAgainKeepTheCountsAndRewriteNothing) {
    runAll({"bwk_enable 1", "sim_stat Goal blue", "bwk_enable 0"});
    EXPECT_EQ(statFiles(), (Cells{"0", "0", "1", "5", "0", "0", "0", "0"}));

    // Each of these would show if it got through while off: the goal as 2 and 10, the match start
    // as zeros, the clock as 1:40.
    runAll({"sim_stat Goal blue", "sim_match_start", "sim_match local", "sim_clock 100"});
    EXPECT_EQ(statFiles(), (Cells{"0", "0", "1", "5", "0", "0", "0", "0"}));
    expectStream("time.txt", "5:00");
    EXPECT_EQ(drawnStrings(frameTrace()), 0u);

    // The spoiled text has to survive switching on, which shows that the switch writes no file.
    // The next goal then writes 2, counted on from the 1 that was kept.
    writeFile(streamFile("blueGoals.txt"), "stale");
    run("bwk_enable 1");
    expectStream("blueGoals.txt", "stale");
    run("sim_stat Goal blue");
    EXPECT_EQ(statFiles(), (Cells{"0", "0", "2", "10", "0", "0", "0", "0"}));
    EXPECT_EQ(overlayLines()[3], "Points: 10");
}

TEST_F(EnableSwitch, OnReportedAgainLeavesOneSetOfHooks) {
    // Hooks that piled up would count the one goal three times, giving 3 goals and 15 points, and
    // would draw 24 strings instead of 8.
    runAll({"bwk_enable 1", "bwk_enable 1", "bwk_enable 1"});
    run("sim_stat Goal blue");
    run("sim_stat Demolish orange");
    EXPECT_EQ(statFiles(), (Cells{"0", "0", "1", "5", "1", "0", "0", "1"}));
    EXPECT_EQ(drawnStrings(frameTrace()), 8u) << "each box drawn once";
    takeOutput();
    // No match is set, so each hook on the clock would print its own message; exactly one is
    // expected.
    run("sim_clock 10");
    EXPECT_EQ(takeOutput(), kUnableToCheckTime);

    // And one off removes them all.
    run("bwk_enable 0");
    runAll({"sim_stat Goal blue", "sim_clock 10"});
    EXPECT_EQ(stat("blueGoals"), "1");
    EXPECT_EQ(drawnStrings(frameTrace()), 0u);
    EXPECT_EQ(takeOutput(), "");
}

TEST_F(EnableSwitch, EitherMatchStartFunctionResetsTheBoard) {
    const char* const starts[] = {
        "sim_match_start",
        "sim_call Function GameEvent_Soccar_TA.WaitingForPlayers.BeginState",
        "sim_call Function Engine.PlayerInput.InitInputSystem",
    };
    run("bwk_enable 1");
    for (const char* start : starts) {
        SCOPED_TRACE(start);
        // With a goal worth 2, blue stands at 2 points. The label and the point value set here are
        // what the match start must leave alone.
        runAll({"bwk_set_render_points \"P \"", "bwk_goal_value 2", "sim_match local",
                "sim_stat Goal blue", "sim_stat Demolish orange", "sim_clock 100"});
        // Makes sure the board and the clock have moved; otherwise the zeros after the match start
        // would prove nothing.
        ASSERT_EQ(stat("bluePoints"), "2");
        ASSERT_EQ(stream("time.txt"), "1:40");
        run(start);
        EXPECT_EQ(statFiles(), Cells(8, "0"));
        expectStream("time.txt", "5:00");
        EXPECT_EQ(overlayLines()[3], "P 0") << "labels stay";
        run("sim_stat Goal blue");
        EXPECT_EQ(stat("bluePoints"), "2") << "point values stay";
        // Clears the goal just scored, so that the next start function meets the same board.
        run("bwk_reset");
    }
}

TEST_F(EnableSwitch, TheClockFollowsTheMatchItCanFind) {
    struct Case {
        const char* match;
        const char* seconds;
        const char* time;  // what time.txt holds afterwards
    } cases[] = {
        {"local", "100", "1:40"},
        {"online", "61", "1:01"},
        {"local", "0", "0:00"},
    };
    run("bwk_enable 1");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.match) + " " + c.seconds);
        // Puts 5:00 back into time.txt before each case, so that no case can pass on the text of
        // the one before.
        run("bwk_reset");
        takeOutput();
        run(std::string("sim_match ") + c.match);
        run(std::string("sim_clock ") + c.seconds);
        expectStream("time.txt", c.time);
        EXPECT_EQ(takeOutput(), "");
    }
}

TEST_F(EnableSwitch, AClockUpdateWithoutAMatchLeavesTheFileAsItWas) {
    runAll({"bwk_enable 1", "sim_match online", "sim_clock 75", "sim_match none"});
    takeOutput();
    run("sim_clock 20");
    expectStream("time.txt", "1:15");
    EXPECT_EQ(takeOutput(), kUnableToCheckTime);
}

TEST(MatchScript, AShortMatchThroughHostsim) {
    TempDir temp;
    // The first goal comes before the switch and is lost. Then a goal (5) and an extermination (3)
    // make blue's 8 points, because "Demolition" counts as an extermination and "Demolish" as a
    // demolition. The goal sent while the plugin is off is lost too, and 241 seconds read 4:01.
    ProcessResult result = runHostsim({"--no-config", "--root", "root"}, temp.path(),
                                      "sim_match local\n"
                                      "sim_stat Goal blue\n"
                                      "sim_files\n"
                                      "bwk_enable 1\n"
                                      "sim_stat Goal blue\n"
                                      "sim_stat Demolish orange\n"
                                      "sim_clock 241\n"
                                      "bwk_enable 0\n"
                                      "sim_stat Goal blue\n"
                                      "bwk_enable 1\n"
                                      "sim_stat Demolition blue\n"
                                      "sim_files\n"
                                      "sim_match none\n"
                                      "sim_clock 10\n"
                                      "sim_match_start\n"
                                      "sim_files\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Builds the text one sim_files prints: a line for each stat file in the order of
    // kStreamFiles, then the clock's file, which stands at index kStatFileCount.
    auto files = [](const Cells& cells, const char* time) {
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            text += std::string(kStreamFiles[i]) + ": \"" + cells[i] + "\"\n";
        }
        return text + kStreamFiles[kStatFileCount] + ": \"" + time + "\"\n";
    };
    // The whole output is compared as one text, so the clock's message must also come between the
    // second and the third listing.
    EXPECT_EQ(result.out, files(Cells(8, "0"), "5:00") +
                              files({"0", "1", "1", "8", "1", "0", "0", "1"}, "4:01") +
                              kUnableToCheckTime + files(Cells(8, "0"), "5:00"));
}

}  // namespace
