#include "console_output.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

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

}  // namespace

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
    while (left > 0 && !readerGone_) {
        long long written = writeSome(descriptor_, data, left);
        if (written > 0) {
            data += written;
            left -= static_cast<std::size_t>(written);
            continue;
        }
        int error = written < 0 ? errno : EIO;
        if (error == EINTR) continue;
        if (written < 0 && readerGone(error)) {
            // Nobody reads any more: end the run, and write nothing more.
            readerGone_ = true;
            requestStop(kBrokenPipe);
            return;
        }
        if (!reported_) {
            reported_ = true;
            errors_ << program_ << ": cannot write standard output: " << std::strerror(error)
                    << '\n'
                    << std::flush;
        }
        return;
    }
}

}  // namespace hostsim
