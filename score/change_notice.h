// How the plugin's owners say that what a viewer of the board sees may have
// changed: a cell, a point value, the clock, a label, the look or the enable
// switch. One listener may hear it (the live feed); with none, a notice costs
// one load and a branch.
//
// A notice given inside a NoticeBatch is held until the outermost batch ends,
// so that one action (a reset, which zeroes the board and then the clock)
// reaches the listener as one change, never as its halves.
#pragma once

namespace brawlkeeper {

using ChangeListener = void (*)();

// Replaces the listener; null for none.
void setChangeListener(ChangeListener listener);

void noticeChange();

class NoticeBatch {
  public:
    NoticeBatch();
    ~NoticeBatch();
    NoticeBatch(const NoticeBatch&) = delete;
    NoticeBatch& operator=(const NoticeBatch&) = delete;
};

}  // namespace brawlkeeper
