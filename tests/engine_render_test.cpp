// Headless rendering: the pixels that come out for images, sprites and masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/forwarding_backend.h"
#include "engine/sdl/sdl_backend.h"
#include "headless.h"

namespace {

void fill(eng::Bitmap& b, int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g, std::uint8_t bl,
          std::uint8_t a = 255) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            auto* p = b.pixel(x, y);
            p[0] = r, p[1] = g, p[2] = bl, p[3] = a;
        }
}

class RenderTest : public ::testing::Test {
protected:
    HeadlessApp app;
    std::filesystem::path res;
    void SetUp() override {
        res = app.root() / "res";
        std::filesystem::create_directories(res);
        eng::setDirectories(eng::defaultDirectories(res, app.root()));
    }
    void save(const eng::Bitmap& b, const char* name) {
        ASSERT_TRUE(eng::sdl::savePngFile(b, (res / name).string()));
    }
};

TEST_F(RenderTest, HalfTransparentImageBlendsOverARect) {
    eng::Bitmap red(8, 8);
    fill(red, 0, 0, 8, 8, 255, 0, 0, 128);
    save(red, "red.png");
    auto back = eng::newRect(nullptr, 240, 160, 480, 320);
    back->fill = {0, 0, 1, 1};
    auto img = eng::newImage(nullptr, "red.png", 100, 100);
    img->x = 240, img->y = 160;
    const auto shot = app.shot();
    expectPixelNear(pixelAt(shot, 240, 160), {128, 0, 127}, 3, "inside");
    expectPixelNear(pixelAt(shot, 100, 160), {0, 0, 255}, 0, "outside");
    img->alpha = 0.5f;  // object alpha multiplies the picture's own
    expectPixelNear(pixelAt(app.shot(), 240, 160), {64, 0, 191}, 3, "faded");
}

TEST_F(RenderTest, RotatedScaledSpriteFrame) {
    // Two 4 x 4 frames side by side; frame 2 is yellow above, magenta below.
    eng::Bitmap sheetPixels(8, 4);
    fill(sheetPixels, 0, 0, 4, 4, 0, 255, 0);
    fill(sheetPixels, 4, 0, 8, 2, 255, 255, 0);
    fill(sheetPixels, 4, 2, 8, 4, 255, 0, 255);
    save(sheetPixels, "sheet.png");
    eng::ImageSheetData data;
    data.sheetContentWidth = 40, data.sheetContentHeight = 20;  // sheet units spread over the image
    data.frames = {{0, 0, 20, 20}, {20, 0, 20, 20}};
    auto sheet = eng::newImageSheet("sheet.png", eng::Dir::Resource, data);
    ASSERT_TRUE(sheet);
    auto s = eng::newSprite(nullptr, sheet, {{"show", {2}, 100, 0}});
    s->x = 240, s->y = 160, s->rotation = 90, s->xScale = 2, s->yScale = 2;
    const auto shot = app.shot();
    // A quarter turn clockwise puts the frame's top on the right; scale 2 makes it 40 wide.
    expectPixelNear(pixelAt(shot, 250, 160), {255, 255, 0}, 8, "right");
    expectPixelNear(pixelAt(shot, 230, 160), {255, 0, 255}, 8, "left");
    expectPixelNear(pixelAt(shot, 240, 135), {0, 0, 0}, 0, "above");
    expectPixelNear(pixelAt(shot, 265, 160), {0, 0, 0}, 0, "beyond");
    // An eighth of a turn: the frame's top faces up and to the right, its corners
    // lie on the axes, and the unturned square's corner is empty.
    s->rotation = 45;
    const auto turned = app.shot();
    expectPixelNear(pixelAt(turned, 247, 153), {255, 255, 0}, 8, "upper right");
    expectPixelNear(pixelAt(turned, 233, 167), {255, 0, 255}, 8, "lower left");
    expectPixelNear(pixelAt(turned, 262, 160), {255, 255, 0}, 8, "corner on the axis");
    expectPixelNear(pixelAt(turned, 259, 141), {0, 0, 0}, 0, "unturned corner");
}

TEST_F(RenderTest, MaskedImageShowsOnlyWhatTheMaskLetsThrough) {
    eng::Bitmap white(20, 20);
    fill(white, 0, 0, 20, 20, 255, 255, 255);
    save(white, "white.png");
    eng::Bitmap mask(20, 20);
    fill(mask, 0, 0, 20, 20, 0, 0, 0);
    fill(mask, 10, 0, 20, 20, 255, 255, 255);
    save(mask, "half.png");
    auto img = eng::newImage(nullptr, "white.png", 20, 20);
    img->x = 240, img->y = 160, img->xScale = 4, img->yScale = 4;
    img->setMask(eng::loadMask("half.png"));
    const auto shot = app.shot();
    expectPixelNear(pixelAt(shot, 220, 160), {0, 0, 0}, 0, "masked half");
    expectPixelNear(pixelAt(shot, 260, 160), {255, 255, 255}, 0, "shown half");
}

// ---- a picture stretched far past the screen ----

// The headless backend, noting the largest texture made and the largest draw
// asked of it. A draw larger than `most` pixels a side is not passed on: the
// software renderer would hold a surface of its whole size.
class SizeWatchingBackend final : public eng::ForwardingBackend {
public:
    SizeWatchingBackend(std::shared_ptr<eng::Backend> inner, float most)
        : ForwardingBackend(std::move(inner)), most_(most) {}
    int largestTexture = 0;
    float largestDraw = 0;
    int createTexture(const eng::Bitmap& b) override {
        largestTexture = std::max({largestTexture, b.width, b.height});
        return ForwardingBackend::createTexture(b);
    }
    void draw(int texture, const eng::DrawCommand& c) override {
        largestDraw = std::max({largestDraw, c.dstW, c.dstH});
        if (c.dstW <= most_ && c.dstH <= most_) ForwardingBackend::draw(texture, c);
    }

private:
    float most_;
};

// A 16000 x 4 picture stood 320 units high, as the crop view stands a thin
// photo, is drawn 2.56 million pixels long at 960 x 640: only what lies on
// the screen is drawn, to whole picture pixels, each where it belongs.
TEST(ThinPicture, OnlyWhatLiesOnTheScreenIsDrawnAndEachPixelWhereItBelongs) {
    constexpr int kWidth = 960, kHeight = 640;
    constexpr float kScale = 80;                   // 4 pixels to 320 units
    constexpr float kPixel = kScale * 2;           // one picture pixel, in screen pixels
    constexpr float kMost = kWidth + 2 * kPixel;   // the screen, and a pixel cut at either end
    struct Case {
        const char* name;
        bool tall;       // 4 x 16000 rather than 16000 x 4
        float rotation;  // as the crop view turns a portrait
        bool mirrored;
    };
    const std::vector<Case> cases = {
        {"wide", false, 0, false},
        {"tall, turned a quarter back", true, -90, false},
        {"wide, mirrored", false, 0, true},
        {"tall, turned a quarter on", true, 90, false},
    };
    ScratchFolder scratch("jigwell-thin");
    eng::setDirectories(eng::defaultDirectories(JIGWELL_RESOURCE_DIR, scratch.path()));
    std::shared_ptr<SizeWatchingBackend> backend;
    auto rt = eng::sdl::makeHeadlessRuntime(kWidth, kHeight, shell::config::engineContent(), [&](auto inner) {
        backend = std::make_shared<SizeWatchingBackend>(std::move(inner), kMost);
        return backend;
    });
    // Each picture pixel along the long side its own colour.
    const auto colourOf = [](int i) {
        return Rgb{(i * 37) % 256, (i * 91) % 256, 128};
    };
    for (const bool tall : {false, true}) {
        eng::Bitmap picture(tall ? 4 : 16000, tall ? 16000 : 4);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const Rgb c = colourOf(tall ? y : x);
                std::uint8_t* p = picture.pixel(x, y);
                p[0] = static_cast<std::uint8_t>(c.r), p[1] = static_cast<std::uint8_t>(c.g);
                p[2] = static_cast<std::uint8_t>(c.b), p[3] = 255;
            }
        const auto file = eng::pathFor(tall ? "tall.png" : "wide.png", eng::Dir::Temporary);
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(eng::sdl::savePngFile(picture, file.string()));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = eng::newImage(nullptr, c.tall ? "tall.png" : "wide.png", c.tall ? 4.0f : 16000.0f,
                                   c.tall ? 16000.0f : 4.0f, eng::Dir::Temporary, kScale);
        ASSERT_TRUE(image->texture);
        image->x = 240, image->y = 160;
        image->xScale = c.mirrored ? -kScale : kScale, image->yScale = kScale;
        image->rotation = c.rotation;
        backend->largestDraw = 0;
        const eng::Bitmap shot = rt->screenshot();
        EXPECT_LE(backend->largestTexture, 16000) << "no larger than the picture";
        EXPECT_LE(backend->largestDraw, kMost) << "drawn only where it lies on the screen";
        // The middle picture pixels, each at the middle of where it lies.
        eng::Affine toImage;
        ASSERT_TRUE(eng::worldTransform(*image).invert(toImage));
        for (int k = -3; k <= 2; ++k) {
            const float along = kWidth / 2.0f + (static_cast<float>(k) + 0.5f) * kPixel;
            float lx = 0, ly = 0;
            toImage.apply(along / 2, kHeight / 4.0f, lx, ly);
            const int i = static_cast<int>(std::floor(c.tall ? ly : lx));
            expectPixelNear(pixelAt(shot, static_cast<int>(along), kHeight / 2), colourOf(i), 8,
                            "picture pixel " + std::to_string(i));
        }
        image->removeSelf();
    }
    backend.reset();
    rt.reset();
}

}  // namespace

// A frame that redraws only what changed since the last one comes out as the
// same frame drawn whole: moves, turns, fades, restacking, objects coming and
// going, and turns that are not quarter turns.
TEST_F(RenderTest, AFrameDrawnFromItsChangesIsTheWholeFrame) {
    eng::Bitmap soft(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) fill(soft, x, y, x + 1, y + 1, 255, static_cast<std::uint8_t>(x * 16), 40,
                                          static_cast<std::uint8_t>(255 - y * 12));
    save(soft, "soft.png");
    auto back = eng::newRect(nullptr, 240, 160, 400, 260);
    back->fill = {0.2f, 0.6f, 0.3f, 1};
    std::vector<std::shared_ptr<eng::Image>> images;
    for (int i = 0; i < 5; ++i) {
        auto img = eng::newImage(nullptr, "soft.png", 60, 40);
        img->x = 80.0f + 70.0f * i, img->y = 100.0f + 20.0f * i;
        images.push_back(img);
    }
    EXPECT_EQ(app.pixelsOffTheWholeFrame(), 0) << "first frame";
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"move", [&] { images[1]->x += 13.5f; }},
        {"turn", [&] { images[2]->rotation = 33; }},
        {"quarter turn and scale", [&] { images[3]->rotation = 90, images[3]->xScale = 1.7f; }},
        {"fade", [&] { images[0]->alpha = 0.4f; }},
        {"restack", [&] { images[0]->toFront(); }},
        {"hide", [&] { images[4]->visible = false; }},
        {"remove", [&] { images[1]->removeSelf(); }},
        {"add", [&] { images.push_back(eng::newImage(nullptr, "soft.png", 90, 90)); }},
        {"move off the screen's edge", [&] { images[2]->x = 470, images[2]->y = 5; }},
        {"background", [&] { back->fill = {0.9f, 0.1f, 0.1f, 1}; }},
        {"nothing", [] {}},
    };
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_EQ(app.pixelsOffTheWholeFrame(), 0) << what;
        app.frames(1);
    }
}

// A scene change fades each scene as one picture: the new scene's own
// layers do not show one through another, what the new scene changes while
// it fades in shows, and what lies in the overlay stays above at full strength.
TEST_F(RenderTest, ACrossFadeShowsEachSceneAsOnePicture) {
    auto& scenes = app.rt().scenes();
    auto fullRect = [](eng::Group& g, eng::Color c) {
        auto r = eng::newRect(&g, 240, 160, 480, 320);
        r->fill = c;
        return r;
    };
    std::shared_ptr<eng::Rect> moving;
    scenes.registerScene("red", [&](eng::Scope&) {
        auto g = eng::newGroup();
        fullRect(*g, {1, 0, 0, 1});
        return g;
    });
    scenes.registerScene("blue on green", [&](eng::Scope&) {
        auto g = eng::newGroup();
        fullRect(*g, {0, 1, 0, 1});
        moving = eng::newRect(g.get(), 100, 100, 80, 80);
        moving->fill = {0, 0, 1, 1};
        return g;
    });
    auto badge = eng::newRect(&app.rt().overlay(), 440, 40, 40, 40);
    badge->fill = {1, 1, 1, 1};
    ASSERT_TRUE(scenes.change("red"));
    app.frames(31);
    ASSERT_TRUE(scenes.change("blue on green"));
    app.frames(15);  // halfway: the new scene at 0.5 over the old at 0.5 over black
    auto shot = app.shot();
    expectPixelNear(pixelAt(shot, 100, 100), {64, 0, 128}, 3, "the new scene's top layer alone");
    expectPixelNear(pixelAt(shot, 300, 200), {64, 128, 0}, 3, "the new scene's backdrop");
    expectPixelNear(pixelAt(shot, 440, 40), {255, 255, 255}, 0, "the overlay");
    moving->x = 300;
    app.frames(1);
    EXPECT_EQ(app.pixelsOffTheWholeFrame(), 0) << "the new scene's change, drawn again where it lies";
    shot = app.shot();
    EXPECT_GT(pixelAt(shot, 300, 100).b, 100) << "the moved rectangle shows where it went";
    EXPECT_EQ(pixelAt(shot, 100, 100).b, 0) << "and no longer where it was";
    app.frames(15);
    EXPECT_FALSE(scenes.changing());
    shot = app.shot();
    expectPixelNear(pixelAt(shot, 300, 100), {0, 0, 255}, 0, "after the fade");
    expectPixelNear(pixelAt(shot, 100, 100), {0, 255, 0}, 0, "after the fade");
}
