// The control of the test build's failure on the feed's thread (see
// feed_faults.h). Built into that library only. The test orders it from its
// own thread; the feed's thread meets it.
#include "feed/feed_faults.h"

#include <atomic>
#include <new>

#include "plugin/export.h"

namespace brawlkeeper::feed {

namespace {
std::atomic<bool> renderFailureOrdered{false};
}  // namespace

void failRenderIfOrdered() {
    if (renderFailureOrdered.exchange(false, std::memory_order_acq_rel)) throw std::bad_alloc();
}

}  // namespace brawlkeeper::feed

extern "C" {

BWK_EXPORT void bwkFailNextStateRender() {
    brawlkeeper::feed::renderFailureOrdered.store(true, std::memory_order_release);
}

}  // extern "C"
