// A host program's standard output, written by hand so that a failing write
// is seen: one that finds the reader gone (`hostsim ... | head -1`) ends the
// run as a broken pipe does, after the running line and with the settings
// saved; any other failure (a full disk) is reported once on standard error,
// after the program's name. The run goes on either way. A console that
// takes nothing is waited for (hostsim's output is its trace: every line is
// kept), but a stop signal ends the wait: the stopped run waits a second
// more, then drops what it cannot write.
#pragma once

#include <atomic>
#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#ifdef _WIN32
#include <thread>
#endif

namespace hostsim {

// One write(2) (or _write) of at most LIMIT of the LEFT bytes at DATA, both
// moved past what it took: 0 when it took some or was interrupted (write
// again), -1 when nobody reads the other end any more, else the error's
// number. The queued console writes through it too.
int writePart(int descriptor, const char*& data, std::size_t& left, std::size_t limit);

class ConsoleOutput : public std::streambuf {
  public:
    ConsoleOutput(int descriptor, std::ostream& errors, std::string program);
    ~ConsoleOutput() override;
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    // Writes out what is buffered; a failure drops it, and the stream stays good.
    void drain();
#ifdef _WIN32
    void startWatch();
    // Cancels a write that a stopped run's console has not taken for a second.
    void watchWrites();
#endif

    int descriptor_;
    std::ostream& errors_;
    std::string program_;
    bool readerGone_ = false;
    // Set on Windows by the watch's thread.
    std::atomic<bool> abandoned_ = false;
    bool reported_ = false;
#ifdef _WIN32
    // The write in progress: since when (GetTickCount64, 0 for none) and on
    // which thread.
    std::atomic<unsigned long long> writeBegan_ = 0;
    std::atomic<unsigned long> writer_ = 0;
    void* closing_ = nullptr;  // an event that ends the watch
    std::thread watch_;
#endif
    char buffer_[8192];
};

}  // namespace hostsim
