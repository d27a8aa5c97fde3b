// [x] a wait for input ended by a stop signal, on whichever thread it waits
// [x] a wait ended by its owner from another thread
#include "stoppable_input.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "stop_signals.h"

namespace hostsim {

#ifdef _WIN32

StoppableInput::StoppableInput(int descriptor) : descriptor_(descriptor) {}

StoppableInput::~StoppableInput() = default;

// Windows runs a signal handler on a thread of its own, and a console read
// ends with Ctrl+C anyway: the check before each read is all a signal needs.
// A stop of the owner's cancels the read.
StoppableInput::int_type StoppableInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (stopped_ || stopSignal() != 0) return traits_type::eof();
    readingThread_.store(GetCurrentThreadId());
    // A stop between the check and the store saw no read to cancel.
    if (stopped_) {
        readingThread_.store(0);
        return traits_type::eof();
    }
    int count = _read(descriptor_, buffer_, sizeof buffer_);
    readingThread_.store(0);
    if (count <= 0 || stopped_ || stopSignal() != 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + count);
    return traits_type::to_int_type(*gptr());
}

bool StoppableInput::stop() {
    stopped_ = true;
    // A cancel that comes before the read has begun finds nothing: it is
    // tried again until the read is over, for about a second.
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        DWORD reading = readingThread_.load();
        if (reading == 0) return true;
        if (HANDLE thread = OpenThread(THREAD_TERMINATE, FALSE, reading)) {
            CancelSynchronousIo(thread);
            CloseHandle(thread);
        }
        Sleep(10);
    }
    return readingThread_.load() == 0;
}

#else

StoppableInput::StoppableInput(int descriptor) : descriptor_(descriptor) {
    if (::pipe(wake_) != 0) return;
    for (int end : wake_) ::fcntl(end, F_SETFD, FD_CLOEXEC);
}

StoppableInput::~StoppableInput() {
    for (int end : wake_) {
        if (end >= 0) ::close(end);
    }
}

StoppableInput::int_type StoppableInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    sigset_t stops, previous;
    sigemptyset(&stops);
    for (int signal : kStopSignals) sigaddset(&stops, signal);
    while (true) {
        // Blocked between the check and the wait, a stop signal is either
        // seen by the check or ends the wait: it cannot slip in between. A
        // signal handled on another thread wakes the wait through the stop
        // descriptor instead.
        pthread_sigmask(SIG_BLOCK, &stops, &previous);
        if (stopped_ || stopSignal() != 0) {
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
            return traits_type::eof();
        }
        // poll passes over a negative descriptor: a pipe that could not be made.
        pollfd waits[] = {
            {descriptor_, POLLIN, 0}, {stopDescriptor(), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        int ready = ppoll(waits, 3, nullptr, &previous);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (ready < 0 && errno == EINTR) continue;
        // Woken by a stop: the check above ends the read.
        if (ready > 0 && waits[0].revents == 0) continue;
        ssize_t count = read(descriptor_, buffer_, sizeof buffer_);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + count);
        return traits_type::to_int_type(*gptr());
    }
}

bool StoppableInput::stop() {
    stopped_ = true;
    if (wake_[1] < 0) return false;
    const char byte = 1;
    ssize_t written;
    while ((written = ::write(wake_[1], &byte, 1)) < 0 && errno == EINTR) {
    }
    return written == 1;
}

#endif

}  // namespace hostsim
