/*
 * Drives one test's run of the real program: settings go to disk, a fake game starts listening,
 * the program is launched against it, and its files, page and console are then read back. The
 * order matters, because settings and game must exist before the program starts, and the waiting
 * and console helpers dereference the game and the process. Everything is observed from outside,
 * so progress is detected by polling against a deadline. The port chosen while saving settings
 * also decides which start lines are expected.
 */
#include "brawlkeeper_fixture.h"

#include <thread>

#include "feed_client.h"
#include "test_platform.h"
#include "utf8_path.h"

namespace bwktest {

namespace {

using Clock = std::chrono::steady_clock;

std::string pageAddress(std::uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

}  // namespace

// Order must match kStreamFiles, since the result is compared whole: {0,0,1,5,1,0,0,1} with "3:21"
// gives "0","0","1","5","1","0","0","1","3:21".
std::vector<std::string> streamTexts(const Board& board, std::string_view clock) {
    std::vector<std::string> texts;
    for (std::int32_t cell : board) texts.push_back(std::to_string(cell));
    texts.emplace_back(clock);
    return texts;
}

void BrawlkeeperFixture::saveSettings() {
    pagePort_ = freePort();
    saveSettings("bwk_enable \"1\"\nbwk_feed_port \"" + std::to_string(pagePort_) + "\"\n");
}

// Leaves pagePort_ as it was, so with only this overload used it stays 0 and startLines() expects
// the page to be off.
void BrawlkeeperFixture::saveSettings(std::string_view text) {
    fs::create_directories(root() / "cfg");
    writeFile(root() / "cfg" / "config.cfg", text);
}

// Replaces any earlier game, which ends the life of references returned for it.
FakeGame& BrawlkeeperFixture::startGame(GameTransport transport) {
    game_ = std::make_unique<FakeGame>(transport);
    return *game_;
}

void BrawlkeeperFixture::startProgram(std::vector<std::string> more,
                                      const std::vector<EnvironmentChange>& environment,
                                      const StandardStreams& streams) {
    // A first run would open the control page in a browser of this computer.
    std::vector<std::string> args = {"--root", root().string(), "--plugin", pluginPath().string(),
                                     "--no-browser"};
    if (game_) {
        args.push_back("--stats-api");
        args.push_back(game_->address());
    }
    args.insert(args.end(), more.begin(), more.end());
    // Read before the process exists, or a quick connection could be counted as an old one. With 2
    // connections already made, waitConnected(1) then waits for a total of 3.
    connectionsBefore_ = game_ ? game_->connections() : 0;
    program_ = std::make_unique<BrawlkeeperProcess>(args, temp.path(), environment, streams);
}

void BrawlkeeperFixture::waitConnected(int count) {
    ASSERT_TRUE(game_->waitForConnections(connectionsBefore_ + count)) << program_->output();
    // The game has the connection a moment before the program says so.
    const std::string line = "stats api: connected to " + game_->address() + "\n";
    auto end = Clock::now() + std::chrono::seconds(10);
    auto said = [&] {
        // The output belongs to this process alone, so its lines are compared with count directly,
        // without connectionsBefore_. The newline in the searched text keeps a half-written line
        // from counting.
        std::string output = program_->output();
        int found = 0;
        for (auto at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) {
            ++found;
        }
        return found >= count;
    };
    while (!said()) {
        ASSERT_LT(Clock::now(), end) << program_->output();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void BrawlkeeperFixture::type(std::string_view lines) {
    ASSERT_TRUE(program_->send(lines));
}

ProcessResult BrawlkeeperFixture::stop() {
    program_->closeInput();
    return program_->finish();
}

bool BrawlkeeperFixture::waitForStreams(const Board& board, std::string_view clock) {
    const std::vector<std::string> wanted = streamTexts(board, clock);
    auto end = Clock::now() + std::chrono::seconds(10);
    // The files are read one after another, so a pass may mix old and new values; only a pass
    // where all nine match ends the wait.
    while (streams() != wanted) {
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<std::string> BrawlkeeperFixture::streams() const {
    std::vector<std::string> texts;
    for (const char* file : kStreamFiles) {
        // A missing file becomes "-", which keeps the positions aligned and equals no number.
        texts.push_back(readFile(outputFolder() / file).value_or("-"));
    }
    return texts;
}

std::vector<std::string> BrawlkeeperFixture::historyLines() const {
    std::vector<std::string> lines;
    std::string record = fromTextOnDisk(readFile(outputFolder() / "history.csv").value_or(""));
    for (const std::string& line : splitLines(record)) {
        if (line.starts_with("time,")) continue;
        // "T,a,b" becomes "a,b". A line without a comma stays whole, because npos + 1 wraps to 0.
        lines.push_back(line.substr(line.find(',') + 1));
    }
    return lines;
}

// Gives JSON null for a status other than 200 or a body that does not parse.
boost::json::value BrawlkeeperFixture::pageState() const {
    HttpReply reply = httpRequest(pagePort_, "GET", "/state.json");
    if (reply.status != 200) return nullptr;
    boost::system::error_code error;
    boost::json::value state = boost::json::parse(reply.body, error);
    if (error) return nullptr;
    if (state.is_object()) state.as_object().erase("seq");
    return state;
}

std::vector<std::string> BrawlkeeperFixture::consoleLines() const {
    return splitLines(program_->output());
}

std::vector<std::string> BrawlkeeperFixture::linesAfterStart() const {
    std::vector<std::string> lines = consoleLines();
    std::vector<std::string> start = startLines();
    auto last = std::find(lines.begin(), lines.end(), start.back());
    // Without the marker line the whole output is returned, so a failed comparison shows
    // everything that was printed.
    if (last == lines.end()) return lines;
    return {last + 1, lines.end()};
}

std::vector<std::string> BrawlkeeperFixture::startLines() const {
    std::vector<std::string> lines;
    if (pagePort_ != 0) lines.push_back("[Brawlkeeper] feed: " + pageAddress(pagePort_));
    lines.push_back("brawlkeeper: reading the game's Stats API at " + game_->address());
    lines.push_back("brawlkeeper: stream files and history.csv in " +
                    hostsim::utf8Text(outputFolder()));
    // Must remain the last entry: linesAfterStart() cuts the output after start.back().
    lines.push_back(pagePort_ != 0
                        ? "brawlkeeper: live page at " + pageAddress(pagePort_)
                        : "brawlkeeper: the live page is off (bwk_feed_port 8950 serves it)");
    return lines;
}

}  // namespace bwktest
