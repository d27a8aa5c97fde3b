// The console read on a thread of its own: lines handed on in order with
// their numbers, the end said once, and a wait on an open pipe ended by its
// owner or by a stop signal handled on another thread.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#endif

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "console_reader.h"
#include "platform.h"
#include "stop_signals.h"

namespace {

using namespace hostsim;
using namespace std::chrono_literals;

// A pipe whose write end the test holds; closed at the end of the test, or
// before to end the input.
struct Pipe {
    Pipe() {
#ifdef _WIN32
        EXPECT_EQ(_pipe(ends, 4096, _O_BINARY), 0);
#else
        EXPECT_EQ(pipe(ends), 0);
#endif
    }
    ~Pipe() {
        closeWriteEnd();
        closeEnd(ends[0]);
    }
    void write(const std::string& text) {
#ifdef _WIN32
        EXPECT_EQ(_write(ends[1], text.data(), static_cast<unsigned>(text.size())),
                  static_cast<int>(text.size()));
#else
        EXPECT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
#endif
    }
    void closeWriteEnd() {
        closeEnd(ends[1]);
    }
    static void closeEnd(int& end) {
        if (end < 0) return;
#ifdef _WIN32
        _close(end);
#else
        ::close(end);
#endif
        end = -1;
    }
    int ends[2] = {-1, -1};
};

// What the reader handed on, waited for from the test's thread.
struct Received {
    ConsoleReader::Handlers handlers() {
        return {[this](ConsoleLine line) {
                    std::lock_guard hold(mutex);
                    lines.push_back(std::to_string(line.number) + ":" + line.text);
                    changed.notify_all();
                },
                [this] {
                    std::lock_guard hold(mutex);
                    ++ends;
                    changed.notify_all();
                }};
    }
    bool waitFor(std::size_t lineCount, int endCount) {
        std::unique_lock hold(mutex);
        return changed.wait_for(hold, 10s,
                                [&] { return lines.size() >= lineCount && ends >= endCount; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
    int ends = 0;
};

TEST(ConsoleReader, HandsOnEachLineWithItsNumberAndSaysOnceWhenTheInputEnds) {
    Pipe pipe;
    Received received;
    ConsoleReader reader(pipe.ends[0], received.handlers());
    pipe.write("bwk_add blue goals 1\nsecond\r\n");
    ASSERT_TRUE(received.waitFor(2, 0));
    pipe.write("\nno line end");
    pipe.closeWriteEnd();
    ASSERT_TRUE(received.waitFor(4, 1));
    reader.stop();
    std::lock_guard hold(received.mutex);
    EXPECT_EQ(received.lines, (std::vector<std::string>{"1:bwk_add blue goals 1", "2:second\r",
                                                        "3:", "4:no line end"}));
    EXPECT_EQ(received.ends, 1);
}

TEST(ConsoleReader, StopEndsAWaitOnAnOpenPipeAndNothingIsHandedOnAfterIt) {
    Pipe pipe;
    Received received;
    ConsoleReader reader(pipe.ends[0], received.handlers());
    pipe.write("one\n");
    ASSERT_TRUE(received.waitFor(1, 0));
    auto start = std::chrono::steady_clock::now();
    reader.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    pipe.write("two\n");
    std::this_thread::sleep_for(50ms);
    std::lock_guard hold(received.mutex);
    EXPECT_EQ(received.lines, std::vector<std::string>{"1:one"});
    EXPECT_EQ(received.ends, 0) << "a stop of the owner's is no end of the input";
}

#ifndef _WIN32
// In a process of its own: a stop asked for cannot be taken back. raise()
// runs the handler on the test's thread, so only the stop descriptor can end
// the reader's wait.
TEST(ConsoleReaderDeathTest, AStopSignalHandledOnAnotherThreadEndsTheWait) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            stopOnSignals();
            Pipe pipe;
            Received received;
            ConsoleReader reader(pipe.ends[0], received.handlers());
            pipe.write("one\n");
            if (!received.waitFor(1, 0)) std::_Exit(3);
            std::raise(SIGTERM);
            bool ended = received.waitFor(1, 1);
            std::_Exit(ended && stopSignal() == SIGTERM ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
