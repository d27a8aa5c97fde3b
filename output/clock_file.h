// The clock file "time.txt": the match's remaining time as minutes, ":" and
// two digits of seconds, with nothing after them.
#pragma once

#include <cstdint>
#include <string>

namespace brawlkeeper {

// 300 gives "5:00", 65 "1:05", 3600 "60:00"; a negative count gets a minus
// sign before the form of its magnitude (-65 gives "-1:05").
std::string clockText(std::int32_t seconds);

// Writes time.txt, then rebuilds the overlay lines. A failure is reported
// and mended by the output folder; nothing leaves this function.
void writeClockFile(std::int32_t seconds);

}  // namespace brawlkeeper
