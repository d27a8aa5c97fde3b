// The one way the plugin says a line on the console. While a console line
// from the live feed runs, what the plugin says is also kept, for the
// answer to that line: the host prints the lines, but gives a plugin no
// way to read them back.
#pragma once

#include <string>
#include <vector>

#include "plugin/host.h"

namespace brawlkeeper {

// console.log(text), and a copy into the SaidLines that is open, if any.
void say(CVarManagerWrapper& console, const std::string& text);

// Keeps every line said on the game thread while it lives; one at a time.
class SaidLines {
  public:
    SaidLines();
    ~SaidLines();
    SaidLines(const SaidLines&) = delete;
    SaidLines& operator=(const SaidLines&) = delete;

    // The lines said so far, as said, in order.
    std::vector<std::string> take();

  private:
    std::vector<std::string> lines_;
};

}  // namespace brawlkeeper
