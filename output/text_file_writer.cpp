#include "output/text_file_writer.h"

#include "output/file_faults.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brawlkeeper {

namespace {

CVarManagerWrapper* writeConsole = nullptr;

// In a test build, fails the call if the test said so, with errno set; in
// the library a host loads, always false at no cost.
bool failedByTest(FileCall call) {
    std::optional<FileFault> fault = injectedFault(call);
    if (!fault) return false;
    errno = fault->error;
    return true;
}

// A write as a test build may make it: cut short, writing nothing or failing.
template <typename Write>
long long writeAsTestSays(const char* data, std::size_t size, Write write) {
    std::optional<FileFault> fault = injectedFault(FileCall::Write);
    if (!fault) return write(data, size);
    switch (fault->effect) {
        case FileFault::ShortWrite:
            return write(data, size > 1 ? size / 2 : size);
        case FileFault::ZeroWrite:
            return 0;
        case FileFault::Fail:
            break;
    }
    errno = fault->error;
    return -1;
}

#ifdef _WIN32
// Only a regular file is written: a device in a file's place is a file that
// cannot be written, closed again before anything is sent to it.
int keepIfRegular(int fd) {
    struct _stat64 status;
    if (_fstat64(fd, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG) return fd;
    _close(fd);
    errno = kNotARegularFile;
    return -1;
}
// Text mode, as the files have always been written.
int openFile(const std::filesystem::path& path, bool truncate, bool append = false) {
    if (failedByTest(FileCall::Open)) return -1;
    int fd = -1;
    int flags =
        _O_WRONLY | _O_CREAT | _O_TEXT | (truncate ? _O_TRUNC : 0) | (append ? _O_APPEND : 0);
    // Shared both ways, so a reader holding the file open never stops the write.
    errno_t error = _wsopen_s(&fd, path.c_str(), flags, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return keepIfRegular(fd);
}
long long fileSize(int fd) {
    if (failedByTest(FileCall::Size)) return -1;
    struct _stat64 status;
    return _fstat64(fd, &status) == 0 ? status.st_size : -1;
}
long long writeSome(int fd, const char* data, std::size_t size) {
    return writeAsTestSays(data, size, [fd](const char* bytes, std::size_t count) -> long long {
        return _write(fd, bytes, static_cast<unsigned>(count));
    });
}
// Text mode may widen line ends, so the file ends where the write did.
long long writtenLength(int fd, std::size_t) {
    if (failedByTest(FileCall::Position)) return -1;
    return _telli64(fd);
}
bool resize(int fd, long long length) {
    // A file already that long is left alone: Wine sets an end of file by
    // writing a zero byte past it and cutting back, which a reader can catch.
    if (fileSize(fd) == length) return true;
    if (failedByTest(FileCall::Resize)) return false;
    errno = _chsize_s(fd, length);
    return errno == 0;
}
int closeFile(int fd) {
    int closed = _close(fd);
    // The descriptor is gone either way, as after a real failing close.
    return failedByTest(FileCall::Close) ? -1 : closed;
}
#else
// Only a regular file is written: a FIFO, a device or a socket in a file's
// place is a file that cannot be written, closed again before anything is
// sent to it.
int keepIfRegular(int fd) {
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) return fd;
    ::close(fd);
    errno = kNotARegularFile;
    return -1;
}
// Never waits: a FIFO in a file's place would hold the game thread in open()
// until some program read it (without a reader it fails at once with ENXIO),
// and a terminal must not become the game's.
int openFile(const std::filesystem::path& path, bool truncate, bool append = false) {
    if (failedByTest(FileCall::Open)) return -1;
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (truncate ? O_TRUNC : 0) |
                (append ? O_APPEND : 0);
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd >= 0) return keepIfRegular(fd);
    // What a FIFO with no reader, a socket or an absent device answers.
    if (errno == ENXIO) errno = kNotARegularFile;
    return -1;
}
long long fileSize(int fd) {
    if (failedByTest(FileCall::Size)) return -1;
    struct stat status;
    return ::fstat(fd, &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}
long long writeSome(int fd, const char* data, std::size_t size) {
    return writeAsTestSays(data, size, [fd](const char* bytes, std::size_t count) -> long long {
        return ::write(fd, bytes, count);
    });
}
long long writtenLength(int, std::size_t size) {
    return static_cast<long long>(size);
}
bool resize(int fd, long long length) {
    if (failedByTest(FileCall::Resize)) return false;
    return ::ftruncate(fd, static_cast<off_t>(length)) == 0;
}
int closeFile(int fd) {
    int closed = ::close(fd);
    // The descriptor is gone either way, as after a real failing close.
    return failedByTest(FileCall::Close) ? -1 : closed;
}
#endif

// Writes every byte of text, through interrupted and short writes; what was
// written is taken off text, so that after a failure it holds the rest.
bool writeAll(int fd, std::string_view& text) {
    while (!text.empty()) {
        long long written = writeSome(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Writes text into an open file, cutting the rest off unless it was truncated
// first. Returns 0 or the error number; the file is closed either way.
int fill(int fd, std::string_view text, bool truncate, std::size_t& length) {
    int error = 0;
    long long end = -1;
    if (std::string_view rest = text; !writeAll(fd, rest)) {
        error = errno;
    } else if ((end = writtenLength(fd, text.size())) < 0) {
        error = errno;
    } else if (!truncate && !resize(fd, end)) {
        error = errno;
    }
    if (closeFile(fd) != 0 && error == 0) error = errno;
    if (error == 0) length = static_cast<std::size_t>(end);
    return error;
}

}  // namespace

int writeTextFile(TextFile& file, std::string_view text) {
    std::optional<std::size_t> known = file.length;
    // Unknown again until this write has succeeded.
    file.length.reset();
    // In place only when the old content cannot outlast the new one: a shorter
    // text written over a longer one shows a reader a mix until the cut.
    bool truncate = known && *known > text.size();
    int fd = openFile(file.path, truncate);
    if (fd < 0) return errno;
    if (!known) {
        // The first write to a file (or the first after a failure) asks the
        // open file how long it is: one call, once.
        long long size = fileSize(fd);
        if (size < 0 || static_cast<unsigned long long>(size) > text.size()) {
            if (!resize(fd, 0)) {
                int error = errno;
                closeFile(fd);
                return error;
            }
            truncate = true;
        }
    }
    std::size_t length = 0;
    int error = fill(fd, text, truncate, length);
    if (error == 0) file.length = length;
    return error;
}

int appendTextFile(TextFile& file, std::string_view header, std::string& rest) {
    int fd = openFile(file.path, false, true);
    if (fd < 0) return errno;
    std::string bytes;
    std::string_view unwritten = rest;
    if (!header.empty()) {
        long long size = fileSize(fd);
        if (size < 0) {
            int error = errno;
            closeFile(fd);
            return error;
        }
        if (size == 0) {
            bytes.reserve(header.size() + rest.size());
            bytes.append(header).append(rest);
            unwritten = bytes;
        }
    }
    int error = writeAll(fd, unwritten) ? 0 : errno;
    if (closeFile(fd) != 0 && error == 0) error = errno;
    // What is in the file stays there: only the rest is tried again.
    rest.assign(unwritten);
    return error;
}

void setWriteConsole(CVarManagerWrapper* console) {
    writeConsole = console;
}

std::string writeErrorText(int error) {
    return error == kNotARegularFile ? "not a regular file" : std::strerror(error);
}

void logWriteNote(const std::string& text) {
    if (writeConsole != nullptr) writeConsole->log(text);
}

void reportWrite(TextFile& file, int error) {
    if ((error != 0) == file.failing) return;
    file.failing = error != 0;
    std::string name = file.path.filename().string();
    if (error != 0) {
        logWriteNote("cannot write " + name + ": " + writeErrorText(error));
    } else {
        logWriteNote(name + " written again");
    }
}

}  // namespace brawlkeeper
