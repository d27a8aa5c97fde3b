// A file descriptor read as a stream whose wait for input ends, as the end
// of the input, once a stop is asked for: a pipe that stays open cannot hold
// a run that was told to end.
#pragma once

#include <atomic>
#include <streambuf>

namespace hostsim {

class StoppableInput : public std::streambuf {
  public:
    explicit StoppableInput(int descriptor);
    ~StoppableInput() override;
    StoppableInput(const StoppableInput&) = delete;
    StoppableInput& operator=(const StoppableInput&) = delete;

    // Ends a wait for input on another thread, and every later read, as the
    // end of the input: for a stop that is no signal (the input's owner is
    // done with it). False when the system would not end the wait, so that
    // the reading thread may only be left behind.
    bool stop();

  protected:
    int_type underflow() override;

  private:
    int descriptor_;
    std::atomic<bool> stopped_{false};
#ifdef _WIN32
    // The thread inside a read, while one is: stop cancels that read.
    std::atomic<unsigned long> readingThread_{0};
#else
    // A pipe whose read end is polled beside the input; stop writes to it.
    int wake_[2] = {-1, -1};
#endif
    char buffer_[4096];
};

}  // namespace hostsim
