// [x] one trace line per canvas call, in call order
#include "call_printing_canvas.h"

#include "cvar_values.h"

namespace hostsim {
namespace {

const char* boolText(bool value) {
    return value ? "true" : "false";
}

}  // namespace

// Works byte by byte, not by character, so a two-byte UTF-8 letter comes out as two escapes. Since
// line breaks are escaped too, a text cannot split its trace line; an empty text gives just the
// two quotes.
std::string quoteTraceText(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (char c : text) {
        // Plain char may be signed: without the cast a byte from 0x80 up could be negative, and
        // the shift below would index outside the digits.
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            quoted += "\\x";
            // High digit first: a line feed, 0x0a, gives 0 and then a, so \x0a.
            quoted += hex[byte >> 4];
            quoted += hex[byte & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

Vector2 CallPrintingCanvas::getSize() {
    // The inner canvas is asked first, because its answer is part of the line; the calls that
    // return nothing print before they pass on.
    Vector2 size = inner_.getSize();
    out_ << "canvas GetSize -> " << size.X << ' ' << size.Y << '\n';
    return size;
}

Vector2F CallPrintingCanvas::getStringSize(const std::string& text, float xScale, float yScale) {
    Vector2F size = inner_.getStringSize(text, xScale, yScale);
    // The factors and the measured size go through formatFloat, so the line does not depend on the
    // stream's own float precision.
    out_ << "canvas GetStringSize " << quoteTraceText(text) << ' ' << formatFloat(xScale) << ' '
         << formatFloat(yScale) << " -> " << formatFloat(size.X) << ' ' << formatFloat(size.Y)
         << '\n';
    return size;
}

void CallPrintingCanvas::setPosition(Vector2 position) {
    out_ << "canvas SetPosition " << position.X << ' ' << position.Y << '\n';
    inner_.setPosition(position);
}

void CallPrintingCanvas::setColor(LinearColor color) {
    out_ << "canvas SetColor " << formatFloat(color.R) << ' ' << formatFloat(color.G) << ' '
         << formatFloat(color.B) << ' ' << formatFloat(color.A) << '\n';
    inner_.setColor(color);
}

void CallPrintingCanvas::fillBox(Vector2 size) {
    out_ << "canvas FillBox " << size.X << ' ' << size.Y << '\n';
    inner_.fillBox(size);
}

void CallPrintingCanvas::drawString(const std::string& text, float xScale, float yScale,
                                    bool dropShadow, bool wrapText) {
    out_ << "canvas DrawString " << quoteTraceText(text) << ' ' << formatFloat(xScale) << ' '
         << formatFloat(yScale) << ' ' << boolText(dropShadow) << ' ' << boolText(wrapText) << '\n';
    inner_.drawString(text, xScale, yScale, dropShadow, wrapText);
}

}  // namespace hostsim
