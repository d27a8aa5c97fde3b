// Prints every call made on a canvas, one line each, then passes it on:
//
//   canvas GetStringSize "Blue Team" 2 2 -> 108 20
//
// Integers plainly, floats in their shortest exact form, texts quoted with
// \" and \\ escaped and bytes below 0x20 or from 0x7f up written as \xNN.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "canvas.h"

namespace hostsim {

// The quoted form of a text in a trace line.
std::string quoteTraceText(std::string_view text);

class CallPrintingCanvas : public Canvas {
  public:
    CallPrintingCanvas(Canvas& inner, std::ostream& out) : inner_(inner), out_(out) {}

    Vector2 getSize() override;
    Vector2F getStringSize(const std::string& text, float xScale, float yScale) override;
    void setPosition(Vector2 position) override;
    void setColor(LinearColor color) override;
    void fillBox(Vector2 size) override;
    void drawString(const std::string& text, float xScale, float yScale, bool dropShadow,
                    bool wrapText) override;

  private:
    Canvas& inner_;
    std::ostream& out_;
};

}  // namespace hostsim
