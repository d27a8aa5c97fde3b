// The stop of a run: the signals that end it, and the flags they leave. Both
// host programs end a run the same way, after the line or event they are in,
// with the settings saved; the exit status names the strongest signal.
#pragma once

#include <csignal>

namespace hostsim {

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

// Asks the run to stop after its current line. Only sets a flag (and wakes
// the waits on stopDescriptor), so a signal handler may call it; a signal not
// in kStopSignals is ignored.
void requestStop(int signal);
// The strongest signal that asked for the stop, or 0.
int stopSignal();

#ifndef _WIN32
// A descriptor that turns readable, and stays so, once a stop is asked for:
// a thread waiting for input polls it beside its own, since the signal
// itself interrupts only the thread the system picked to run the handler.
// Made on the first call; stopOnSignals makes it before any handler is in
// place. -1 when the system would not give one.
int stopDescriptor();
#else
// An event (a HANDLE) that is set, and stays so, once a stop is asked for:
// Windows runs a stop's handler on a thread of its own, so a thread in a
// wait of its own learns of the stop here. Made on the first call;
// stopOnSignals makes it before any handler is in place. Null when the
// system would not give one.
void* stopEvent();
#endif

}  // namespace hostsim
