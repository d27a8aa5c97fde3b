// Feeds arbitrary bytes to the live feed's request handling as the whole
// input of one connection: every request read from them is answered as the
// server answers it, with no socket and no thread. Any crash, sanitizer
// report, leak or hang is a finding; the answers themselves are checked by
// the feed's tests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "feed/feed_requests.h"

namespace {

constexpr std::uint16_t kPort = 8090;
const std::string kState = R"({"seq":1,"enabled":true})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(bytes), size);
    brawlkeeper::feed::answerBytes(input, kPort, kState);
    return 0;
}
