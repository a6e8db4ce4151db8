// Letterbox fitting and image variants for screens of every shape.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/display.h"
#include "engine/fit.h"
#include "engine/sdl/sdl_backend.h"
#include "headless.h"

namespace {

// Factor is screen pixels per content unit. The visible size is in content units, the offsets are
// in screen pixels.
struct FitCase {
    int w, h;
    float factor, visibleW, visibleH, offsetX, offsetY;
    const char* variant;
};

// A variant is used once the factor reaches its number. They are listed from small to large.
const std::vector<eng::ImageVariant> kVariants{{"@2x", 1.5f}, {"@4x", 3.0f}};

// The first name is the one preferred; an empty list means that the plain file is used.
std::string bestVariant(const std::string& file, float factor) {
    const auto names = eng::variantNames(file, factor, kVariants);
    return names.empty() ? file : names.front();
}

TEST(Fit, LetterboxFiguresAndVariantChoice) {
    const FitCase cases[] = {
        {480, 320, 1, 480, 320, 0, 0, "a.png"},            // 3:2, no band
        {960, 640, 2, 480, 320, 0, 0, "a@2x.png"},         // content scale 0.5
        {1024, 768, 2.1333333f, 480, 360, 0, 42.666667f, "a@2x.png"},  // 4:3: bands above and below
        {1136, 640, 2, 568, 320, 88, 0, "a@2x.png"},       // wider than 3:2: bands left and right
        {720, 480, 1.5f, 480, 320, 0, 0, "a@2x.png"},      // exactly 1.5
        {1392, 928, 2.9f, 480, 320, 0, 0, "a@2x.png"},     // 2.9
        {1440, 960, 3, 480, 320, 0, 0, "a@4x.png"},        // exactly 3
        {719, 480, 1.4979166f, 480, 320.44507f, 0, 0.33333f, "a.png"},  // just under 1.5
    };
    for (const auto& c : cases) {
        // The smaller of the two ratios is the factor. For 1024 x 768 these are 2.1333 and 2.4, so
        // the visible height is 768 / 2.1333 = 360 and the band above is (768 - 320 * 2.1333) / 2
        // = 42.67 pixels.
        const eng::Fit f = eng::fitContent(c.w, c.h, 480, 320);
        EXPECT_NEAR(f.factor, c.factor, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(f.visibleWidth, c.visibleW, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(f.visibleHeight, c.visibleH, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(f.offsetX, c.offsetX, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(f.offsetY, c.offsetY, 1e-2) << c.w << "x" << c.h;
        EXPECT_EQ(bestVariant("a.png", f.factor), c.variant) << c.w << "x" << c.h;
    }
}

TEST(Fit, TheContentAreaIsTheGamesOwn) {
    // A portrait game of 300 x 500 on a landscape screen: bands left and right.
    const eng::Fit f = eng::fitContent(1000, 500, 300, 500);
    // The height decides: 500 / 500 = 1 is less than 1000 / 300. The bands are (1000 - 300) / 2 =
    // 350 wide.
    EXPECT_FLOAT_EQ(f.factor, 1);
    EXPECT_FLOAT_EQ(f.offsetX, 350);
    EXPECT_FLOAT_EQ(f.offsetY, 0);
    EXPECT_FLOAT_EQ(f.visibleWidth, 1000);
}

TEST(Fit, VariantsAreTriedFromTheOneReachedDownwards) {
    // A factor of 4 reaches both 3 and 1.5, so both names come back, larger first; 2 reaches only
    // 1.5. The plain file is not in the list, and a name without an extension has no variants.
    EXPECT_EQ(eng::variantNames("a.png", 4, kVariants), (std::vector<std::string>{"a@4x.png", "a@2x.png"}));
    EXPECT_EQ(eng::variantNames("a.png", 2, kVariants), (std::vector<std::string>{"a@2x.png"}));
    EXPECT_TRUE(eng::variantNames("a.png", 1, kVariants).empty());
    EXPECT_TRUE(eng::variantNames("noextension", 4, kVariants).empty());
    EXPECT_TRUE(eng::variantNames("a.png", 4, {}).empty());
}

TEST(Fit, MissingVariantFallsBackToThePlainFile) {
    // This size gives a factor of 3, so the @4x file is looked for first.
    HeadlessApp probe(1440, 960);
    const auto res = probe.root() / "res";
    std::filesystem::create_directories(res);
    // The different sizes tell afterwards which file was loaded.
    eng::Bitmap plain(4, 4), twice(8, 8);
    ASSERT_TRUE(eng::sdl::savePngFile(plain, (res / "only.png").string()));
    ASSERT_TRUE(eng::sdl::savePngFile(plain, (res / "both.png").string()));
    ASSERT_TRUE(eng::sdl::savePngFile(twice, (res / "both@2x.png").string()));
    eng::setDirectories(eng::defaultDirectories(res, probe.root()));
    auto only = eng::newImage(nullptr, "only.png", 10, 10);
    auto both = eng::newImage(nullptr, "both.png", 10, 10);  // no @4x: the @2x stands in
    ASSERT_TRUE(only->texture && both->texture);
    EXPECT_EQ(only->texture->width(), 4);
    EXPECT_EQ(both->texture->width(), 8);
    // Falling back is normal and counts as no error. Only a picture without even a plain file
    // does, and it still yields an object, just without a texture.
    EXPECT_EQ(probe.rt().errorCount(), 0);
    auto missing = eng::newImage(nullptr, "nothere.png", 10, 10);
    EXPECT_FALSE(missing->texture);
    EXPECT_EQ(probe.rt().errorCount(), 1);
}

}  // namespace

namespace {

// The game's own pictures are kept at the size they are drawn: scaled down,
// at the whole pixels of their drawn size; never above their size at scale 1.
TEST(Fit, AResourcePictureIsKeptNoLargerThanItIsDrawn) {
    HeadlessApp probe(1440, 960);  // 3 pixels a unit, the @4x variant
    const auto res = probe.root() / "res";
    std::filesystem::create_directories(res);
    ASSERT_TRUE(eng::sdl::savePngFile(eng::Bitmap(1552, 1280), (res / "outline@4x.png").string()));
    eng::setDirectories(eng::defaultDirectories(res, probe.root()));
    struct Case {
        float scale;
        int width, height;
    };
    const Case cases[] = {{1, 1164, 960}, {0.37f, 430, 355}, {0.5f, 582, 480}, {1.1f, 1164, 960}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        auto image = eng::newImage(nullptr, "outline.png", 388, 320, eng::Dir::Resource, c.scale);
        ASSERT_TRUE(image->texture);
        EXPECT_EQ(image->texture->width(), c.width);
        EXPECT_EQ(image->texture->height(), c.height);
        // Drawn at its size and scale whatever its pixels.
        EXPECT_FLOAT_EQ(image->width, 388);
        EXPECT_FLOAT_EQ(image->srcW, static_cast<float>(c.width));
    }
    EXPECT_EQ(probe.rt().errorCount(), 0);
}

// A sheet nothing is cut from under a mask keeps its texture and no pixels.
TEST(Fit, ASheetKeepsItsPixelsOnlyWhenAsked) {
    HeadlessApp probe(1440, 960);
    const auto res = probe.root() / "res";
    std::filesystem::create_directories(res);
    ASSERT_TRUE(eng::sdl::savePngFile(eng::Bitmap(1024, 1024), (res / "sheet@4x.png").string()));
    eng::setDirectories(eng::defaultDirectories(res, probe.root()));
    eng::ImageSheetData data;
    data.frames.push_back({0, 0, 128, 128});
    data.sheetContentWidth = data.sheetContentHeight = 256;
    const auto kept = eng::newImageSheet("sheet.png", eng::Dir::Resource, data);
    const auto dropped = eng::newImageSheet("sheet.png", eng::Dir::Resource, data, 3 * 0.85f, eng::SheetPixels::Dropped);
    ASSERT_TRUE(kept && dropped && kept->texture && dropped->texture);
    EXPECT_TRUE(kept->pixels);
    EXPECT_FALSE(dropped->pixels);
    EXPECT_EQ(dropped->texture->width(), 653);  // 256 units drawn at 0.85 on 3 pixels a unit
    auto frame = eng::newImage(nullptr, dropped, 1);
    EXPECT_FLOAT_EQ(frame->width, 128);
    EXPECT_NEAR(frame->srcW, 653 / 2.0f, 0.5f);
}

}  // namespace
