// A failure on the feed's thread, open to a test in the test build of the
// library (BWK_FEED_FAULTS) and nothing at all in the one a host loads: there
// failRenderIfOrdered() is empty and compiles away.
//
// The test build exports one control for it beside the host's three:
//
//   void bwkFailNextStateRender();   // the next state rendered as JSON throws
//
// as running out of memory while rendering a huge label would.
#pragma once

namespace brawlkeeper::feed {

#ifdef BWK_FEED_FAULTS
// Throws std::bad_alloc when a failure was ordered, once for each order.
void failRenderIfOrdered();
#else
inline void failRenderIfOrdered() {}
#endif

}  // namespace brawlkeeper::feed
