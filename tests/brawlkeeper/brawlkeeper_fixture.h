// brawlkeeper as a streamer runs it: the real program and the real plugin
// over a fresh root, read from a fake game on a free loopback port, its
// console typed into, its files, its record and its live page read back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <boost/json.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake_game.h"
#include "harness.h"

namespace bwktest {

// The board as the eight stat files hold it, in table order: blue's
// demolitions, exterminations, goals and points, then orange's.
using Board = std::array<std::int32_t, 8>;

// The board's eight files and the clock file, as text, for one comparison.
std::vector<std::string> streamTexts(const Board& board, std::string_view clock);

class BrawlkeeperFixture : public ::testing::Test {
  protected:
    // The saved settings the next start reads: the board switched on and the
    // live page on a free port, so that no test needs the port of a first run.
    void saveSettings();
    void saveSettings(std::string_view text);
    // A fake game on a free loopback port, listening at once.
    FakeGame& startGame(GameTransport transport);
    // The program over root(), reading the game started last, with the plugin
    // as built and no browser opened; more arguments after those.
    void startProgram(std::vector<std::string> more = {},
                      const std::vector<EnvironmentChange>& environment = {},
                      const StandardStreams& streams = {});
    // Waits until the program has connected `count` times since its start,
    // and said so.
    void waitConnected(int count = 1);
    // Types lines at the program's console.
    void type(std::string_view lines);
    // Ends the program's input and waits for its end.
    ProcessResult stop();

    // Waits until the stream files hold the board and the clock; false when
    // they do not within a few seconds. A session ends with a clock message
    // of its own, so that the clock's value says that all before it was read.
    bool waitForStreams(const Board& board, std::string_view clock);
    // The stream files as they are: the eight stat files, then the clock.
    std::vector<std::string> streams() const;
    // history.csv's lines after its header, each without its time.
    std::vector<std::string> historyLines() const;
    // The live page's state, without its sequence number.
    boost::json::value pageState() const;
    // The console lines so far, and the same with the start's lines left out
    // (those up to and including the page's line).
    std::vector<std::string> consoleLines() const;
    std::vector<std::string> linesAfterStart() const;
    // The lines the program starts with over root(), for the game started last.
    std::vector<std::string> startLines() const;

    fs::path root() const { return temp.path() / "root"; }
    fs::path outputFolder() const { return root() / "data" / "Brawlkeeper"; }
    FakeGame& game() { return *game_; }
    BrawlkeeperProcess& program() { return *program_; }
    std::uint16_t pagePort() const { return pagePort_; }

    TempDir temp;

  private:
    std::unique_ptr<FakeGame> game_;
    std::unique_ptr<BrawlkeeperProcess> program_;
    std::uint16_t pagePort_ = 0;
    int connectionsBefore_ = 0;  // the game's, when the program started
};

}  // namespace bwktest
