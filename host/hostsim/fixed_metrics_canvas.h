// The canvas of frames without a picture: it draws nothing, and its text
// metrics are fixed so that anyone can work them out by hand. A string of
// n bytes measures (6 * n * xScale, 10 * yScale), in 32-bit float.
#pragma once

#include "canvas.h"

namespace hostsim {

class FixedMetricsCanvas : public Canvas {
  public:
    explicit FixedMetricsCanvas(Vector2 size) : size_(size) {}

    Vector2 getSize() override { return size_; }
    Vector2F getStringSize(const std::string& text, float xScale, float yScale) override;
    void setPosition(Vector2) override {}
    void setColor(LinearColor) override {}
    void fillBox(Vector2) override {}
    void drawString(const std::string&, float, float, bool, bool) override {}

  private:
    Vector2 size_;
};

}  // namespace hostsim
