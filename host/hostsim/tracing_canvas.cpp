// [x] frame size and fixed text metrics
// [ ] drawing: this canvas keeps no pixels (the picture canvas does)
#include "tracing_canvas.h"

namespace hostsim {

Vector2F TracingCanvas::getStringSize(const std::string& text, float xScale, float yScale) {
    return {6.0f * static_cast<float>(text.size()) * xScale, 10.0f * yScale};
}

}  // namespace hostsim
