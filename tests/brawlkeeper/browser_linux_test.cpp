// A first run opens the control page in the user's browser, through a
// stand-in xdg-open first on PATH that notes the address it is given; later
// runs, and runs with --no-browser, never do.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "brawlkeeper_fixture.h"
#include "feed_client.h"

namespace {

using namespace bwktest;

constexpr const char* kControlPage = "http://127.0.0.1:8950/control";

class FirstRunBrowser : public BrawlkeeperFixture {
  protected:
    FirstRunBrowser() {
        fs::create_directories(bin());
        writeFile(bin() / "xdg-open", "#!/bin/sh\necho \"$1\" >>\"" + opened().string() + "\"\n");
        fs::permissions(bin() / "xdg-open", fs::perms::owner_all);
    }
    fs::path bin() const { return temp.path() / "bin"; }
    fs::path opened() const { return temp.path() / "opened"; }

    // The program over root() with the stand-in first on PATH (or alone on
    // it), its input ended once it has started.
    ProcessResult run(std::vector<std::string> more = {}, bool standInOnPath = true) {
        std::vector<std::string> args = {"--root",      root().string(),
                                         "--plugin",    pluginPath().string(),
                                         "--stats-api", game().address()};
        args.insert(args.end(), more.begin(), more.end());
        const char* path = std::getenv("PATH");
        std::string searched = standInOnPath ? bin().string() + ":" + (path ? path : "")
                                             : (temp.path() / "nothing").string();
        BrawlkeeperProcess process(args, temp.path(), {{"PATH", searched}});
        EXPECT_TRUE(process.waitForOutput("stats api: connected to ")) << process.output();
        process.closeInput();
        return process.finish();
    }
    // What the stand-in was given, once it has had the time to write it.
    std::optional<std::string> openedAddresses() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!fs::exists(opened()) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return readFile(opened());
    }
    std::vector<std::string> brawlkeeperLines(const ProcessResult& result) {
        std::vector<std::string> lines;
        for (const std::string& line : splitLines(result.out)) {
            if (line.starts_with("brawlkeeper: ")) lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(FirstRunBrowser, TheFirstRunOpensTheControlPageOnceItIsServedAndLaterRunsNever) {
    startGame(GameTransport::Tcp);
    // 8950 may be another program's here: then the page is not served.
    std::unique_ptr<PortHolder> notOurs;
    try {
        notOurs = std::make_unique<PortHolder>(8950);
        notOurs.reset();
    } catch (const std::exception&) {
    }
    ProcessResult first = run();
    EXPECT_EQ(first.exitCode, 0) << first.err;
    bool served = first.out.starts_with("[Brawlkeeper] feed: http://127.0.0.1:8950/\n");
    std::vector<std::string> lines = brawlkeeperLines(first);
    ASSERT_FALSE(lines.empty()) << first.out;
    if (served) {
        EXPECT_EQ(lines.back(), "brawlkeeper: opened the control page, " +
                                    std::string(kControlPage) + ", in your browser");
        EXPECT_EQ(openedAddresses(), std::string(kControlPage) + "\n");
    } else {
        EXPECT_EQ(lines.back(), "brawlkeeper: no browser opened: the live page is not served");
    }

    // The settings are saved now: no later run opens it.
    fs::remove(opened());
    ProcessResult later = run();
    EXPECT_EQ(later.exitCode, 0) << later.err;
    EXPECT_EQ(later.out.find("browser"), std::string::npos) << later.out;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(opened()));
}

TEST_F(FirstRunBrowser, APageNotServedOrNoBrowserIsSaidAndTheRunGoesOn) {
    startGame(GameTransport::Tcp);
    {
        // Held here, or by another program already: the page cannot be served.
        std::unique_ptr<PortHolder> holder;
        try {
            holder = std::make_unique<PortHolder>(8950);
        } catch (const std::exception&) {
        }
        ProcessResult result = run();
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(brawlkeeperLines(result).back(),
                  "brawlkeeper: no browser opened: the live page is not served");
        fs::remove_all(root());
    }
    ProcessResult none = run({}, false);
    EXPECT_EQ(none.exitCode, 0) << none.err;
    if (none.out.starts_with("[Brawlkeeper] feed: http://127.0.0.1:8950/\n")) {
        EXPECT_EQ(brawlkeeperLines(none).back(),
                  "brawlkeeper: cannot open a browser (no xdg-open on PATH): open " +
                      std::string(kControlPage) + " in yours");
    }
    fs::remove_all(root());

    ProcessResult refused = run({"--no-browser"});
    EXPECT_EQ(refused.exitCode, 0) << refused.err;
    EXPECT_EQ(refused.out.find("browser"), std::string::npos) << refused.out;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(opened()));
}

}  // namespace
