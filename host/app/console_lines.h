// A console line read with a bound: a line no console could run (a stray
// file of hundreds of megabytes piped in) is never held, only its start is
// kept to name it, and it is reported as a line that cannot run.
#pragma once

#include <cstddef>
#include <istream>

#include "console_runner.h"

namespace hostsim {

// The longest console line that is read: far above any line that can run.
inline constexpr std::size_t kConsoleLineLimit = 1024 * 1024;
// How much of a longer line is kept to show it.
inline constexpr std::size_t kShownLineStart = 40;

// Reads the next line into LINE's text, without its line end, as
// std::getline does; a line longer than kConsoleLineLimit is skipped whole,
// to its line end, LINE.tooLong set and only its first kShownLineStart bytes
// kept. False, with the stream failed, when no line was left. LINE's number
// is left as it is.
bool readConsoleLine(std::istream& in, ConsoleLine& line);

}  // namespace hostsim
