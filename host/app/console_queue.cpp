// [x] lines handed to a writer thread, bounded, the dropped ones counted and said
// [x] kept lines never dropped, a gone reader ending the run, a failure reported once
// [x] the waiting lines written at the exit while the console takes them
#include "console_queue.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "console_output.h"
#include "stop_signals.h"

namespace hostsim {

namespace {

// A line's part handed on at once when a line grows this long unended.
constexpr std::size_t kLongestHeldPart = 64 * 1024;
// At most this much is written at once.
constexpr std::size_t kLargestWrite = 64 * 1024;

}  // namespace

// What the writing thread shares with the writers, under its mutex.
struct QueuedConsole::Shared {
    int descriptor;
    std::string program;
    std::string what;
    std::size_t limit;
    std::vector<std::string> keptStarts;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> waiting;
    std::size_t waitingBytes = 0;  // with the part being written
    bool writing = false;
    unsigned long long writes = 0;  // the writes done, for a waiter to see progress
    unsigned long long dropped = 0;
    bool lineDropped = false;  // the line being handed on is dropped
    bool lineOpen = false;     // a part of it was handed on
    bool gone = false;         // its reader is gone: nothing more is written
    // A failure to report on the errors' console, once.
    std::string failure;
    bool failureReported = false;
    QueuedConsole* errors = nullptr;

    // Under the mutex: the count of dropped lines, before what comes next.
    void sayDropped() {
        if (dropped == 0) return;
        std::string notice = program + ": " + std::to_string(dropped) +
                             " console lines were dropped: nothing read the console\n";
        dropped = 0;
        waitingBytes += notice.size();
        waiting.push_back(std::move(notice));
    }

    void write();
};

void QueuedConsole::Shared::write() {
    std::unique_lock hold(mutex);
    while (true) {
        changed.wait(hold, [&] { return !waiting.empty(); });
        std::string part;
        while (!waiting.empty() && part.size() < kLargestWrite) {
            part += waiting.front();
            waiting.pop_front();
        }
        writing = true;
        hold.unlock();
        const char* data = part.data();
        std::size_t left = part.size();
        int failed = 0;
        while (left > 0 && failed == 0) failed = writePart(descriptor, data, left, left);
        if (failed == -1) requestStop(kBrokenPipe);
        hold.lock();
        writing = false;
        ++writes;
        waitingBytes -= part.size();
        if (failed == -1) {
            gone = true;
            waiting.clear();
            waitingBytes = 0;
        } else if (failed != 0 && !failureReported) {
            failureReported = true;
            failure = program + ": cannot write " + what + ": " + std::strerror(failed);
        }
        // Not inside a line whose first part is written already.
        if (waiting.empty() && !gone && !lineOpen) sayDropped();
        // The report goes out from this thread: a console of its own takes it.
        if (!failure.empty() && errors != nullptr) {
            std::string report = std::move(failure);
            failure.clear();
            QueuedConsole* target = errors;
            hold.unlock();
            target->sayLine(report);
            hold.lock();
        }
        changed.notify_all();
    }
}

QueuedConsole::QueuedConsole(int descriptor, std::string program, std::string what,
                             std::size_t limit)
    : shared_(std::make_shared<Shared>()) {
    shared_->descriptor = descriptor;
    shared_->program = std::move(program);
    shared_->what = std::move(what);
    shared_->limit = limit;
    std::thread([shared = shared_] { shared->write(); }).detach();
}

QueuedConsole::~QueuedConsole() = default;

void QueuedConsole::reportFailuresTo(QueuedConsole* errors) {
    std::lock_guard hold(shared_->mutex);
    shared_->errors = errors;
}

void QueuedConsole::keepLinesStartingWith(std::string start) {
    std::lock_guard hold(shared_->mutex);
    shared_->keptStarts.push_back(std::move(start));
}

void QueuedConsole::sayLine(std::string_view line) {
    std::lock_guard hold(shared_->mutex);
    if (shared_->gone) return;
    std::string whole(line);
    whole += '\n';
    shared_->waitingBytes += whole.size();
    shared_->waiting.push_back(std::move(whole));
    shared_->changed.notify_all();
}

bool QueuedConsole::waitWritten(std::chrono::milliseconds quiet) {
    sync();
    std::unique_lock hold(shared_->mutex);
    while (shared_->waitingBytes > 0 && !shared_->gone) {
        unsigned long long writes = shared_->writes;
        if (!shared_->changed.wait_for(hold, quiet, [&] {
                return shared_->writes != writes || shared_->waitingBytes == 0;
            })) {
            return false;
        }
    }
    return true;
}

QueuedConsole::int_type QueuedConsole::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

std::streamsize QueuedConsole::xsputn(const char* text, std::streamsize count) {
    std::string_view bytes(text, static_cast<std::size_t>(count));
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::size_t taken = end == std::string_view::npos ? bytes.size() : end + 1;
        line_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        if (end != std::string_view::npos) {
            handOn(true);
        } else if (line_.size() >= kLongestHeldPart) {
            handOn(false);
        }
    }
    return count;
}

int QueuedConsole::sync() {
    if (!line_.empty()) handOn(false);
    return 0;
}

void QueuedConsole::handOn(bool lineEnds) {
    Shared& shared = *shared_;
    std::lock_guard hold(shared.mutex);
    if (!shared.lineOpen) {
        // A line's fate is decided by its first part: it waits whole, or
        // not at all.
        bool kept = false;
        for (const std::string& start : shared.keptStarts) kept = kept || line_.starts_with(start);
        bool room = shared.waitingBytes + line_.size() <= shared.limit;
        shared.lineDropped = !shared.gone && !kept && !room;
        if (shared.lineDropped) {
            ++shared.dropped;
        } else if (room) {
            shared.sayDropped();
        }
    }
    shared.lineOpen = !lineEnds;
    if (!shared.lineDropped && !shared.gone) {
        shared.waitingBytes += line_.size();
        shared.waiting.push_back(std::move(line_));
        shared.changed.notify_all();
    }
    line_.clear();
}

namespace {

QueuedConsole* queuedOutput = nullptr;
QueuedConsole* queuedErrors = nullptr;

// Standard error is waited for less: when it is the same stalled pipe as
// standard output, the end must not wait twice.
void writeWhatWaits() {
    if (queuedOutput != nullptr) queuedOutput->waitWritten(std::chrono::seconds(1));
    if (queuedErrors != nullptr) queuedErrors->waitWritten(std::chrono::milliseconds(250));
}

}  // namespace

void queueStandardStreams(std::string_view program) {
    // Never destroyed: the streams are written to until the process's last
    // moment, and a writer blocked for good must not hold the exit.
    queuedErrors = new QueuedConsole(2, std::string(program), "standard error");
    queuedOutput = new QueuedConsole(1, std::string(program), "standard output");
    queuedOutput->reportFailuresTo(queuedErrors);
    std::cout.rdbuf(queuedOutput);
    std::cerr.rdbuf(queuedErrors);
    std::atexit(writeWhatWaits);
}

QueuedConsole* queuedStandardOutput() {
    return queuedOutput;
}

}  // namespace hostsim
