#include "stop_watch.h"

#include <utility>

#include "stop_signals.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace brawlkeeper_app {

namespace {

// How often a run with no stop pipe looks whether a stop signal came.
constexpr std::chrono::milliseconds kStopLook{100};

}  // namespace

StopWatch::StopWatch(boost::asio::io_context& io)
    : timer_(io)
#ifndef _WIN32
      ,
      stopPipe_(io)
#endif
{
}

StopWatch::~StopWatch() {
#ifndef _WIN32
    // The pipe's read end is the process's, not this watch's.
    if (stopPipe_.is_open()) stopPipe_.release();
#endif
}

void StopWatch::start(std::function<void()> stop) {
    stop_ = std::move(stop);
#ifndef _WIN32
    int descriptor = hostsim::stopDescriptor();
    boost::system::error_code notWatched;
    if (descriptor >= 0) stopPipe_.assign(descriptor, notWatched);
    if (descriptor >= 0 && !notWatched) {
        // The pipe stays readable once a stop came, so a signal before the
        // wait still ends it.
        stopPipe_.async_wait(boost::asio::posix::stream_descriptor::wait_read,
                             [this](boost::system::error_code error) {
                                 if (!error && !cancelled_ && hostsim::stopSignal() != 0) stop_();
                             });
        return;
    }
#endif
    look();
}

void StopWatch::look() {
    if (cancelled_) return;
    if (hostsim::stopSignal() != 0) return stop_();
    timer_.expires_after(kStopLook);
    timer_.async_wait([this](boost::system::error_code error) {
        if (!error) look();
    });
}

void StopWatch::cancel() {
    cancelled_ = true;
    timer_.cancel();
#ifndef _WIN32
    if (stopPipe_.is_open()) stopPipe_.cancel();
#endif
}

}  // namespace brawlkeeper_app
