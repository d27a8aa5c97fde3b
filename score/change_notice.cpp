#include "score/change_notice.h"

namespace brawlkeeper {

namespace {

ChangeListener listener = nullptr;
// Batches open on the game thread, and notices held inside them.
int openBatches = 0;
bool held = false;

}  // namespace

void setChangeListener(ChangeListener newListener) {
    listener = newListener;
    held = false;
}

void noticeChange() {
    if (listener == nullptr) return;
    if (openBatches > 0) {
        held = true;
        return;
    }
    listener();
}

NoticeBatch::NoticeBatch() {
    ++openBatches;
}

NoticeBatch::~NoticeBatch() {
    if (--openBatches > 0 || !held) return;
    held = false;
    noticeChange();
}

}  // namespace brawlkeeper
