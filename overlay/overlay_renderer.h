// Draws the two team boxes: each team's four lines stacked at its anchor,
// optionally over a box exactly as wide as the widest line and four times as
// tall as the tallest. Formats nothing and keeps nothing between frames.
#pragma once

#include "overlay/overlay_style.h"
#include "overlay/overlay_text.h"

namespace brawlkeeper {

void drawOverlay(CanvasWrapper& canvas, const OverlayText& text, const OverlayStyle& style);

}  // namespace brawlkeeper
