// Frames written as pictures and decoded back: translucent boxes over the
// base, text in the team colours inside them, nothing drawn anywhere else.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "frame_calls.h"
#include "host_fixture.h"

namespace {

using namespace bwktest;
using namespace overlaytest;
using Trace = std::vector<std::string>;

// Renders frames to PNG files, decodes them with Cairo and counts pixels to check what was painted
// and where. One frameTrace call gives both the picture and its canvas calls, so the boxes read
// from the trace are the ones to look for in the pixels. Inside each box the pixels are sorted
// into shaded base, own text, the other team's text and untouched base; outside both boxes every
// pixel must equal the base. A last test covers paths that cannot be written.
struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

// gtest finds this operator to print the values when a comparison of pixels fails.
std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << '(' << p.r << ' ' << p.g << ' ' << p.b << ' ' << p.a << ')';
}

// Each channel has to be within the tolerance by itself, alpha included, so a large error in one
// is not evened out by the others.
bool near(const Pixel& p, const Pixel& q, int tolerance) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
           std::abs(p.b - q.b) <= tolerance && std::abs(p.a - q.a) <= tolerance;
}

// Pixels are stored row by row, so (0, 1079) in a picture 1920 wide is entry 2071680. at() checks
// no bounds; a failed decode leaves the size 0 x 0 and no pixels, so check the size first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;

    const Pixel& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The PNG's pixels, decoded with straight (not premultiplied) channels.
Picture decodePng(const fs::path& file) {
    Picture picture;
    // Cairo reports a failed read through the status of the surface it returns, not through a null
    // pointer, so the destroy at the end is right on both paths.
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS) << file;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_format_t format = cairo_image_surface_get_format(surface);
        picture.width = cairo_image_surface_get_width(surface);
        picture.height = cairo_image_surface_get_height(surface);
        // A row may take more bytes than width x 4, so rows are found by the stride.
        int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < picture.height; ++y) {
            auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            for (int x = 0; x < picture.width; ++x) {
                std::uint32_t v = row[x];
                // The top byte is alpha in ARGB32 but unused in RGB24, where the pixel counts as
                // opaque.
                int a = format == CAIRO_FORMAT_RGB24 ? 255 : static_cast<int>(v >> 24);
                // Cairo's colour channels are already multiplied by alpha, so this divides it out
                // again, rounding to nearest: 70 at alpha 140 gives (17850 + 70) / 140 = 128.
                // Alpha 0 holds no colour and would divide by zero.
                auto straight = [a](std::uint32_t c) {
                    return a == 0 ? 0 : static_cast<int>((c * 255 + a / 2) / a);
                };
                picture.pixels.push_back(
                    {straight((v >> 16) & 0xff), straight((v >> 8) & 0xff), straight(v & 0xff), a});
            }
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

struct Box {
    int x = 0, y = 0, width = 0, height = 0;

    // The right and bottom edges are exclusive. A margin widens all four sides: a box at x 1651,
    // 204 wide, with margin 1 holds x from 1650 to 1855.
    bool contains(int px, int py, int margin = 0) const {
        return px >= x - margin && px < x + width + margin && py >= y - margin &&
               py < y + height + margin;
    }
};

Box parseBox(const std::string& text) {
    Box box;
    std::istringstream(text) >> box.x >> box.y >> box.width >> box.height;
    return box;
}

class PictureFrame : public EnabledPluginFixture {
  protected:
    fs::path picturePath() const { return temp_.path() / "frame.png"; }
};

const Pixel kBlueText{0, 181, 255, 255};
const Pixel kOrangeText{255, 98, 0, 255};

TEST_F(PictureFrame, BoxesBlendOverTheBaseAndHoldTheTextInTheTeamColours) {
    struct Labels {
        const char* what;
        std::vector<std::string> settings;
    } labelSets[] = {
        {"default labels", {}},
        // Descenders, an accent, a bar and a byte that is no UTF-8.
        {"tall and deep labels",
         {"bwk_set_render_blue_team \"jgpqy|\xc3\x89\"", "bwk_set_render_points \"\xffy: \""}},
    };
    run("bwk_enable_bg 1");
    for (const auto& labels : labelSets) {
        SCOPED_TRACE(labels.what);
        for (const auto& line : labels.settings) run(line);
        // Each label set writes to the same path, so the picture has to be decoded before the next
        // pass.
        Trace frame = frameTrace("1920x1080 " + picturePath().string());
        ASSERT_FALSE(frame.empty());
        // A line of text measures 12 pixels per unit of scale.
        for (const auto& call : frame) {
            if (!call.starts_with("canvas GetStringSize ")) continue;
            EXPECT_TRUE(call.ends_with(" 24")) << call;
        }
        Trace boxTexts = filledBoxes(frame);
        ASSERT_EQ(boxTexts.size(), 2u);
        const Box boxes[] = {parseBox(boxTexts[0]), parseBox(boxTexts[1])};
        EXPECT_EQ(boxes[0].y, 0);
        EXPECT_EQ(boxes[1].y, 129);
        // Four lines of 24.
        EXPECT_EQ(boxes[0].height, 96);

        Picture picture = decodePng(picturePath());
        ASSERT_EQ(picture.width, 1920);
        ASSERT_EQ(picture.height, 1080);
        // The bottom left corner lies far from both boxes, so it gives the base colour without
        // fixing its value here.
        const Pixel base = picture.at(0, 1079);
        EXPECT_EQ(base.a, 255);
        EXPECT_TRUE(base.r == base.g && base.g == base.b) << "a neutral base, not " << base;
        EXPECT_LT(base.r, 80) << "a dark base";
        // Black at alpha 140 over the base keeps 115/255 of it.
        const int shaded = (base.r * 115 + 127) / 255;
        // The result stays opaque because the base is. A base of 40, for example, becomes (4600 +
        // 127) / 255 = 18.
        const Pixel blended{shaded, shaded, shaded, 255};

        const Pixel textColours[] = {kBlueText, kOrangeText};
        for (int team = 0; team < 2; ++team) {
            const Box& box = boxes[team];
            long area = static_cast<long>(box.width) * box.height;
            long background = 0, otherText = 0, untouched = 0;
            long ownText[4] = {};  // per line of the block
            for (int y = box.y; y < box.y + box.height; ++y) {
                for (int x = box.x; x < box.x + box.width; ++x) {
                    const Pixel& p = picture.at(x, y);
                    background += near(p, blended, 1);
                    ownText[(y - box.y) * 4 / box.height] += near(p, textColours[team], 2);
                    // The wide tolerance also catches softened pixels of the other team's colour,
                    // and even one of them fails the test.
                    otherText += near(p, textColours[1 - team], 40);
                    untouched += p == base;
                }
            }
            EXPECT_EQ(untouched, 0) << "team " << team << ": the box covers all of itself";
            EXPECT_GT(background * 2, area) << "team " << team << ": mostly the shaded base";
            for (int line = 0; line < 4; ++line) {
                EXPECT_GT(ownText[line], 10)
                    << "team " << team << ", line " << line << ": text in the team colour";
            }
            EXPECT_EQ(otherText, 0) << "team " << team;
        }

        long stray = 0;
        std::ostringstream first;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                // One pixel around each box is left out of the search, so letter edges may spill
                // over by that much.
                if (boxes[0].contains(x, y, 1) || boxes[1].contains(x, y, 1)) continue;
                if (picture.at(x, y) == base) continue;
                // Just the first stray pixel is described; the total goes into the comparison
                // below.
                if (stray++ == 0)
                    first << " first at " << x << ',' << y << ": " << picture.at(x, y);
            }
        }
        EXPECT_EQ(stray, 0) << "pixels drawn outside the boxes" << first.str();
    }
}

TEST_F(PictureFrame, APictureThatCannotBeWrittenIsReported) {
    // A directory already has this name, so the path exists but cannot be written as a file.
    fs::create_directories(temp_.path() / "taken.png");
    struct Case {
        fs::path file;
        const char* reason;
    } cases[] = {
        {temp_.path() / "missing" / "frame.png", "No such file or directory"},
        {temp_.path() / "taken.png", "Is a directory"},
    };
    for (const auto& c : cases) {
        // tryRun hands back the error text, so the test can compare the whole message, path and
        // system reason included.
        auto error = tryRun("sim_frame 64x64 " + c.file.string());
        ASSERT_TRUE(error.has_value()) << c.file;
        EXPECT_EQ(*error, "sim_frame: cannot write " + c.file.string() + ": " + c.reason);
    }
    // The failed write must not have created the parent directory either.
    EXPECT_FALSE(fs::exists(temp_.path() / "missing"));
}

}  // namespace
