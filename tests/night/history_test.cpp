// history.csv, the night's record: a line for every finished board, through
// the real library in the host.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <regex>

#include "file_faults.h"
#include "host_fixture.h"
#include "test_platform.h"

namespace {

using namespace bwktest;

const std::string kHeader =
    "time,cause,blue_demolitions,blue_exterminations,blue_goals,blue_points,"
    "orange_demolitions,orange_exterminations,orange_goals,orange_points";
// The file the lines the record could not take go to at unload, at that time.
std::string unsavedName(std::time_t when) {
    char name[64];
    std::strftime(name, sizeof name, "history-unsaved-%Y%m%d-%H%M%S.csv", std::localtime(&when));
    return name;
}
const std::regex kTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");

class History : public EnabledPluginFixture {
  protected:
    fs::path record() const { return streamFile("history.csv"); }

    // The record's lines after its header, each without its time, which must
    // have the record's form; nullopt when there is no file.
    std::optional<std::vector<std::string>> rows() {
        auto bytes = readFile(record());
        if (!bytes) return std::nullopt;
        std::string text = fromTextOnDisk(*bytes);
        EXPECT_EQ(asTextOnDisk(text), *bytes) << "line ends as every text file has them here";
        std::vector<std::string> lines = splitLines(text);
        EXPECT_FALSE(lines.empty());
        if (lines.empty()) return std::vector<std::string>{};
        EXPECT_EQ(lines.front(), kHeader);
        std::vector<std::string> rows;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::size_t comma = lines[i].find(',');
            EXPECT_TRUE(std::regex_match(lines[i].substr(0, comma), kTime)) << lines[i];
            rows.push_back(lines[i].substr(comma + 1));
        }
        return rows;
    }
};

TEST_F(History, EveryFinishedBoardIsALineAndNoEmptyOneIs) {
    runAll({"bwk_reset", "sim_match local", "sim_match_start"});
    EXPECT_EQ(rows(), std::nullopt) << "an empty board finished nothing";

    runAll({"sim_stat Goal blue", "sim_stat Demolish orange", "bwk_reset"});
    runAll({"sim_stat Demolition orange", "sim_match_start"});
    runAll({"bwk_add blue goals 2", "bwk_reset", "bwk_undo"});
    // An undo of anything else adds nothing.
    runAll({"sim_stat Goal orange", "bwk_undo"});
    run("sim_unload");
    run("sim_load");
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "reset,0,0,1,5,1,0,0,1",
                          "match start,0,0,0,0,0,1,0,3",
                          "reset,0,0,2,10,0,0,0,0",
                          "undo,0,0,2,10,0,0,0,0",
                          "unload,0,0,2,10,0,0,0,0",
                      }))
        << "a load adds nothing";
    run("sim_unload");
    EXPECT_EQ(rows()->size(), 5u) << "an unload of an empty board adds nothing";
}

TEST_F(History, ALineThatCannotBeWrittenIsReportedKeptAndWrittenInOrderLater) {
    fs::create_directory(record());
    takeOutput();
    runAll({"bwk_add blue goals", "bwk_reset", "bwk_add orange demos", "bwk_reset"});
    EXPECT_EQ(takeOutput(),
              "[Brawlkeeper] cannot write history.csv: " + folderAsFileReason() + "\n");
    fs::remove(record());
    run("bwk_add blue exterms");
    EXPECT_EQ(takeOutput(), "[Brawlkeeper] history.csv written again\n");
    EXPECT_EQ(rows(), (std::vector<std::string>{"reset,0,0,1,5,0,0,0,0", "reset,0,0,0,0,1,0,0,1"}));

    // A deleted file starts again with its header; a gone folder is made again.
    fs::remove(record());
    runAll({"bwk_reset", "bwk_add orange goals", "bwk_reset"});
    EXPECT_EQ(rows(), (std::vector<std::string>{"reset,0,1,0,3,0,0,0,0", "reset,0,0,0,0,0,0,1,5"}));
    run("bwk_add blue goals");
    fs::remove_all(outputFolder());
    run("sim_unload");
    EXPECT_EQ(rows(), (std::vector<std::string>{"unload,0,0,1,5,0,0,0,0"}));
    EXPECT_EQ(stat("bluePoints"), "5") << "the stream files are made again with it";
}

TEST_F(History, LinesTheRecordStillCannotTakeAtUnloadGoToAFileOfTheirOwn) {
    fs::create_directory(record());
    runAll({"bwk_add blue goals", "bwk_reset", "bwk_add orange demos"});
    takeOutput();
    std::time_t before = std::time(nullptr);
    run("sim_unload");
    std::time_t after = std::time(nullptr);

    std::string console = takeOutput();
    std::smatch named;
    ASSERT_TRUE(std::regex_search(
        console, named,
        std::regex(R"(\[Brawlkeeper\] history.csv still cannot be written: its 2 lines are in )"
                   R"((history-unsaved-\d{8}-\d{6}\.csv)\n)")))
        << console;
    EXPECT_TRUE(named[1] == unsavedName(before) || named[1] == unsavedName(after)) << named[1];
    auto unsaved = readFile(outputFolder() / named[1].str());
    ASSERT_TRUE(unsaved.has_value());
    std::vector<std::string> lines = splitLines(fromTextOnDisk(*unsaved));
    ASSERT_EQ(lines.size(), 3u) << *unsaved;
    EXPECT_EQ(lines[0], kHeader);
    EXPECT_TRUE(lines[1].ends_with(",reset,0,0,1,5,0,0,0,0")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with(",unload,0,0,0,0,1,0,0,1")) << lines[2];
}

TEST_F(History, WhenNoFileTakesThemTheConsoleShowsTheLines) {
    fs::create_directory(record());
    runAll({"bwk_add blue goals", "bwk_reset", "bwk_add blue goals"});
    // A folder in the place of the unsaved file, under any name it may get.
    for (std::time_t when = std::time(nullptr), last = when + 10; when <= last; ++when) {
        fs::create_directory(outputFolder() / unsavedName(when));
    }
    takeOutput();
    run("sim_unload");
    std::vector<std::string> console = splitLines(takeOutput());
    ASSERT_EQ(console.size(), 3u);
    EXPECT_TRUE(std::regex_match(
        console[0], std::regex(R"(\[Brawlkeeper\] history.csv still cannot be written, nor )"
                               R"(history-unsaved-\d{8}-\d{6}\.csv \()" +
                               folderAsFileReason() + R"(\): its 2 lines follow)")))
        << console[0];
    EXPECT_TRUE(
        std::regex_match(console[1], std::regex(R"(\[Brawlkeeper\] \S+,reset,0,0,1,5,0,0,0,0)")))
        << console[1];
    EXPECT_TRUE(
        std::regex_match(console[2], std::regex(R"(\[Brawlkeeper\] \S+,unload,0,0,1,5,0,0,0,0)")))
        << console[2];
}

// At most this many lines wait for a record that cannot be written.
constexpr int kMostWaiting = 10000;

// A board that holds a blue goal makes a line at each reset and each undo of
// one, in turn.
class WaitingLines : public History {
  protected:
    void addLines(int count) {
        for (int i = 0; i < count; ++i, ++made_) run(made_ % 2 == 0 ? "bwk_reset" : "bwk_undo");
    }
    // The line made N-th, without its time.
    static std::string made(int n) {
        return n % 2 == 0 ? "reset,0,0,1,5,0,0,0,0" : "undo,0,0,1,5,0,0,0,0";
    }
    // LINES without their times, which must be the record's.
    static std::vector<std::string> untimed(const std::vector<std::string>& lines) {
        std::vector<std::string> rows;
        for (const std::string& line : lines) {
            std::size_t comma = line.find(',');
            EXPECT_TRUE(std::regex_match(line.substr(0, comma), kTime)) << line;
            rows.push_back(line.substr(comma + 1));
        }
        return rows;
    }
    static std::vector<std::string> madeFrom(int first, int count) {
        std::vector<std::string> rows;
        for (int n = first; n < first + count; ++n) rows.push_back(made(n));
        return rows;
    }
    // The console since the last take, without the undos' own lines.
    std::string takeNotes() {
        std::string notes;
        for (const std::string& line : splitLines(takeOutput())) {
            if (!line.starts_with("[Brawlkeeper] undone: ")) notes += line + "\n";
        }
        return notes;
    }
    int made_ = 0;
};

// With history.csv a folder, lines wait; past the most that may, they go to
// the file an unload would put them in, said once while the record fails,
// and the next failure says it again.
TEST_F(WaitingLines, BeyondTheMostThatMayWaitTheyGoToAFileOfTheirOwnSaidOnce) {
    fs::create_directory(record());
    run("bwk_add blue goals");
    takeNotes();
    addLines(kMostWaiting);
    EXPECT_EQ(takeNotes(),
              "[Brawlkeeper] cannot write history.csv: " + folderAsFileReason() + "\n");
    std::time_t before = std::time(nullptr);
    addLines(1);
    std::time_t after = std::time(nullptr);
    std::smatch named;
    std::string console = takeNotes();
    ASSERT_TRUE(std::regex_match(
        console, named,
        std::regex(R"(\[Brawlkeeper\] history.csv still cannot be written: its 10001 lines )"
                   R"(waiting are in (history-unsaved-\d{8}-\d{6}\.csv), and every 10000 more )"
                   R"(will go there until it can be\n)")))
        << console;
    EXPECT_TRUE(named[1] == unsavedName(before) || named[1] == unsavedName(after)) << named[1];
    const fs::path unsaved = outputFolder() / named[1].str();

    // The same failure: the next ones join them there without a word.
    addLines(kMostWaiting + 1 + 3);
    EXPECT_EQ(takeNotes(), "");
    auto setAside = [&] {
        std::vector<std::string> lines = splitLines(fromTextOnDisk(readFile(unsaved).value_or("")));
        EXPECT_FALSE(lines.empty());
        if (!lines.empty()) {
            EXPECT_EQ(lines.front(), kHeader);
            lines.erase(lines.begin());
        }
        return untimed(lines);
    };
    EXPECT_EQ(setAside(), madeFrom(0, 2 * (kMostWaiting + 1)));

    // The record written again takes those still waiting, and ends the failure.
    fs::remove(record());
    addLines(1);
    EXPECT_EQ(takeNotes(), "[Brawlkeeper] history.csv written again\n");
    EXPECT_EQ(rows(), madeFrom(2 * (kMostWaiting + 1), 4));

    fs::remove(record());
    fs::create_directory(record());
    addLines(kMostWaiting + 1);
    console = takeNotes();
    EXPECT_TRUE(std::regex_search(console, std::regex("its 10001 lines waiting are in ")))
        << "a new failure is said again: " << console;
}

// On a full disk no file takes the lines: past the most that may wait they
// are shown on the console after a word, and every line of the night is in
// the record or on the console, none twice.
TEST_F(WaitingLines, OnAFullDiskTheConsoleShowsThemAndNoneIsLost) {
    FileFaults faults;
    startHost();
    ASSERT_TRUE(rooted_->loadPlugin(FileFaults::libraryPath()));
    runAll({"bwk_enable 1", "bwk_add blue goals"});
    addLines(2);
    takeOutput();
    faults.failCall(1, true, brawlkeeper::kWritesOnly, FileFaults::Effect::Fail, ENOSPC);
    addLines(kMostWaiting + 1 + 4);
    faults.clear();
    run("bwk_add orange goals");

    std::vector<std::string> console = splitLines(takeOutput());
    std::vector<std::string> notes, shown;
    for (std::string& line : console) {
        ASSERT_TRUE(line.starts_with("[Brawlkeeper] ")) << line;
        line.erase(0, 14);
        (std::regex_search(line, kTime) && line.find(' ') == std::string::npos ? shown : notes)
            .push_back(line);
    }
    const std::string full = std::strerror(ENOSPC);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "cannot write history.csv: " + full), 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "history.csv written again"), 1);
    const std::regex said(
        "history.csv still cannot be written, nor "
        R"(history-unsaved-\d{8}-\d{6}\.csv \()" +
        full +
        R"(\): its 10001 lines waiting follow, and every 10000 more )"
        "will until it can be");
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [&](const std::string& note) { return std::regex_match(note, said); }),
              1)
        << testing::PrintToString(notes);
    EXPECT_EQ(shown.size(), kMostWaiting + 1u);

    // In order: the record's first lines, those shown, then the last few.
    std::vector<std::string> all = *rows();
    std::vector<std::string> fromConsole = untimed(shown);
    all.insert(all.begin() + 2, fromConsole.begin(), fromConsole.end());
    EXPECT_EQ(all, madeFrom(0, kMostWaiting + 7));
}

// The zone is the test process's, which the plugin shares: five and a half
// hours ahead of universal time, a zone with no summer time.
class LocalZone {
  public:
    explicit LocalZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        set(zone);
    }
    ~LocalZone() { set(previous_ ? previous_->c_str() : nullptr); }

  private:
    static void set(const char* zone) {
#ifdef _WIN32
        _putenv_s("TZ", zone ? zone : "");
        _tzset();
#else
        if (zone) {
            setenv("TZ", zone, 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
#endif
    }
    std::optional<std::string> previous_;
};

TEST_F(History, TheTimeIsTheLocalOneWithItsOffsetInHoursAndMinutes) {
    LocalZone zone("BWK-5:30");
    std::time_t before = std::time(nullptr);
    runAll({"bwk_add blue goals", "bwk_reset"});
    std::time_t after = std::time(nullptr);
    auto bytes = readFile(record());
    ASSERT_TRUE(bytes.has_value());
    std::string line = splitLines(fromTextOnDisk(*bytes)).at(1);
    auto expected = [](std::time_t when) {
        std::time_t there = when + 5 * 3600 + 30 * 60;
        std::tm parts = *std::gmtime(&there);
        char text[64];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+05:30,reset,", &parts);
        return std::string(text);
    };
    EXPECT_TRUE(line.starts_with(expected(before)) || line.starts_with(expected(after))) << line;
}

}  // namespace
