// Runs console lines the way hostsim does: one line at a time, with
// "hostsim: <script>:<line>: <what is wrong>" for a line that cannot run.
#pragma once

#include <csignal>
#include <istream>
#include <streambuf>
#include <string>

namespace hostsim {

class Host;

enum class ScriptEnd { Finished, Failed, Stopped };

// In a script the first bad line ends the run; interactively the session goes
// on. A stop ends it between two lines.
ScriptEnd runScript(Host& host, std::istream& lines, const std::string& name, bool interactive);

// Asks the running script to stop after its current line. Only sets a flag,
// so a signal handler may call it.
void requestStop(int signal);
// The signal that asked for the stop, or 0.
int stopSignal();

// A file descriptor read as a stream whose wait for input ends, as the end
// of the input, once a stop is asked for: a pipe that stays open cannot hold
// a run that was told to end.
class StoppableInput : public std::streambuf {
  public:
    explicit StoppableInput(int descriptor) : descriptor_(descriptor) {}

  protected:
    int_type underflow() override;

  private:
    int descriptor_;
    char buffer_[4096];
};

}  // namespace hostsim
