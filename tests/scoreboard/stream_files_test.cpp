// The stream files by their bytes, and what happens when they cannot be written.
#include <gtest/gtest.h>

#include "host_fixture.h"

namespace {

using namespace bwktest;
using Cells = std::vector<std::string>;

class StreamFiles : public EnabledPluginFixture {
  protected:
    // Marks every stat file so that a test can see which ones were rewritten.
    void markAll() {
        // The loop stops at kStatFileCount, so time.txt, which comes after the stat files in
        // kStreamFiles, is not marked.
        for (std::size_t i = 0; i < kStatFileCount; ++i)
            writeFile(streamFile(kStreamFiles[i]), "marker");
    }
};

TEST_F(StreamFiles, TheLoadLeavesEveryFileAtZero) {
    for (std::size_t i = 0; i < kStatFileCount; ++i) expectStream(kStreamFiles[i], "0");
    expectStream("time.txt", "5:00");
    EXPECT_EQ(overlayLines(),
              (std::vector<std::string>{"Blue Team", "Demolitions: 0", "Exterminations: 0",
                                        "Points: 0", "Orange Team", "Demolitions: 0",
                                        "Exterminations: 0", "Points: 0"}));
}

TEST_F(StreamFiles, AnEventRewritesItsCounterAndItsTeamsPointsOnly) {
    markAll();
    run("sim_stat Goal blue");
    // One goal changes index 2, the goals, and index 3, the points (1 x 5); the other six files
    // must still hold the marker.
    EXPECT_EQ(statFiles(),
              (Cells{"marker", "marker", "1", "5", "marker", "marker", "marker", "marker"}));
    markAll();
    run("bwk_orange_set_points 3");
    Cells files = statFiles();
    EXPECT_EQ(files[7], "3");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(files[i], "marker") << i;
}

TEST_F(StreamFiles, AShorterValueReplacesALongerOne) {
    // A write that did not cut the old text off would leave "72" here.
    run("bwk_blue_set_demos 12");
    run("bwk_blue_set_demos 7");
    expectStream("blueDemolitions.txt", "7");
}

TEST_F(StreamFiles, TheClockFollowsTheMatchAndIsRewrittenEveryTime) {
    struct Case {
        const char* match;
        const char* seconds;
        const char* file;
    } cases[] = {
        {"sim_match local", "65", "1:05"},
        {"sim_match online", "754", "12:34"},
        {"sim_match local", "-65", "-1:05"},
        {"sim_match online", "3600", "60:00"},
    };
    // Minutes are neither padded nor turned into hours, seconds take two digits, and a minus sign
    // stands once in front: 754 is 12 x 60 + 34, and -65 gives "-1:05".
    for (const auto& c : cases) {
        run(c.match);
        run(std::string("sim_clock ") + c.seconds);
        expectStream("time.txt", c.file);
    }
    // The same second is sent again over a spoiled file, so a writer that skipped unchanged values
    // would leave the "x".
    writeFile(streamFile("time.txt"), "x");
    run("sim_clock 3600");
    expectStream("time.txt", "60:00");

    run("sim_match none");
    takeOutput();
    run("sim_clock 10");
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] unable to check time, not in game\n");
    expectStream("time.txt", "60:00");
}

TEST_F(StreamFiles, AFolderThatWentAwayIsMadeAgainWithEveryFile) {
    runAll({"sim_stat Goal blue", "sim_stat Goal blue", "sim_match local", "sim_clock 30"});
    // The counts outlive the files: one orange event must bring back blue's 2 goals and 10 points
    // and the clock's 0:30 as well.
    fs::remove_all(outputFolder());
    run("sim_stat Demolish orange");
    EXPECT_EQ(statFiles(), (Cells{"0", "0", "2", "10", "1", "0", "0", "1"}));
    expectStream("time.txt", "0:30");
    EXPECT_EQ(takeErrors(), "");
}

TEST_F(StreamFiles, ADirectoryInPlaceOfAFileIsSkipped) {
    fs::remove(streamFile("bluePoints.txt"));
    fs::create_directory(streamFile("bluePoints.txt"));
    run("sim_stat Goal blue");
    expectStream("blueGoals.txt", "1");
    EXPECT_TRUE(fs::is_directory(streamFile("bluePoints.txt")));
    // Index 3 is blue's points line. The overlay shows the 5 points that no file could take.
    EXPECT_EQ(overlayLines()[3], "Points: 5");
    run("sim_stat Goal blue");
    expectStream("blueGoals.txt", "2");
}

}  // namespace
