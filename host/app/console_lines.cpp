// [x] lines up to the limit read as getline reads them
// [x] a longer line skipped to its end, only its start kept
#include "console_lines.h"

#include <limits>
#include <string>

namespace hostsim {

bool readConsoleLine(std::istream& in, ConsoleLine& line) {
    line.text.clear();
    line.tooLong = false;
    if (!in.good()) {
        in.setstate(std::ios::failbit);
        return false;
    }
    std::streambuf& bytes = *in.rdbuf();
    using Traits = std::istream::traits_type;
    for (bool any = false;; any = true) {
        Traits::int_type next = bytes.sbumpc();
        if (Traits::eq_int_type(next, Traits::eof())) {
            in.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
            return any;
        }
        char c = Traits::to_char_type(next);
        if (c == '\n') return true;
        if (line.text.size() < kConsoleLineLimit) {
            line.text.push_back(c);
            continue;
        }
        line.tooLong = true;
        line.text.resize(kShownLineStart);
        line.text.shrink_to_fit();
        // Up to and with its line end; at the end of the input, the stream
        // is left at its end, with the line still given.
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        return true;
    }
}

}  // namespace hostsim
