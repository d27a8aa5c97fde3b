// Stream files under faults: a reader that must never catch a file half
// written, and write failures that are reported once and mended.
#include <fcntl.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <thread>

#include "host_fixture.h"
#include "test_platform.h"

namespace {

using namespace bwktest;

const char* const kWarning = "[Brawlkeeper] cannot write ";

// The file as one read finds it: a reader that reads in pieces can join the
// start of one value to the end of a later one, whatever the writer does.
std::optional<std::string> readAtOnce(const fs::path& file) {
#ifdef _WIN32
    // ReadFile itself: the C runtime's _read may read a file in more than one piece.
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    char buffer[64];
    DWORD got = 0;
    BOOL read = ReadFile(handle, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(handle);
    long long size = read ? static_cast<long long>(got) : -1;
#else
    int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0) return std::nullopt;
    char buffer[64];
    ssize_t size = read(fd, buffer, sizeof buffer);
    close(fd);
#endif
    if (size < 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(size));
}

TEST_F(EnabledPluginFixture, AReaderFindsAStreamFileNeverEmptyAndBetweenRewritesItsLastValue) {
    // Goals grow one by one, so every length from one to four digits is
    // written over a shorter or equal value; points grow by five alongside.
    constexpr int kWrites = 4000;
    // The rewrites begun and ended. A read that no rewrite overlapped finds
    // the value written last. One that a rewrite overlapped finds the file
    // never empty and nothing but digits, but not always one value: Linux
    // lets a read copy out of a file while a write copies into it, and
    // moves the file's end after the bytes, so such a read can find "100"
    // while 995 becomes 1000, or the new digits beside the old.
    std::atomic<int> begun = 0, ended = 0;
    std::atomic<bool> done = false, failed = false;
    std::atomic<int> readsAlone = 0;
    std::string bad;
    std::thread reader([&] {
        while (!done && !failed) {
            const int endedBefore = ended;
            std::optional<std::string> text = readAtOnce(streamFile("bluePoints.txt"));
            const bool alone = begun == endedBefore;
            if (!text) continue;
            long value = -1;
            auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
            const long written = 5L * endedBefore;
            if (text->empty() || error != std::errc() || end != text->data() + text->size() ||
                (alone && value != written)) {
                bad = "\"" + *text + "\" after " + std::to_string(written) +
                      (alone ? " was written" : " was written, during a rewrite");
                failed = true;
            }
            if (alone) ++readsAlone;
        }
    });
    for (int goals = 1; goals <= kWrites && !failed; ++goals) {
        ++begun;
        run("bwk_blue_set_goals " + std::to_string(goals));
        ++ended;
        // Each value is read whole at least once before the next rewrite.
        const int aloneBefore = readsAlone;
        while (readsAlone == aloneBefore && !failed) std::this_thread::yield();
    }
    done = true;
    reader.join();
    EXPECT_EQ(bad, "");
    expectStream("bluePoints.txt", std::to_string(5 * kWrites));
}

TEST_F(EnabledPluginFixture, AFileThatFailedIsReportedOnceAndWrittenWithTheNextWriteOfAnyFile) {
    fs::remove(streamFile("bluePoints.txt"));
    fs::create_directory(streamFile("bluePoints.txt"));
    takeOutput();
    runAll({"sim_stat Goal blue", "sim_stat Goal blue", "bwk_reset", "sim_stat Goal blue"});
    EXPECT_EQ(takeOutput(),
              "[Brawlkeeper] cannot write bluePoints.txt: " + folderAsFileReason() + "\n");
    expectStream("blueGoals.txt", "1");

    fs::remove(streamFile("bluePoints.txt"));
    // An orange event writes only orange files, and bluePoints.txt with them.
    run("sim_stat Demolish orange");
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] bluePoints.txt written again\n");
    expectStream("bluePoints.txt", "5");
    run("sim_stat Demolish orange");
    EXPECT_EQ(takeOutput(), "");
}

TEST_F(EnabledPluginFixture, AGoneFolderUnderAGoneDataFolderIsReportedForEachFileOnce) {
    fs::remove_all(data());
    takeOutput();
    runAll({"sim_stat Goal blue", "sim_stat Goal blue"});
    std::string reason = ": No such file or directory\n";
    EXPECT_EQ(takeOutput(), kWarning + std::string("blueGoals.txt") + reason + kWarning +
                                "bluePoints.txt" + reason);
    EXPECT_FALSE(fs::exists(data())) << "only the output folder is made again";

    // The next write finds the data folder back, makes the output folder and
    // writes every file; the two that were reported say so.
    fs::create_directory(data());
    run("sim_stat Goal blue");
    EXPECT_EQ(takeOutput(),
              "[Brawlkeeper] blueGoals.txt written again\n"
              "[Brawlkeeper] bluePoints.txt written again\n");
    EXPECT_EQ(statFiles(), (std::vector<std::string>{"0", "0", "3", "15", "0", "0", "0", "0"}));
    expectStream("time.txt", "5:00");
}

TEST_F(HostFixture, ASettingsPageThatCannotBeWrittenIsReported) {
    fs::create_directory(root() / "plugins" / "settings" / "Brawlkeeper.set");
    ASSERT_TRUE(load()) << takeErrors();
    EXPECT_NE(takeOutput().find(
                  "[Brawlkeeper] cannot write Brawlkeeper.set: " + folderAsFileReason() + "\n"),
              std::string::npos);
}

}  // namespace
