// [x] every canvas call the SDK offers plugins here, forwarded to the frame's canvas
// [ ] textures, lines, triangles, 3D projection, font selection
#include "canvas_wrapper.h"

#include "canvas.h"

Vector2 CanvasWrapper::GetSize() {
    return canvas_->getSize();
}

Vector2F CanvasWrapper::GetStringSize(std::string text, float xScale, float yScale) {
    return canvas_->getStringSize(text, xScale, yScale);
}

void CanvasWrapper::SetPosition(Vector2 position) {
    canvas_->setPosition(position);
}
void CanvasWrapper::SetColor(LinearColor color) {
    canvas_->setColor(color);
}
void CanvasWrapper::FillBox(Vector2 size) {
    canvas_->fillBox(size);
}

void CanvasWrapper::DrawString(std::string text, float xScale, float yScale, bool dropShadow,
                               bool wrapText) {
    canvas_->drawString(text, xScale, yScale, dropShadow, wrapText);
}
