#include "console_output.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <limits.h>
#include <poll.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "stop_signals.h"

namespace hostsim {

namespace {

long long writeSome(int descriptor, const char* data, std::size_t size) {
#ifdef _WIN32
    return ::_write(descriptor, data, static_cast<unsigned>(size));
#else
    return ::write(descriptor, data, size);
#endif
}

// True when a write failed because nobody reads the other end any more.
bool readerGone(int error) {
#ifdef _WIN32
    // The C runtime does not always say EPIPE for a pipe closed at its other end.
    DWORD system = GetLastError();
    if (system == ERROR_NO_DATA || system == ERROR_BROKEN_PIPE) return true;
#endif
    return error == EPIPE;
}

// How long a stopped run waits for a console that takes nothing.
constexpr int kStoppedWaitMs = 1000;

#ifndef _WIN32

// Waits until the descriptor takes a write: false when a stop came and it
// took nothing for a second since. Before a stop the wait is as long as the
// reader likes, but a stop signal ends it, which a blocked write would not.
bool waitUntilWritable(int descriptor) {
    while (true) {
        bool stopped = stopSignal() != 0;
        pollfd waits[] = {{descriptor, POLLOUT, 0}, {stopped ? -1 : stopDescriptor(), POLLIN, 0}};
        int ready = ::poll(waits, 2, stopped ? kStoppedWaitMs : -1);
        if (ready < 0 && errno == EINTR) continue;
        // A failure of poll itself leaves the write to say what is wrong.
        if (ready < 0 || waits[0].revents != 0) return true;
        if (stopped) return false;
    }
}
#endif

}  // namespace

int writePart(int descriptor, const char*& data, std::size_t& left, std::size_t limit) {
    long long written = writeSome(descriptor, data, std::min(left, limit));
    if (written > 0) {
        data += written;
        left -= static_cast<std::size_t>(written);
        return 0;
    }
    int error = written < 0 ? errno : EIO;
    if (error == EINTR) return 0;
    return written < 0 && readerGone(error) ? -1 : error;
}

ConsoleOutput::ConsoleOutput(int descriptor, std::ostream& errors, std::string program)
    : descriptor_(descriptor), errors_(errors), program_(std::move(program)) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

ConsoleOutput::~ConsoleOutput() {
    sync();
#ifdef _WIN32
    if (watch_.joinable()) {
        SetEvent(closing_);
        watch_.join();
    }
    if (closing_ != nullptr) CloseHandle(closing_);
#endif
}

#ifdef _WIN32
// At the first write, not before: a program whose streams are queued
// (brawlkeeper) never writes here, and needs no watch.
void ConsoleOutput::startWatch() {
    if (watch_.joinable() || stopEvent() == nullptr) return;
    if (closing_ == nullptr) closing_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (closing_ != nullptr) watch_ = std::thread([this] { watchWrites(); });
}

// A write to a pipe nobody reads waits in WriteFile, which no signal
// interrupts: Windows runs a stop's handler on a thread of its own. So this
// thread, woken by the stop, cancels a write that has taken nothing for a
// second since the stop (or since it began, if later), and the rest of the
// run's output is dropped, as on POSIX. It looks again while the write
// lasts: a cancel that came before the write began cancels nothing.
void ConsoleOutput::watchWrites() {
    constexpr DWORD kLookMs = 50;
    HANDLE wakes[] = {static_cast<HANDLE>(stopEvent()), closing_};
    if (WaitForMultipleObjects(2, wakes, FALSE, INFINITE) != WAIT_OBJECT_0) return;
    const ULONGLONG stoppedAt = GetTickCount64();
    while (WaitForSingleObject(closing_, kLookMs) == WAIT_TIMEOUT) {
        ULONGLONG began = writeBegan_.load();
        if (began == 0 ||
            GetTickCount64() - std::max(began, stoppedAt) < ULONGLONG{kStoppedWaitMs}) {
            continue;
        }
        abandoned_ = true;
        if (HANDLE writer = OpenThread(THREAD_TERMINATE, FALSE, writer_.load());
            writer != nullptr) {
            CancelSynchronousIo(writer);
            CloseHandle(writer);
        }
    }
}
#endif

ConsoleOutput::int_type ConsoleOutput::overflow(int_type c) {
    drain();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int ConsoleOutput::sync() {
    drain();
    return 0;
}

void ConsoleOutput::drain() {
    const char* data = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_, buffer_ + sizeof buffer_);
    while (left > 0 && !readerGone_ && !abandoned_) {
#ifndef _WIN32
        if (!waitUntilWritable(descriptor_)) {
            // Stopped, and nobody reads: the rest of the run's output is dropped.
            abandoned_ = true;
            return;
        }
        // At most what a pipe that is writable takes without a wait.
        int failed = writePart(descriptor_, data, left, PIPE_BUF);
#else
        startWatch();
        writer_ = GetCurrentThreadId();
        writeBegan_ = std::max<ULONGLONG>(GetTickCount64(), 1);
        int failed = writePart(descriptor_, data, left, left);
        writeBegan_ = 0;
        // Cancelled by the watch, or taken just as it gave up.
        if (abandoned_) return;
#endif
        if (failed == 0) continue;
        if (failed == -1) {
            // Nobody reads any more: end the run, and write nothing more.
            readerGone_ = true;
            requestStop(kBrokenPipe);
            return;
        }
        if (!reported_) {
            reported_ = true;
            errors_ << program_ << ": cannot write standard output: " << std::strerror(failed)
                    << '\n'
                    << std::flush;
        }
        return;
    }
}

}  // namespace hostsim
