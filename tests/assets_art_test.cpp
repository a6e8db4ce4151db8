// The generated art: every catalog image at its three pixel sizes, in the
// format its name promises, the see-through openings of the two frames, the
// camera-eyes sheet's frame layout, the advert lettering's place, and a
// generator that gives the same bytes on every run.
#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "tools/assetgen/catalog.h"

namespace {

namespace fs = std::filesystem;

const fs::path kResources = JIGWELL_RESOURCE_DIR;
constexpr int kFactors[] = {1, 2, 4};

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

std::vector<unsigned char> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned bigEndian16(const std::vector<unsigned char>& b, std::size_t at) {
    return (unsigned{b[at]} << 8) | b[at + 1];
}

// Width and height from a PNG's IHDR chunk; nothing if the file is no PNG.
std::optional<PixelSize> pngSize(const std::vector<unsigned char>& b) {
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 24 || !std::equal(std::begin(signature), std::end(signature), b.begin())) return std::nullopt;
    if (std::string(b.begin() + 12, b.begin() + 16) != "IHDR") return std::nullopt;
    auto be32 = [&](std::size_t at) { return static_cast<int>((bigEndian16(b, at) << 16) | bigEndian16(b, at + 2)); };
    return PixelSize{be32(16), be32(20)};
}

// Width and height from a JPEG's start-of-frame segment; nothing if the file
// is no JPEG.
std::optional<PixelSize> jpegSize(const std::vector<unsigned char>& b) {
    if (b.size() < 4 || b[0] != 0xff || b[1] != 0xd8) return std::nullopt;
    std::size_t at = 2;
    while (at + 9 < b.size()) {
        if (b[at] != 0xff) return std::nullopt;
        const unsigned marker = b[at + 1];
        const bool startOfFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (startOfFrame) return PixelSize{static_cast<int>(bigEndian16(b, at + 7)), static_cast<int>(bigEndian16(b, at + 5))};
        at += 2 + bigEndian16(b, at + 2);
    }
    return std::nullopt;
}

// A decoded PNG's alpha and colour, read through cairo.
class Picture {
public:
    explicit Picture(const fs::path& file) : surface_(cairo_image_surface_create_from_png(file.c_str())) {}
    ~Picture() { cairo_surface_destroy(surface_); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool loaded() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }
    std::uint32_t pixel(int x, int y) const {
        const unsigned char* row =
            cairo_image_surface_get_data(surface_) + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface_);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }
    unsigned alpha(int x, int y) const { return pixel(x, y) >> 24; }

private:
    cairo_surface_t* surface_;
};

// A rectangle in an image's content units.
struct Area {
    double x, y, w, h;
    bool holds(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Visits every pixel with the centre of that pixel in content units.
template <typename Visit>
void forEachPixel(const Picture& p, int factor, Visit visit) {
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) visit(x, y, (x + 0.5) / factor, (y + 0.5) / factor);
}

fs::path variantFile(const std::string& name, int factor) {
    return kResources / assetgen::variantName(name, factor);
}

TEST(ArtCatalog, NamesAreUniqueImageFiles) {
    std::vector<std::string> seen;
    for (const assetgen::ArtFile& f : assetgen::artCatalog()) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), f.name), 0) << f.name << " is listed twice";
        seen.push_back(f.name);
        const bool image = f.name.ends_with(".png") || f.name.ends_with(".jpg");
        EXPECT_TRUE(image) << f.name;
    }
    EXPECT_EQ(assetgen::variantName("titlepage.jpg", 2), "titlepage@2x.jpg");
    EXPECT_EQ(assetgen::variantName("ad1-zh-Hans.png", 4), "ad1-zh-Hans@4x.png");
    EXPECT_EQ(assetgen::variantName("ad1-zh-Hans.png", 1), "ad1-zh-Hans.png");
}

TEST(ArtFiles, EveryVariantIsThereInItsFormatAtItsPixelSize) {
    for (const assetgen::ArtFile& f : assetgen::artCatalog()) {
        for (int factor : kFactors) {
            if (factor > 1 && !f.hasVariants) continue;
            const fs::path file = variantFile(f.name, factor);
            SCOPED_TRACE(file.filename().string());
            ASSERT_TRUE(fs::exists(file));
            const std::vector<unsigned char> bytes = readBytes(file);
            const std::optional<PixelSize> size = assetgen::isJpeg(f.name) ? jpegSize(bytes) : pngSize(bytes);
            ASSERT_TRUE(size.has_value()) << "not a " << (assetgen::isJpeg(f.name) ? "JPEG" : "PNG") << " file";
            EXPECT_EQ(*size, (PixelSize{f.width * factor, f.height * factor}));
        }
    }
}

// The crop frame's opening is the capture window, and the play scene's frame
// overlay opens over the board: see-through exactly there, opaque elsewhere.
TEST(ArtFiles, FrameOpeningsAreClearAndTheRestOpaque) {
    struct Case {
        const char* file;
        Area opening;
    };
    const Case cases[] = {
        {"wood.png", {90, 20, 385, 320}},
        {"puzzleback2.png", {202, 20, 385, 320}},
    };
    for (const Case& c : cases) {
        for (int factor : kFactors) {
            SCOPED_TRACE(assetgen::variantName(c.file, factor));
            Picture picture(variantFile(c.file, factor));
            ASSERT_TRUE(picture.loaded());
            int leaks = 0, holes = 0;
            forEachPixel(picture, factor, [&](int x, int y, double cx, double cy) {
                const unsigned a = picture.alpha(x, y);
                if (c.opening.holds(cx, cy))
                    leaks += a != 0;
                else
                    holes += a != 255;
            });
            EXPECT_EQ(leaks, 0) << "pixels not fully transparent inside the opening";
            EXPECT_EQ(holes, 0) << "pixels not opaque outside the opening";
        }
    }
}

// The camera-eyes frame table is in sheet units and holds for every variant:
// each frame must carry its picture, nothing may lie between frames, and
// pictures 1 to 5 must close the eyes step by step.
TEST(ArtFiles, CameraEyesSheetKeepsItsFramesInEveryVariant) {
    // Frame of picture n (1 to 11), as the sheet's frame table places it.
    const std::array<Area, 11> frames = {{
        {2, 118, 109, 27}, {113, 89, 109, 27}, {2, 89, 109, 27}, {113, 60, 109, 27},
        {2, 60, 109, 27},  {113, 31, 109, 27}, {2, 31, 109, 27}, {113, 2, 109, 27},
        {2, 2, 109, 27},   {2, 147, 109, 27},  {113, 118, 109, 27},
    }};
    for (int factor : kFactors) {
        SCOPED_TRACE(assetgen::variantName("cameraeyes.png", factor));
        Picture sheet(variantFile("cameraeyes.png", factor));
        ASSERT_TRUE(sheet.loaded());
        std::array<int, 11> inked{}, eyeWhite{};
        int stray = 0;
        forEachPixel(sheet, factor, [&](int x, int y, double cx, double cy) {
            const std::uint32_t p = sheet.pixel(x, y);
            for (std::size_t i = 0; i < frames.size(); ++i) {
                if (!frames[i].holds(cx, cy)) continue;
                inked[i] += (p >> 24) == 255;
                eyeWhite[i] += p == 0xffffffffu;
                return;
            }
            stray += (p >> 24) != 0;
        });
        EXPECT_EQ(stray, 0) << "pixels drawn outside every frame";
        for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_GT(inked[i], 0) << "picture " << i + 1 << " is empty";
        for (std::size_t i = 1; i < 5; ++i)
            EXPECT_LT(eyeWhite[i], eyeWhite[i - 1]) << "picture " << i + 1 << " is not more closed than " << i;
    }
}

// The advert text image lies under the advert picture (image x 202 to 308,
// y 43 to 133 at its 0.8 scale) and over the banner (x 16 to 357, y 39 to
// 136): its lettering must stay on the banner and out from under the picture.
TEST(ArtFiles, AdvertLetteringStaysOnTheBannerBesideThePicture) {
    const Area banner{16, 39, 341, 97};
    const Area picture{202, 43, 106, 90};
    for (const std::string& code : assetgen::advertLanguages()) {
        const std::string name = "ad1-" + code + ".png";
        for (int factor : kFactors) {
            SCOPED_TRACE(assetgen::variantName(name, factor));
            Picture text(variantFile(name, factor));
            ASSERT_TRUE(text.loaded());
            int lettering = 0, misplaced = 0;
            forEachPixel(text, factor, [&](int x, int y, double cx, double cy) {
                if (text.alpha(x, y) == 0) return;
                ++lettering;
                misplaced += !banner.holds(cx, cy) || picture.holds(cx, cy);
            });
            EXPECT_GT(lettering, 0);
            EXPECT_EQ(misplaced, 0);
        }
    }
}

// Two runs of the generator give byte-identical art.
TEST(ArtGenerator, GivesTheSameBytesOnEveryRun) {
    const fs::path base = fs::temp_directory_path() / ("jigwell-art-" + std::to_string(::getpid()));
    const fs::path first = base / "first", second = base / "second";
    fs::remove_all(base);
    for (const fs::path& dir : {first, second}) {
        const std::string command = std::string("\"") + JIGWELL_ASSETGEN + "\" --only art \"" + dir.string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    for (const assetgen::ArtFile& f : assetgen::artCatalog()) {
        for (int factor : kFactors) {
            if (factor > 1 && !f.hasVariants) continue;
            const std::string name = assetgen::variantName(f.name, factor);
            const std::vector<unsigned char> a = readBytes(first / name);
            EXPECT_FALSE(a.empty()) << name;
            EXPECT_TRUE(a == readBytes(second / name)) << name << " differs between runs";
        }
    }
    fs::remove_all(base);
}

}  // namespace
