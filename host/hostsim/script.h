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

// The signals that end a run, strongest first: when several came, the exit
// status names the first of them. On Windows, where the first two do not
// exist, a broken standard output and the console's close event stand for them.
#ifdef _WIN32
inline constexpr int kBrokenPipe = 13;
inline constexpr int kHangUp = 1;
#else
inline constexpr int kBrokenPipe = SIGPIPE;
inline constexpr int kHangUp = SIGHUP;
#endif
inline constexpr int kStopSignals[] = {kBrokenPipe, kHangUp, SIGINT, SIGTERM};

// Asks the running script to stop after its current line. Only sets a flag,
// so a signal handler may call it; a signal not in kStopSignals is ignored.
void requestStop(int signal);
// The strongest signal that asked for the stop, or 0.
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
