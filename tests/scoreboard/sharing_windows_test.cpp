// Stream files while a streaming program holds them open, on Windows, where
// an open file's sharing mode decides what others may do with it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "host_fixture.h"
#include "test_platform.h"

namespace {

using namespace bwktest;

// A reader's handle on a file, as a streaming program keeps one.
class Reader {
  public:
    Reader(const fs::path& file, DWORD share)
        : handle_(CreateFileW(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~Reader() { close(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
    void close() {
        if (open()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    // The whole file, read again from its start through this handle.
    std::string readAgain() const {
        if (SetFilePointer(handle_, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
            return "<cannot seek>";
        }
        char buffer[64];
        DWORD got = 0;
        if (!ReadFile(handle_, buffer, sizeof buffer, &got, nullptr)) return "<cannot read>";
        return std::string(buffer, got);
    }

  private:
    HANDLE handle_;
};

struct SharedCase {
    const char* name;
    DWORD share;
    friend void PrintTo(const SharedCase& c, std::ostream* out) { *out << c.name; }
};

class SharedReader : public EnabledPluginFixture,
                     public ::testing::WithParamInterface<SharedCase> {};

TEST_P(SharedReader, DoesNotStopTheRewriteAndReadsTheNewValue) {
    run("bwk_blue_set_points 12345");
    Reader reader(streamFile("bluePoints.txt"), GetParam().share);
    ASSERT_TRUE(reader.open()) << GetLastError();
    ASSERT_EQ(reader.readAgain(), "12345");
    takeOutput();

    // Longer, then shorter than what the file held: written over, then cut.
    run("bwk_blue_set_points 123456");
    EXPECT_EQ(reader.readAgain(), "123456");
    run("sim_stat Goal blue");
    EXPECT_EQ(reader.readAgain(), "123461");
    run("bwk_blue_set_points 7");
    EXPECT_EQ(reader.readAgain(), "7");
    EXPECT_EQ(takeOutput(), "") << "no write failed";
    reader.close();
    expectStream("bluePoints.txt", "7");
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SharedReader,
    ::testing::Values(SharedCase{"ReadAndWrite", FILE_SHARE_READ | FILE_SHARE_WRITE},
                      SharedCase{"ReadWriteAndDelete",
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}),
    [](const auto& info) { return std::string(info.param.name); });

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(EnabledPluginFixture, WindowsAReaderWithoutSharingMakesTheRewriteFailUntilItCloses) {
    Reader reader(streamFile("bluePoints.txt"), 0);
    ASSERT_TRUE(reader.open()) << GetLastError();
    takeOutput();
    runAll({"sim_stat Goal blue", "sim_stat Goal blue", "sim_stat Goal blue"});
    std::string output = takeOutput();
    EXPECT_TRUE(output.starts_with("[Brawlkeeper] cannot write bluePoints.txt: ")) << output;
    EXPECT_EQ(countOf(output, "\n"), 1u) << "reported once: " << output;
    EXPECT_EQ(reader.readAgain(), "0");
    // Counting goes on, and every other file is written.
    expectStream("blueGoals.txt", "3");

    reader.close();
    // The next change of any file writes it with the current value.
    run("sim_stat Goal orange");
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] bluePoints.txt written again\n");
    expectStream("bluePoints.txt", "15");
    expectStream("orangePoints.txt", "5");
}

TEST_F(EnabledPluginFixture, WindowsTheRecordHeldOpenWithoutSharingKeepsItsLinesUntilItCloses) {
    // The record as a spreadsheet program holds it: open, sharing nothing.
    runAll({"bwk_add blue goals", "bwk_reset"});
    Reader spreadsheet(streamFile("history.csv"), 0);
    ASSERT_TRUE(spreadsheet.open()) << GetLastError();
    takeOutput();
    runAll({"bwk_add orange goals", "bwk_reset"});
    std::string output = takeOutput();
    EXPECT_TRUE(output.starts_with("[Brawlkeeper] cannot write history.csv: ")) << output;
    EXPECT_EQ(countOf(output, "\n"), 1u) << "reported once: " << output;

    spreadsheet.close();
    run("bwk_add blue demos");
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] history.csv written again\n");
    auto record = readFile(streamFile("history.csv"));
    ASSERT_TRUE(record.has_value());
    std::vector<std::string> lines = splitLines(fromTextOnDisk(*record));
    ASSERT_EQ(lines.size(), 3u) << *record;
    EXPECT_TRUE(lines[1].ends_with(",reset,0,0,1,5,0,0,0,0")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with(",reset,0,0,0,0,0,0,1,5")) << lines[2];
}

}  // namespace
