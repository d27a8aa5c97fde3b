// hostsim's main thread, the game thread: it runs the console lines of the
// scripts and of standard input and the plugins' Execute work (the live
// feed's lines over HTTP) one at a time, in the order they came. Standard
// input is read on a thread of its own (ConsoleReader), so that work that
// comes while hostsim waits for a line runs at once; a script's lines come
// one after another, and the work that came while one ran runs before the
// next.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <istream>
#include <mutex>
#include <string>

#include "console_runner.h"
#include "host.h"

namespace hostsim {

class HostsimLoop {
  public:
    // Takes the host's work from now on.
    explicit HostsimLoop(Host& host);
    // Work handed over from then on waits in the host until the unload drops it.
    ~HostsimLoop();
    HostsimLoop(const HostsimLoop&) = delete;
    HostsimLoop& operator=(const HostsimLoop&) = delete;

    // Runs a script's lines as runScript does (its first bad line ends it,
    // a stop ends it between two lines), with the work that came between them.
    ScriptEnd runScript(std::istream& lines, const std::string& name);
    // Runs standard input's lines as they come, and the work between them:
    // at a terminal it prompts and goes on after a bad line; anything else
    // is a script, which its first bad line ends.
    ScriptEnd runStandardInput();

  private:
    struct Task {
        enum class Kind { Line, Work, End } kind;
        ConsoleLine line;
        std::uint64_t work = 0;  // the number of the work it runs up to
    };

    void push(Task task);
    Task pop();
    // Runs the work that came so far; nothing else is queued while a script runs.
    void runArrivedWork();

    Host& host_;
    std::mutex lock_;
    std::condition_variable pushed_;
    std::deque<Task> tasks_;
};

}  // namespace hostsim
