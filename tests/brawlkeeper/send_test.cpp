// brawlkeeper --send as a Stream Deck's button or a shortcut's key runs it: a
// process of its own that finds the page the brawlkeeper of its root serves
// now, wherever it moved, sends one console line and prints what the plugin
// said; with its standard input left open, since it never reads it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "brawlkeeper_fixture.h"
#include "feed_client.h"

namespace {

using namespace bwktest;
using Clock = std::chrono::steady_clock;

std::string nothingAnswers(std::uint16_t port) {
    const std::string number = std::to_string(port);
    return "brawlkeeper: nothing answers on 127.0.0.1:" + number +
           " (is brawlkeeper running, with bwk_feed_port " + number + "?)\n";
}

class Send : public BrawlkeeperFixture {
  protected:
    // brawlkeeper with these arguments, in a folder of its own so that its
    // output stays apart from the running program's; its input stays open.
    ProcessResult send(std::vector<std::string> args) {
        fs::path dir = temp.path() / ("send-" + std::to_string(++sends_));
        fs::create_directories(dir);
        BrawlkeeperProcess process(args, dir);
        return process.finish(std::chrono::seconds(10));
    }
    // A line for the brawlkeeper of root(), found as a launcher would find it.
    ProcessResult sendLine(std::vector<std::string> words) {
        std::vector<std::string> args = {"--root", root().string(), "--send"};
        args.insert(args.end(), words.begin(), words.end());
        return send(args);
    }
    fs::path pageFile() const { return root() / "page-port.txt"; }
    // Waits until the page's file holds the text, or is gone (nullopt).
    bool waitForPageFile(const std::optional<std::string>& text) {
        auto end = Clock::now() + std::chrono::seconds(10);
        while (readFile(pageFile()) != text) {
            if (Clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

  private:
    int sends_ = 0;
};

// With nothing serving, the port it names is the one it looked for: the
// running page's file, else the saved settings', else the first run's;
// --port names one. It makes nothing in the root, locks nothing, loads nothing.
TEST_F(Send, LooksForThePageWhereTheRootSaysItIs) {
    const std::uint16_t filePort = freePort(), savedPort = freePort(), givenPort = freePort();
    const std::string saved = "bwk_feed_port \"" + std::to_string(savedPort) + "\"\n";
    struct Case {
        const char* name;
        std::optional<std::string> pageFile;
        std::optional<std::string> settings;
        std::vector<std::string> before;  // arguments before --send
        std::uint16_t expected;
    } cases[] = {
        {"the running page's file", std::to_string(filePort) + "\n", saved, {}, filePort},
        {"the saved settings, with no page up", std::nullopt, saved, {}, savedPort},
        {"the saved settings' last line",
         std::nullopt,
         "bwk_feed_port 17\r\n" + saved,
         {},
         savedPort},
        {"a file that names no port", "8950x\n", saved, {}, savedPort},
        {"--port before the root's",
         std::to_string(filePort) + "\n",
         saved,
         {"--port", std::to_string(givenPort)},
         givenPort},
        {"no settings at all", std::nullopt, std::nullopt, {}, 8950},
        {"the page switched off in the settings", std::nullopt, "bwk_feed_port \"0\"\n", {}, 8950},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Another program may serve the first run's port on this computer.
        if (c.expected == 8950 && !connectionRefused(8950)) continue;
        fs::remove_all(root());
        if (c.pageFile || c.settings) fs::create_directories(root() / "cfg");
        if (c.pageFile) writeFile(pageFile(), *c.pageFile);
        if (c.settings) writeFile(root() / "cfg" / "config.cfg", *c.settings);
        std::vector<std::string> args = {"--root", root().string()};
        args.insert(args.end(), c.before.begin(), c.before.end());
        for (const char* word : {"--send", "bwk_add", "blue", "goals", "1"}) args.push_back(word);
        ProcessResult result = send(args);
        EXPECT_EQ(result.exitCode, 3);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, nothingAnswers(c.expected));
        EXPECT_FALSE(fs::exists(root() / "hostsim.lock"));
        EXPECT_FALSE(fs::exists(root() / "data"));
        EXPECT_EQ(fs::exists(root()), c.pageFile || c.settings);
    }
}

TEST_F(Send, ReachesTheRunningPageWhereverItMovesAndSaysWhatThePluginSaid) {
    saveSettings();
    startGame(GameTransport::Tcp);
    startProgram();
    ASSERT_TRUE(program().waitForOutput("brawlkeeper: live page at")) << program().output();
    EXPECT_TRUE(waitForPageFile(std::to_string(pagePort()) + "\n"));

    // The words unquoted, joined by blanks; the line runs as typed.
    ProcessResult added = sendLine({"bwk_add", "blue", "goals", "1"});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.out, "");
    EXPECT_EQ(added.err, "");
    EXPECT_EQ(streams(), streamTexts({0, 0, 1, 5, 0, 0, 0, 0}, "5:00"));
    ProcessResult undone = sendLine({"bwk_undo"});
    EXPECT_EQ(undone.exitCode, 0) << undone.err;
    EXPECT_EQ(undone.out, "undone: bwk_add blue goals 1 (blue 0, orange 0)\n");
    EXPECT_EQ(streams(), streamTexts({0, 0, 0, 0, 0, 0, 0, 0}, "5:00"));

    // Refused: the reason, and nothing ran.
    ProcessResult refused = sendLine({"sim_stat", "Goal", "blue"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_TRUE(refused.err.starts_with("brawlkeeper: ")) << refused.err;
    EXPECT_EQ(refused.err.find("nothing answers"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1) << refused.err;

    // Moved at the console: found where it is now.
    const std::uint16_t moved = freePort();
    type("bwk_feed_port " + std::to_string(moved) + "\n");
    EXPECT_TRUE(waitForPageFile(std::to_string(moved) + "\n"));
    ProcessResult there = sendLine({"bwk_add orange demolitions 2"});
    EXPECT_EQ(there.exitCode, 0) << there.err;
    EXPECT_EQ(streams(), streamTexts({0, 0, 0, 0, 2, 0, 0, 2}, "5:00"));

    // A port that cannot be had closes the page: the saved settings' port is
    // looked at again, where nothing serves now.
    const std::uint16_t taken = freePort();
    {
        PortHolder other(taken);
        type("bwk_feed_port " + std::to_string(taken) + "\n");
        EXPECT_TRUE(waitForPageFile(std::nullopt));
    }
    ProcessResult nowhere = sendLine({"bwk_undo"});
    EXPECT_EQ(nowhere.exitCode, 3);
    EXPECT_EQ(nowhere.err, nothingAnswers(pagePort()));

    // Back up, then switched off, which the plugin does without a word.
    type("bwk_feed_port " + std::to_string(moved) + "\n");
    EXPECT_TRUE(waitForPageFile(std::to_string(moved) + "\n"));
    type("bwk_feed_port 0\n");
    EXPECT_TRUE(waitForPageFile(std::nullopt));
    type("bwk_feed_port " + std::to_string(moved) + "\n");
    EXPECT_TRUE(waitForPageFile(std::to_string(moved) + "\n"));

    ProcessResult end = stop();
    EXPECT_EQ(end.exitCode, 0) << end.err;
    EXPECT_FALSE(fs::exists(pageFile()));
}

// A file that a killed run left is not taken for a page, and a second run
// refused on the same root leaves the first one's file alone.
TEST_F(Send, ThePageFileIsTheRunningOnesOnly) {
    fs::create_directories(root());
    writeFile(pageFile(), "1\n");
    saveSettings();
    startGame(GameTransport::Tcp);
    startProgram();
    ASSERT_TRUE(program().waitForOutput("brawlkeeper: live page at")) << program().output();
    EXPECT_TRUE(waitForPageFile(std::to_string(pagePort()) + "\n"));

    fs::path other = temp.path() / "second";
    fs::create_directories(other);
    BrawlkeeperProcess second({"--root", root().string(), "--plugin", pluginPath().string()},
                              other);
    second.closeInput();
    EXPECT_EQ(second.finish().exitCode, 2);
    EXPECT_EQ(readFile(pageFile()), std::to_string(pagePort()) + "\n");

    stop();
    EXPECT_FALSE(fs::exists(pageFile()));
}

}  // namespace
