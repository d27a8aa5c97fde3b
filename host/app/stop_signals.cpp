// [x] one flag a signal, read strongest first
// [x] a descriptor that wakes every waiting thread once a stop came
#include "stop_signals.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#endif

#include <iterator>

namespace hostsim {
namespace {

constexpr std::size_t kStopCount = std::size(kStopSignals);
// One flag a signal, so that a handler only ever stores to its own.
volatile std::sig_atomic_t requestedStops[kStopCount] = {};

#ifndef _WIN32
// The write end of the stop descriptor's pipe, once it exists. Lock-free, so
// a handler may read it.
std::atomic<int> stopWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// The pipe of the stop descriptor: its read end is handed out, its write end
// written once for each stop asked for. Never closed: it lasts as long as the
// process, as the signal handlers do.
int makeStopPipe() {
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    for (int end : ends) ::fcntl(end, F_SETFD, FD_CLOEXEC);
    // A full pipe is readable all the same: a write that would wait is dropped.
    ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    stopWriteEnd.store(ends[1]);
    return ends[0];
}

void wakeStopWaits() {
    int writeEnd = stopWriteEnd.load();
    if (writeEnd < 0) return;
    int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(writeEnd, &byte, 1);
    errno = saved;
}
#else
// A console read ends with Ctrl+C by itself, and other waits are ended by
// their owners (StoppableInput::stop) or watch the stop event.
void wakeStopWaits() {
    if (HANDLE event = stopEvent(); event != nullptr) SetEvent(event);
}
#endif

}  // namespace

void requestStop(int signal) {
    for (std::size_t i = 0; i < kStopCount; ++i) {
        if (kStopSignals[i] != signal) continue;
        requestedStops[i] = 1;
        wakeStopWaits();
    }
}

int stopSignal() {
    for (std::size_t i = 0; i < kStopCount; ++i) {
        if (requestedStops[i] != 0) return kStopSignals[i];
    }
    return 0;
}

#ifndef _WIN32
int stopDescriptor() {
    static const int readEnd = makeStopPipe();
    return readEnd;
}
#else
void* stopEvent() {
    // Manual reset: once set, every wait on it ends at once. Never closed.
    static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}
#endif

}  // namespace hostsim
