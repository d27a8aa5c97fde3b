/*
 * Holds the one process-wide style; each setter stores through a member pointer, then gives a
 * change notice even when the new value equals the old.
 */
#include "overlay/overlay_style.h"

#include "score/change_notice.h"

namespace brawlkeeper {

namespace {

OverlayStyle style;

}  // namespace

const OverlayStyle& overlayStyle() {
    return style;
}

void setOverlayFlag(bool OverlayStyle::*field, bool value) {
    style.*field = value;
    noticeChange();
}

void setOverlayFloat(float OverlayStyle::*field, float value) {
    style.*field = value;
    noticeChange();
}

void setOverlayColor(LinearColor OverlayStyle::*field, LinearColor value) {
    style.*field = value;
    noticeChange();
}

}  // namespace brawlkeeper
