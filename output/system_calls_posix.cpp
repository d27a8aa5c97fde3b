// [x] the file writer's calls and the local time, on POSIX systems
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "output/file_faults.h"
#include "output/system_calls.h"
#include "output/text_file_writer.h"

namespace brawlkeeper::system_calls {

namespace {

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

}  // namespace

// Never waits: a FIFO in a file's place would hold the game thread in open()
// until some program read it (without a reader it fails at once with ENXIO),
// and a terminal must not become the game's.
int openFile(const std::filesystem::path& path, bool truncate, bool append) {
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

std::tm localTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

}  // namespace brawlkeeper::system_calls
