// [x] the file writer's calls and the local time, on Windows
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include "output/file_faults.h"
#include "output/system_calls.h"
#include "output/text_file_writer.h"

namespace brawlkeeper::system_calls {

namespace {

// Only a regular file is written: a device in a file's place is a file that
// cannot be written, closed again before anything is sent to it.
int keepIfRegular(int fd) {
    struct _stat64 status;
    if (_fstat64(fd, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG) return fd;
    _close(fd);
    errno = kNotARegularFile;
    return -1;
}

}  // namespace

// Text mode, as the files have always been written.
int openFile(const std::filesystem::path& path, bool append) {
    if (failedByTest(FileCall::Open)) return -1;
    int fd = -1;
    int flags = _O_WRONLY | _O_CREAT | _O_TEXT | (append ? _O_APPEND : 0);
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

std::tm localTime(std::time_t time) {
    std::tm local{};
    localtime_s(&local, &time);
    return local;
}

}  // namespace brawlkeeper::system_calls
