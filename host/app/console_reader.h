// A console read on a thread of its own, for a program whose plugin calls
// all run on one other thread: each line of the input is handed to the
// program's handler, which passes it on to that thread (brawlkeeper posts it
// to the thread of its sockets, which runs it with runConsoleLine). The
// input may be a terminal, a pipe or a file; a stop signal ends its wait as
// the end of the input does, and so does stop().
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "console_runner.h"

namespace hostsim {

class ConsoleReader {
  public:
    struct Handlers {
        // Each line as read, without its line end, numbered from 1.
        std::function<void(ConsoleLine)> line;
        // Once after the last line: the input ended, or a stop signal ended
        // the wait (stopSignal() tells which). Never after stop().
        std::function<void()> end;
    };

    // Starts reading the descriptor at once. Both handlers run on the
    // reader's thread, one at a time.
    ConsoleReader(int descriptor, Handlers handlers);
    // Stops, as stop() does.
    ~ConsoleReader();
    ConsoleReader(const ConsoleReader&) = delete;
    ConsoleReader& operator=(const ConsoleReader&) = delete;

    // Ends the wait for input and the reader's thread; once it returns, no
    // handler runs any more. A line read while a stop signal came may be cut
    // short, so it is never handed on. Call it from any thread but a handler.
    void stop();

  private:
    struct State;
    static void read(const std::shared_ptr<State>& state);

    // Shared with the thread, which a system that cannot end its wait leaves
    // behind, still holding it.
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace hostsim
