// [x] scripts and an interactive console, line by line
// [x] stopping between two lines, also while waiting for input
#include "script.h"

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <iterator>

#include "file_reading.h"
#include "host.h"

namespace hostsim {
namespace {

constexpr std::size_t kStopCount = std::size(kStopSignals);
// One flag a signal, so that a handler only ever stores to its own.
volatile std::sig_atomic_t requestedStops[kStopCount] = {};

}  // namespace

void requestStop(int signal) {
    for (std::size_t i = 0; i < kStopCount; ++i) {
        if (kStopSignals[i] == signal) requestedStops[i] = 1;
    }
}

int stopSignal() {
    for (std::size_t i = 0; i < kStopCount; ++i) {
        if (requestedStops[i] != 0) return kStopSignals[i];
    }
    return 0;
}

#ifdef _WIN32
// Windows runs a signal handler on a thread of its own, and a console read
// ends with Ctrl+C anyway: the check before each read is all there is.
StoppableInput::int_type StoppableInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (stopSignal() != 0) return traits_type::eof();
    int count = _read(descriptor_, buffer_, sizeof buffer_);
    if (count <= 0 || stopSignal() != 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + count);
    return traits_type::to_int_type(*gptr());
}
#else
StoppableInput::int_type StoppableInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    sigset_t stops, previous;
    sigemptyset(&stops);
    for (int signal : kStopSignals) sigaddset(&stops, signal);
    while (true) {
        // Blocked between the check and the wait, a stop signal is either
        // seen by the check or ends the wait: it cannot slip in between.
        sigprocmask(SIG_BLOCK, &stops, &previous);
        if (stopSignal() != 0) {
            sigprocmask(SIG_SETMASK, &previous, nullptr);
            return traits_type::eof();
        }
        pollfd input{descriptor_, POLLIN, 0};
        int ready = ppoll(&input, 1, nullptr, &previous);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (ready < 0 && errno == EINTR) continue;
        ssize_t count = read(descriptor_, buffer_, sizeof buffer_);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + count);
        return traits_type::to_int_type(*gptr());
    }
}
#endif

ScriptEnd runScript(Host& host, std::istream& lines, const std::string& name, bool interactive) {
    std::string line;
    for (int number = 1;; ++number) {
        if (stopSignal() != 0) return ScriptEnd::Stopped;
        // The prompt is not console output: standard output stays the console alone.
        if (interactive) host.err() << "> " << std::flush;
        if (!std::getline(lines, line)) break;
        // A line read while the stop came may be cut short; it never started.
        if (stopSignal() != 0) return ScriptEnd::Stopped;
        // Editors on the game's platform like to start a text file with a byte-order mark.
        std::string_view text = number == 1 ? withoutByteOrderMark(line) : line;
        if (auto error = host.console().execute(text)) {
            host.err() << "hostsim: " << name << ':' << number << ": " << *error << '\n';
            if (!interactive) return ScriptEnd::Failed;
        }
        host.out().flush();
    }
    if (stopSignal() != 0) return ScriptEnd::Stopped;
    if (interactive) host.err() << '\n';
    return ScriptEnd::Finished;
}

}  // namespace hostsim
