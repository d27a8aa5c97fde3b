// Watches one stream file that counts up, as a text source reading it would
// see it, and records when it first held each value. The folder is watched
// with inotify on a thread of its own that sleeps until the system says the
// file changed, so that the watch costs the program under test no processor
// time it would not spend anyway.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bwkbench {

class StatFileWatch {
  public:
    using Clock = std::chrono::steady_clock;

    // Watches FILE, whose folder must exist, for values up to LAST.
    StatFileWatch(const std::filesystem::path& file, long last);
    ~StatFileWatch();
    StatFileWatch(const StatFileWatch&) = delete;
    StatFileWatch& operator=(const StatFileWatch&) = delete;

    // Waits until the file has held VALUE or more; false when LIMIT passes first.
    bool waitFor(long value, std::chrono::milliseconds limit);
    // When the file first held VALUE or more: the first look that found it.
    // A value the file held too briefly to be seen gets the time of the
    // next one seen, which only ever makes a delay look longer.
    Clock::time_point firstHeld(long value) const;

  private:
    void watch();
    void look(Clock::time_point now);

    std::filesystem::path file_;
    std::string name_;
    int inotify_ = -1;
    int stopPipe_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // firstHeld_[v]: when the file first held v or more; filled in order.
    std::vector<Clock::time_point> firstHeld_;
    long highest_ = -1;
    std::thread thread_;
};

}  // namespace bwkbench
