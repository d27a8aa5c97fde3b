// [x] frame size and fixed text metrics
// [ ] drawing: this canvas keeps no pixels (the picture canvas does)
#include "fixed_metrics_canvas.h"

namespace hostsim {

Vector2F FixedMetricsCanvas::getStringSize(const std::string& text, float xScale, float yScale) {
    return {6.0f * static_cast<float>(text.size()) * xScale, 10.0f * yScale};
}

}  // namespace hostsim
