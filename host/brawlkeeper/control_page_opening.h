// A first run's way to the control page: brawlkeeper opens it in the user's
// browser once the live page is served, so that a streamer who has never
// read the console finds what to add to the streaming program.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace brawlkeeper_app {

// http://127.0.0.1:PORT/control
std::string controlPageAddress(std::uint16_t port);

// Opens the control page on the port served, saying so on out; says instead
// why it opens none (no page served, no browser to start), and the run goes on.
void openControlPage(std::optional<std::uint16_t> servedPort, std::ostream& out);

}  // namespace brawlkeeper_app
