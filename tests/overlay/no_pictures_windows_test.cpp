// A build without the picture canvas: a frame asked for as a picture stops the
// script, names the line, and writes nothing; traced frames draw as before.
#include <gtest/gtest.h>

#include "host_fixture.h"

namespace {

using namespace bwktest;

TEST(NoPictures, APictureFrameStopsTheScriptWithStatusTwo) {
    TempDir temp;
    writeFile(temp.path() / "frames.txt",
              "bwk_enable 1\nsim_frame 64x64\nsim_frame 64x64 shot.png\nsim_files\n");
    ProcessResult result = runHostsim({"--no-config", "frames.txt"}, temp.path());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "hostsim: frames.txt:3: pictures are not available in this build\n");
    EXPECT_FALSE(fs::exists(temp.path() / "shot.png"));
    // Nothing after the failing line ran.
    EXPECT_EQ(result.out.find("time.txt"), std::string::npos) << result.out;
}

TEST(NoPictures, TracedFramesStillDraw) {
    TempDir temp;
    writeFile(temp.path() / "frames.txt", "bwk_enable 1\nsim_frame 64x64\n");
    ProcessResult result = runHostsim({"--no-config", "--trace", "frames.txt"}, temp.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("canvas DrawString \"Blue Team\""), std::string::npos) << result.out;
}

}  // namespace
