// [x] the frame drawn for real into an image with cairo and written as PNG
// [x] text in DejaVu Sans, 12 pixels from ascent to descent at scale 1, each
//     factor scaling its own direction; GetStringSize measures with that font
// [x] colours with channels 0..255; alpha honoured, so translucent boxes blend
// [x] boxes and text clipped to the picture wherever they are placed
// [x] texts that are not valid UTF-8 drawn with U+FFFD for each bad byte
// [ ] drop shadow and text wrapping: both options are ignored
// [ ] mirrored or flattened text: a scale of zero or below draws nothing
//     (it still measures, scaled by the factor)
// [ ] text whose glyphs would be larger than the largest picture is not drawn
// [ ] hinting: glyphs are unhinted, so sizes scale exactly with the factors
#include "picture_canvas.h"
#include "utf8_path.h"

#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace hostsim {
namespace {

constexpr double kLineHeight = 12.0;
// The opaque base every picture starts from: dark and without a tint, so the
// blue and the orange text both stand out from it.
constexpr double kBase = 40.0 / 255.0;

// cairo wants UTF-8; the host's texts are bytes. Each byte that does not
// belong to a valid sequence (and NUL, which would end cairo's string) becomes
// U+FFFD, so no text can put cairo into its error state.
std::string toUtf8(const std::string& bytes) {
    static const char kReplacement[] = "\xef\xbf\xbd";
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        unsigned minimum = 0;
        unsigned code = 0;
        if (byte >= 0x01 && byte < 0x80) {
            length = 1;
            code = byte;
        } else if (byte >= 0xc2 && byte < 0xe0) {
            length = 2;
            minimum = 0x80;
            code = byte & 0x1fu;
        } else if (byte >= 0xe0 && byte < 0xf0) {
            length = 3;
            minimum = 0x800;
            code = byte & 0x0fu;
        } else if (byte >= 0xf0 && byte < 0xf5) {
            length = 4;
            minimum = 0x10000;
            code = byte & 0x07u;
        }
        bool valid = length > 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xc0u) == 0x80u;
            code = (code << 6) | (next & 0x3fu);
        }
        if (valid && length > 1) {
            valid = code >= minimum && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
        }
        if (valid) {
            out.append(bytes, i, length);
            i += length;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

double channel(float value) {
    if (std::isnan(value)) return 0.0;
    return std::clamp(static_cast<double>(value), 0.0, 255.0) / 255.0;
}

cairo_matrix_t scaleMatrix(double x, double y) {
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, x, y);
    return matrix;
}

}  // namespace

struct PictureCanvas::Impl {
    Vector2 size{};
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    cairo_font_face_t* face = nullptr;
    cairo_font_options_t* options = nullptr;
    // The font at scale 1, for measuring: with unhinted metrics every size
    // is this one's times the factors.
    cairo_scaled_font_t* font = nullptr;
    // The font size whose ascent plus descent is one line, and the baseline's
    // distance below the top of a line.
    double em = kLineHeight;
    double ascent = kLineHeight;
    Vector2 position{};
    LinearColor color{};

    explicit Impl(Vector2 frame) : size(frame) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(frame.X, 0),
                                             std::max(frame.Y, 0));
        cr = cairo_create(surface);
        cairo_set_source_rgb(cr, kBase, kBase, kBase);
        cairo_paint(cr);

        face = cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                          CAIRO_FONT_WEIGHT_NORMAL);
        options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);

        cairo_font_extents_t extents{};
        cairo_scaled_font_t* unit = makeFont(1.0, 1.0);
        cairo_scaled_font_extents(unit, &extents);
        cairo_scaled_font_destroy(unit);
        double height = extents.ascent + extents.descent;
        if (height > 0.0) {
            em = kLineHeight / height;
            ascent = kLineHeight * extents.ascent / height;
        }
        font = makeFont(em, em);
    }

    ~Impl() {
        cairo_scaled_font_destroy(font);
        cairo_font_options_destroy(options);
        cairo_font_face_destroy(face);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    cairo_scaled_font_t* makeFont(double xSize, double ySize) const {
        cairo_matrix_t fontMatrix = scaleMatrix(xSize, ySize);
        cairo_matrix_t identity = scaleMatrix(1.0, 1.0);
        return cairo_scaled_font_create(face, &fontMatrix, &identity, options);
    }

    // Width at scale 1: the advance, or the ink's right edge where a last
    // glyph reaches past it.
    double unitWidth(const std::string& utf8) const {
        cairo_text_extents_t extents{};
        cairo_scaled_font_text_extents(font, utf8.c_str(), &extents);
        double ink = extents.width > 0.0 ? extents.x_bearing + extents.width : 0.0;
        return std::max(extents.x_advance, ink);
    }

    void useColor() {
        cairo_set_source_rgba(cr, channel(color.R), channel(color.G), channel(color.B),
                              channel(color.A));
    }
};

PictureCanvas::PictureCanvas(Vector2 size) : impl_(std::make_unique<Impl>(size)) {}
PictureCanvas::~PictureCanvas() = default;

Vector2 PictureCanvas::getSize() {
    return impl_->size;
}

Vector2F PictureCanvas::getStringSize(const std::string& text, float xScale, float yScale) {
    double width = impl_->unitWidth(toUtf8(text));
    return {static_cast<float>(width * xScale), static_cast<float>(kLineHeight * yScale)};
}

void PictureCanvas::setPosition(Vector2 position) {
    impl_->position = position;
}

void PictureCanvas::setColor(LinearColor color) {
    impl_->color = color;
}

void PictureCanvas::fillBox(Vector2 size) {
    // Clipped in integers first: cairo's fixed-point coordinates cannot hold
    // every int, and a box far off the picture must not wrap back onto it.
    long long left = impl_->position.X;
    long long top = impl_->position.Y;
    long long right = std::min<long long>(left + size.X, impl_->size.X);
    long long bottom = std::min<long long>(top + size.Y, impl_->size.Y);
    left = std::max(left, 0LL);
    top = std::max(top, 0LL);
    if (size.X <= 0 || size.Y <= 0 || right <= left || bottom <= top) return;
    impl_->useColor();
    cairo_rectangle(impl_->cr, static_cast<double>(left), static_cast<double>(top),
                    static_cast<double>(right - left), static_cast<double>(bottom - top));
    cairo_fill(impl_->cr);
}

void PictureCanvas::drawString(const std::string& text, float xScale, float yScale, bool, bool) {
    Impl& p = *impl_;
    double xSize = p.em * xScale;
    double ySize = p.em * yScale;
    auto drawable = [](double fontSize) {
        return std::isfinite(fontSize) && fontSize > 0.0 && fontSize <= kMaxSide;
    };
    if (!drawable(xSize) || !drawable(ySize)) return;

    std::string utf8 = toUtf8(text);
    cairo_scaled_font_t* font = p.makeFont(xSize, ySize);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    double baseline = static_cast<double>(p.position.Y) + p.ascent * yScale;
    if (cairo_scaled_font_text_to_glyphs(font, static_cast<double>(p.position.X), baseline,
                                         utf8.c_str(), static_cast<int>(utf8.size()), &glyphs,
                                         &count, nullptr, nullptr,
                                         nullptr) == CAIRO_STATUS_SUCCESS) {
        // Only glyphs that can touch the picture go to cairo, so a text placed
        // far off it (or a very long one) never leaves cairo's coordinate range.
        double reachX = xSize * 2.0;
        double reachY = ySize * 2.0;
        std::vector<cairo_glyph_t> visible;
        for (int i = 0; i < count; ++i) {
            const cairo_glyph_t& glyph = glyphs[i];
            if (glyph.x > -reachX && glyph.x < p.size.X + reachX && glyph.y > -reachY &&
                glyph.y < p.size.Y + reachY) {
                visible.push_back(glyph);
            }
        }
        if (!visible.empty()) {
            p.useColor();
            cairo_set_scaled_font(p.cr, font);
            cairo_show_glyphs(p.cr, visible.data(), static_cast<int>(visible.size()));
        }
    }
    cairo_glyph_free(glyphs);
    cairo_scaled_font_destroy(font);
}

bool PictureCanvas::writePng(const std::filesystem::path& file, std::string* error) {
    cairo_surface_flush(impl_->surface);
    cairo_status_t drawn = cairo_surface_status(impl_->surface);
    if (drawn == CAIRO_STATUS_SUCCESS) drawn = cairo_status(impl_->cr);
    if (drawn != CAIRO_STATUS_SUCCESS) {
        *error = "cannot draw the picture: " + std::string(cairo_status_to_string(drawn));
        return false;
    }

    struct Sink {
        std::FILE* out;
        int failure;
    } sink{std::fopen(file.c_str(), "wb"), 0};
    if (sink.out == nullptr) {
        *error = "cannot write " + utf8Text(file) + ": " + std::strerror(errno);
        return false;
    }
    auto write = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* s = static_cast<Sink*>(closure);
        if (std::fwrite(data, 1, length, s->out) == length) return CAIRO_STATUS_SUCCESS;
        s->failure = errno != 0 ? errno : EIO;
        return CAIRO_STATUS_WRITE_ERROR;
    };
    cairo_status_t written = cairo_surface_write_to_png_stream(impl_->surface, write, &sink);
    if (std::fclose(sink.out) != 0 && sink.failure == 0) sink.failure = errno != 0 ? errno : EIO;
    if (written == CAIRO_STATUS_SUCCESS && sink.failure == 0) return true;

    std::string reason =
        sink.failure != 0 ? std::strerror(sink.failure) : cairo_status_to_string(written);
    *error = "cannot write " + utf8Text(file) + ": " + reason;
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return false;
}

}  // namespace hostsim

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BWK_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(BWK_LEAK_CHECKED)
// Fontconfig, which cairo asks for the font, loses a few hundred bytes once
// per process (reading its configuration, and the pattern of the one face
// we ask for). Not ours to fix; without this every process that draws a
// picture would fail the leak check at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
