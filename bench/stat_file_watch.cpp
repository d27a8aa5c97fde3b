/*
 * Dates the growth of a number in a file. The constructor sets up the folder watch, looks once at
 * the file and starts the thread. That thread sleeps in poll and turns a batch of events naming
 * the file into one look, which dates newly reached values under the mutex. Callers on other
 * threads take the same mutex, normally in waitFor first and then in firstHeld, which throws for a
 * value not yet reached.
 */
#include "stat_file_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <charconv>
#include <stdexcept>

namespace bwkbench {

StatFileWatch::StatFileWatch(const std::filesystem::path& file, long last)
    : file_(file), name_(file.filename().string()), firstHeld_(static_cast<std::size_t>(last) + 1) {
    inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify_ < 0) throw std::runtime_error("inotify is not available");
    // Rewritten in place or replaced by a rename: either is a change of the file.
    const std::uint32_t events = IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;
    // The folder is watched because a watch on the file itself would stay with the old inode after
    // a rename.
    if (inotify_add_watch(inotify_, file.parent_path().c_str(), events) < 0 ||
        pipe2(stopPipe_, O_CLOEXEC) != 0) {
        close(inotify_);
        throw std::runtime_error("cannot watch " + file.parent_path().string());
    }
    // Looking after the watch is set loses no change: a later write is already queued for the
    // thread.
    look(Clock::now());
    thread_ = std::thread([this] { watch(); });
}

StatFileWatch::~StatFileWatch() {
    char stop = 0;
    if (write(stopPipe_[1], &stop, 1) != 1) thread_.detach();
    if (thread_.joinable()) thread_.join();
    close(stopPipe_[0]);
    close(stopPipe_[1]);
    close(inotify_);
}

void StatFileWatch::watch() {
    alignas(inotify_event) char buffer[16 * 1024];
    pollfd waits[2] = {{inotify_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    for (;;) {
        if (poll(waits, 2, -1) < 0) continue;
        if (waits[1].revents != 0) return;
        Clock::time_point now = Clock::now();
        bool ours = false;
        ssize_t size;
        // The descriptor does not block, so the loop ends once the queue is empty.
        while ((size = read(inotify_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + size;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                if (event->len > 0 && name_ == event->name) ours = true;
                at += sizeof(inotify_event) + event->len;
            }
        }
        if (ours) look(now);
    }
}

void StatFileWatch::look(Clock::time_point now) {
    char text[32];
    int handle = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) return;
    ssize_t size = read(handle, text, sizeof text);
    close(handle);
    long value = -1;
    // A rewrite can be caught while the file is empty; its write brings another event.
    if (size <= 0 || std::from_chars(text, text + size, value).ec != std::errc()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (value <= highest_) return;
    long last = static_cast<long>(firstHeld_.size()) - 1;
    // With highest_ 1, last 3 and 5 read, slots 2 and 3 get this time and highest_ becomes 5.
    for (long v = highest_ + 1; v <= std::min(value, last); ++v) {
        firstHeld_[static_cast<std::size_t>(v)] = now;
    }
    highest_ = value;
    changed_.notify_all();
}

bool StatFileWatch::waitFor(long value, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return highest_ >= value; });
}

StatFileWatch::Clock::time_point StatFileWatch::firstHeld(long value) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (value > highest_) throw std::logic_error("the file never held the value");
    return firstHeld_.at(static_cast<std::size_t>(value));
}

}  // namespace bwkbench
