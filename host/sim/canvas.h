// What a frame is drawn on. CanvasWrapper forwards every call here; the host
// has a fixed-metrics canvas that draws nothing and a picture canvas.
#pragma once

#include <string>

#include "sdk_types.h"

namespace hostsim {

class Canvas {
  public:
    virtual ~Canvas() = default;
    virtual Vector2 getSize() = 0;
    virtual Vector2F getStringSize(const std::string& text, float xScale, float yScale) = 0;
    virtual void setPosition(Vector2 position) = 0;
    virtual void setColor(LinearColor color) = 0;
    virtual void fillBox(Vector2 size) = 0;
    virtual void drawString(const std::string& text, float xScale, float yScale, bool dropShadow,
                            bool wrapText) = 0;
};

}  // namespace hostsim
