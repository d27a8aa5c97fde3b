// The run's own end on a stop signal: the watch calls its STOP on the io's
// thread once one came. A signal handler may only set a flag and write to the stop pipe,
// so on POSIX the run waits on that pipe and an idle run wakes for nothing;
// on Windows, whose console events set the flag only, it looks every 100 ms.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>

#ifndef _WIN32
#include <boost/asio/posix/stream_descriptor.hpp>
#endif

namespace brawlkeeper_app {

class StopWatch {
  public:
    explicit StopWatch(boost::asio::io_context& io);
    ~StopWatch();
    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;

    void start(std::function<void()> stop);
    // No call of STOP after this, even one whose wait had already ended.
    void cancel();

  private:
    void look();

    std::function<void()> stop_;
    bool cancelled_ = false;
    boost::asio::steady_timer timer_;
#ifndef _WIN32
    boost::asio::posix::stream_descriptor stopPipe_;
#endif
};

}  // namespace brawlkeeper_app
