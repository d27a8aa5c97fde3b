// Placeholder until the cairo canvas lands.
#include "picture_canvas.h"

namespace hostsim {

struct PictureCanvas::Impl {
    Vector2 size;
};

PictureCanvas::PictureCanvas(Vector2 size) : impl_(std::make_unique<Impl>(Impl{size})) {}
// Defined here, where Impl is complete, because the unique_ptr has to delete it.
PictureCanvas::~PictureCanvas() = default;
Vector2 PictureCanvas::getSize() { return impl_->size; }
Vector2F PictureCanvas::getStringSize(const std::string&, float, float) { return {}; }
void PictureCanvas::setPosition(Vector2) {}
void PictureCanvas::setColor(LinearColor) {}
void PictureCanvas::fillBox(Vector2) {}
void PictureCanvas::drawString(const std::string&, float, float, bool, bool) {}
// Touches no file and returns false on every call; error must point to a string, since it is
// assigned each time.
bool PictureCanvas::writePng(const std::filesystem::path&, std::string* error) {
    *error = "pictures are not built yet";
    return false;
}

}  // namespace hostsim
