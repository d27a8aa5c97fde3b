// The canvas of frames written as pictures: draws for real with cairo.
// Text is DejaVu Sans, 12 pixels high at scale 1; GetStringSize measures
// with the same font. Channels are 0..255 and alpha is honoured. The picture
// starts as an opaque dark neutral background.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "canvas.h"

namespace hostsim {

class PictureCanvas : public Canvas {
  public:
    // The largest width or height a picture may have.
    static constexpr int kMaxSide = 16384;

    explicit PictureCanvas(Vector2 size);
    ~PictureCanvas() override;

    Vector2 getSize() override;
    Vector2F getStringSize(const std::string& text, float xScale, float yScale) override;
    void setPosition(Vector2 position) override;
    void setColor(LinearColor color) override;
    void fillBox(Vector2 size) override;
    void drawString(const std::string& text, float xScale, float yScale, bool dropShadow,
                    bool wrapText) override;

    // False, with the reason in *error, when the file cannot be written.
    bool writePng(const std::filesystem::path& file, std::string* error);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hostsim
