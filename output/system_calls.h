// The system calls of output/, one file for each platform
// (system_calls_posix.cpp, system_calls_windows.cpp): the file writer's
// calls, each open to failure in a test build, and the local time the
// record writes. Nothing else in output/ knows the platform.
#pragma once

#include <ctime>
#include <filesystem>

namespace brawlkeeper::system_calls {

// Opens the file for writing (at its end when append), made when missing,
// without ever waiting: a FIFO in its place would hold the caller. A
// descriptor, or -1 with errno set (kNotARegularFile for a FIFO nobody
// reads, a socket). On POSIX systems what it opens may still be no regular
// file (a FIFO being read, a device): fileSize and resize refuse one, and
// the writer makes one of them before any write, so that nothing is sent
// to it. The Windows open refuses a device itself.
int openFile(const std::filesystem::path& path, bool append);
// The open file's length, or -1 with errno set (kNotARegularFile for no
// regular file).
long long fileSize(int fd);
// One write of at most size bytes: how many were written, or -1.
long long writeSome(int fd, const char* data, std::size_t size);
// Where a file just written with size bytes ends (text mode may widen line
// ends), or -1.
long long writtenLength(int fd, std::size_t size);
// Cuts or extends the file to length; false with errno set
// (kNotARegularFile for no regular file).
bool resize(int fd, long long length);
// Closes the descriptor, which is gone either way; 0 or -1.
int closeFile(int fd);

// The time in the local zone.
std::tm localTime(std::time_t time);

}  // namespace brawlkeeper::system_calls
