// Feeds arbitrary bytes to the live feed as the whole input of one
// connection: the feed's own connection code reads every request from them,
// answers it or hands it to the WebSocket's handshake, over an in-memory
// stream with no socket and no thread. Any crash, sanitizer report, leak or
// hang is a finding, and so is a connection that keeps its slot after its
// client has gone; the answers themselves are checked by the feed's tests.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "feed_exchange.h"

namespace {

constexpr std::uint16_t kPort = 8090;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(bytes), size);
    if (bwktest::exchangeWithFeed(input, kPort).connectionsLeft != 0) std::abort();
    return 0;
}
