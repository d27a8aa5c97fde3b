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
// The float reading, except that a number too large for a float is
// +-infinity rather than 0: the reading that bounds are checked against.
double readBoundedNumber(std::string_view text);
// readInt(text) != 0.
bool readBool(std::string_view text);
// "#RRGGBB" or "#RRGGBBAA" into channels 0..255 (alpha 255 when absent);
// any other text gives 0, 0, 0, 0.
LinearColor readColor(std::string_view text);

// The whole text is a clean value of the type: optional blanks, an optional
// sign and digits for int and bool; a decimal number that is finite as a
// float, with optional fraction and exponent; "#RRGGBB" or "#RRGGBBAA".
bool isCleanInt(std::string_view text);
bool isCleanFloat(std::string_view text);
bool isCleanColor(std::string_view text);

// The shortest text that reads back to the same float ("2", "0.86", "1e+20").
std::string formatFloat(float value);
// The four channels in that form, separated by blanks ("255 0 0 255").
std::string formatColor(const LinearColor& colour);

}  // namespace hostsim
