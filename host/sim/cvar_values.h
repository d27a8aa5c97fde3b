// How the host reads a variable's text for the typed getters, and how it
// writes numbers back as text. Pure functions; README lists the rules.
#pragma once

#include <string>
#include <string_view>

#include "sdk_types.h"

namespace hostsim {

// A leading decimal integer; no digits gives 0, out of range saturates.
int readInt(std::string_view text);
// A leading decimal number; nothing finite gives 0.
float readFloat(std::string_view text);
// readInt(text) != 0.
bool readBool(std::string_view text);
// "#RRGGBB" or "#RRGGBBAA" into channels 0..255 (alpha 255 when absent);
// any other text gives 0, 0, 0, 0.
LinearColor readColor(std::string_view text);

// The shortest text that reads back to the same float ("2", "0.86", "1e+20").
std::string formatFloat(float value);

}  // namespace hostsim
