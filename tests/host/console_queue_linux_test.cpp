// brawlkeeper's queued console against a pipe nobody reads, made as small as
// the system allows: the lines beyond the bound are dropped whole and
// counted exactly, a line marked to be kept never is, and the count comes
// once the pipe takes lines again, before anything said after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <regex>
#include <string>

#include "console_queue.h"
#include "harness.h"

namespace {

using namespace hostsim;

TEST(QueuedConsole, ALineMarkedToBeKeptIsNeverDroppedAndTheOthersAreCounted) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    QueuedConsole console(ends[1], "prog", "standard output", 256);
    console.keepLinesStartingWith("keep: ");
    std::ostream out(&console);
    int kept = 0;
    for (int i = 0; i < 2000; ++i) {
        if (i % 40 == 0) {
            out << "keep: " << kept++ << "\n";
        } else {
            out << "line " << i << '\n';
        }
    }

    // Read until the console has written all it kept, then a line said in
    // two parts after it.
    std::string read;
    auto readUntil = [&](const std::string& text) {
        char chunk[4096];
        pollfd ready{ends[0], POLLIN, 0};
        while ((text.empty() || read.find(text) == std::string::npos) &&
               poll(&ready, 1, text.empty() ? 1000 : 2000) == 1) {
            ssize_t got = ::read(ends[0], chunk, sizeof chunk);
            if (got <= 0) break;
            read.append(chunk, static_cast<std::size_t>(got));
        }
    };
    readUntil("");
    out << "last " << std::flush;
    out << "words\n";
    readUntil("last words\n");
    EXPECT_TRUE(console.waitWritten(std::chrono::seconds(1)));
    ::close(ends[0]);

    int keptSeen = 0, others = 0;
    unsigned long dropped = 0;
    const std::regex notice("prog: ([0-9]+) console lines were dropped: nothing read the console");
    std::smatch found;
    for (const std::string& line : bwktest::splitLines(read)) {
        if (line.starts_with("keep: ")) {
            EXPECT_EQ(line, "keep: " + std::to_string(keptSeen++));
        } else if (std::regex_match(line, found, notice)) {
            // Once for each run of dropped lines.
            dropped += std::stoul(found[1].str());
        } else if (line != "last words") {
            EXPECT_TRUE(line.starts_with("line ")) << line;
            ++others;
        }
    }
    EXPECT_EQ(keptSeen, kept);
    EXPECT_GT(dropped, 0u);
    EXPECT_EQ(static_cast<unsigned long>(others) + dropped, 2000u - kept);
    // The line said in two parts comes whole, last. Whether a count comes
    // just before it depends on whether the writer thread got a turn while
    // the lines were said, so the counts are checked above, by their sum.
    EXPECT_TRUE(read.ends_with("\nlast words\n")) << read.substr(0, 300);
}

}  // namespace
