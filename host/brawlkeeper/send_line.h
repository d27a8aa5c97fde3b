// brawlkeeper --send: one console line for the brawlkeeper that runs on this
// computer, sent to its live page's POST /command, and what the plugin said
// while it ran. It loads no plugin, takes no lock and reads no input, so that
// a Stream Deck's button, a shortcut's key or a script can run it at any time.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace brawlkeeper_app {

// The line was refused, or no whole answer came.
inline constexpr int kSendRefusedStatus = 1;
// Nothing takes a connection on the port.
inline constexpr int kNothingAnswersStatus = 3;

// Sends line to 127.0.0.1:port. 0 once it ran, with the lines the plugin
// said, a line each, on out; kSendRefusedStatus with the reason on err for
// any other answer, or none within a few seconds; kNothingAnswersStatus with
// "brawlkeeper: nothing answers on 127.0.0.1:PORT (...)" on err.
int sendLine(std::uint16_t port, const std::string& line, std::ostream& out, std::ostream& err);

}  // namespace brawlkeeper_app
