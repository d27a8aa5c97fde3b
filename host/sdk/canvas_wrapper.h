// The canvas a drawable paints one frame on.
//
//   CanvasWrapper  size, text measurement, colour, position, boxes and text
//
// Positions and sizes are pixels; a position is the top-left corner of what
// the next FillBox or DrawString paints.
//
// [x] size, text measurement, colour, position, boxes and text
// [ ] textures, lines, 3D projection, fonts other than the host's one
#pragma once

#include <string>

#include "sdk_types.h"

namespace hostsim {
class Canvas;
}

// One frame's canvas; valid only during the drawable call that received it.
class CanvasWrapper {
  public:
    explicit CanvasWrapper(hostsim::Canvas* canvas) : canvas_(canvas) {}

    Vector2 GetSize();
    Vector2F GetStringSize(std::string text, float xScale = 1.0f, float yScale = 1.0f);
    void SetPosition(Vector2 position);
    void SetColor(LinearColor color);
    void FillBox(Vector2 size);
    void DrawString(std::string text, float xScale = 1.0f, float yScale = 1.0f,
                    bool dropShadow = false, bool wrapText = false);

  private:
    hostsim::Canvas* canvas_;
};
