// Showing a frame only when something drawn changed: over an output that does
// not keep its last frame (as a window's does not), a frame that is the same
// as the one last shown draws and shows nothing, and any change anywhere in
// the stage or the overlay, or an exposure of the output, is drawn and shown.
// Over one that keeps it, a small change redraws its own area only, and shows
// what the whole frame shows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/display.h"
#include "engine/forwarding_backend.h"
#include "headless.h"
#include "tests/scratch.h"
#include "tests/wholeframe.h"

namespace {

// The headless backend as a window: it does not keep its last frame, and it
// counts the draws and the frames shown.
class WindowLikeBackend final : public eng::ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    int draws = 0, shown = 0;
    bool keepsFrame() const override { return false; }
    void draw(int texture, const eng::DrawCommand& c) override {
        ++draws;
        ForwardingBackend::draw(texture, c);
    }
    void endFrame() override {
        ++shown;
        ForwardingBackend::endFrame();
    }
};

class PresentTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setDirectories(eng::defaultDirectories(JIGWELL_RESOURCE_DIR, scratch_.path()));
        runtime_ = eng::sdl::makeHeadlessRuntime(480, 320, shell::config::engineContent(), [this](auto inner) {
            backend_ = std::make_shared<WindowLikeBackend>(std::move(inner));
            return backend_;
        });
    }
    void TearDown() override { runtime_.reset(); }

    // One turn of the windowed loop: a step, then a frame shown if it changed.
    // Says how many draws it made, and whether it showed a frame.
    std::pair<int, bool> turn() {
        runtime_->step(false);
        backend_->draws = 0, backend_->shown = 0;
        const bool showed = runtime_->renderIfChanged();
        EXPECT_EQ(backend_->shown, showed ? 1 : 0);
        return {backend_->draws, showed};
    }

    eng::Runtime& rt() { return *runtime_; }

private:
    ScratchFolder scratch_{"jigwell-present"};
    std::shared_ptr<WindowLikeBackend> backend_;
    std::unique_ptr<eng::Runtime> runtime_;
};

TEST_F(PresentTest, OnlyAFrameThatChangedIsDrawnAndShown) {
    auto back = eng::newRect(nullptr, 240, 160, 400, 260);
    back->fill = {0.2f, 0.6f, 0.3f, 1};
    auto box = eng::newRect(nullptr, 100, 100, 40, 40);
    auto label = eng::newText(nullptr, "one", 300, 60, eng::kSystemFont, 20);
    // A sheet of two frames and a sprite that shows each for one frame, left
    // paused until its case.
    eng::Bitmap pixels(8, 4);
    eng::ImageSheetData data;
    data.sheetContentWidth = 40, data.sheetContentHeight = 20;
    data.frames = {{0, 0, 20, 20}, {20, 0, 20, 20}};
    auto sheet = std::make_shared<eng::ImageSheet>();
    sheet->data = data;
    sheet->texture = rt().makeTexture(pixels);
    auto sprite = eng::newSprite(nullptr, sheet, {{"blink", {1, 2}, 0, 0}});
    sprite->x = 400, sprite->y = 250;
    sprite->pause();
    auto overlayBox = eng::newRect(&rt().overlay(), 50, 280, 30, 30);

    const auto [firstDraws, firstShown] = turn();
    EXPECT_TRUE(firstShown) << "the first frame";
    EXPECT_GT(firstDraws, 0) << "the first frame";
    EXPECT_EQ(turn(), std::make_pair(0, false)) << "a frame with nothing changed";

    struct Case {
        const char* what;
        std::function<void()> change;
        int frames;  // turns for the change to show
    };
    const std::vector<Case> cases{
        {"an object moved", [&] { box->x += 1; }, 1},
        {"an object's colour", [&] { box->fill = {1, 0, 0, 1}; }, 1},
        {"an alpha tweened",
         [&] {
             eng::TweenSpec fade;
             fade.alpha = 0.5f, fade.time = 2.5 * rt().frameMs();
             rt().tween(back, fade);
         },
         3},
        // Its first step after play only starts the sequence on the frame it shows.
        {"a sprite advancing", [&] { sprite->play(), rt().step(false); }, 3},
        {"a text changed", [&] { label->text = "two"; }, 1},
        {"an object hidden", [&] { box->visible = false; }, 1},
        {"an object in the overlay moved", [&] { overlayBox->y -= 2; }, 1},
        {"a new object in the overlay", [&] { eng::newRect(&rt().overlay(), 240, 160, 100, 60); }, 1},
        {"the output exposed",
         [&] {
             eng::InputEvent exposed;
             exposed.type = eng::InputEvent::Type::Exposed;
             rt().queueInput(exposed);
         },
         1},
    };
    for (const Case& c : cases) {
        c.change();
        for (int i = 0; i < c.frames; ++i) {
            const auto [draws, shown] = turn();
            EXPECT_TRUE(shown) << c.what << ", turn " << i;
            EXPECT_GT(draws, 0) << c.what << ", turn " << i;
        }
        sprite->pause();
        EXPECT_EQ(turn(), std::make_pair(0, false)) << "after " << c.what << ", nothing changed";
    }
}

// The headless (software) backend, remembering the areas it was asked to redraw.
class AreaBackend final : public eng::ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    std::vector<eng::PixelRect> areas;
    void beginArea(const eng::PixelRect& area, float r, float g, float b) override {
        areas.push_back(area);
        ForwardingBackend::beginArea(area, r, g, b);
    }
};

// The headless backend, counting the layers made.
class TargetCountingBackend final : public eng::ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    int targets = 0;
    int createTarget(int w, int h, bool opaque) override {
        ++targets;
        return ForwardingBackend::createTarget(w, h, opaque);
    }
};

// A headless runtime of 720 x 480 over the backend B wraps, with a scratch data folder.
template <class B>
struct WrappedRuntime {
    ScratchFolder scratch;
    std::shared_ptr<B> backend;
    std::unique_ptr<eng::Runtime> runtime;
    explicit WrappedRuntime(const std::string& label) : scratch(label) {
        eng::setDirectories(eng::defaultDirectories(JIGWELL_RESOURCE_DIR, scratch.path()));
        runtime = eng::sdl::makeHeadlessRuntime(720, 480, shell::config::engineContent(), [this](auto inner) {
            backend = std::make_shared<B>(std::move(inner));
            return backend;
        });
    }
    ~WrappedRuntime() { runtime.reset(); }
};

// A picture with detail in every pixel and every kind of opacity.
std::shared_ptr<eng::ImageSheet> detailedSheet(eng::Runtime& rt, int w, int h) {
    eng::Bitmap picture(w, h);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 37 + y * 11), p[1] = static_cast<std::uint8_t>(x * y);
            p[2] = static_cast<std::uint8_t>(200 - y * 3), p[3] = static_cast<std::uint8_t>(x % 7 ? 255 : x * 9 + y);
        }
    eng::ImageSheetData data;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    data.sheetContentWidth = fw, data.sheetContentHeight = fh;
    data.frames = {{0, 0, fw, fh}};
    auto sheet = std::make_shared<eng::ImageSheet>();
    sheet->data = data;
    sheet->texture = rt.makeTexture(picture);
    return sheet;
}

// A software renderer keeps the draws that stayed the same a while in a
// layer of their own. Over frames where things move beneath, between and
// over still pictures (one of which a mover crosses, so it must stay out of
// the layer), turn, fade and start moving, every frame redrawn by areas
// shows what the whole frame shows.
TEST(AreaRedraw, StillPicturesKeptAsOneLayerShowWhatTheWholeFrameShows) {
    WrappedRuntime<TargetCountingBackend> wrapped("jigwell-still");
    auto& runtime = wrapped.runtime;
    auto& backend = wrapped.backend;
    auto sheet = detailedSheet(*runtime, 97, 61);
    auto back = eng::newRect(nullptr, 240, 160, 480, 320);
    back->fill = {0.2f, 0.5f, 0.7f, 1};
    auto picture = [&](float x, float y, float scale, float alpha) {
        auto image = eng::newImage(nullptr, sheet, 1);
        image->x = x, image->y = y, image->alpha = alpha;
        image->xScale = image->yScale = scale;
        return image;
    };
    picture(240, 160, 3.1f, 0.3f);  // a faint picture under everything
    auto beneath = eng::newRect(nullptr, 60, 60, 30, 30);
    beneath->fill = {1, 0.2f, 0.1f, 0.8f};
    auto crossed = picture(200, 60, 1.2f, 1);  // still, but the mover beneath crosses it
    auto apart = picture(380, 250, 0.9f, 1);   // still until it starts moving
    auto faded = picture(100, 250, 1.4f, 1);   // still until it fades
    auto turned = picture(300, 200, 1.1f, 1);  // still and turned
    turned->rotation = 33;
    auto spinner = picture(420, 90, 0.8f, 0.9f);
    runtime->screenshot();
    ASSERT_TRUE(runtime->backend().keepsFrame());

    for (int i = 0; i < 60; ++i) {
        beneath->x += 4;  // from 60 across the crossed picture at 200
        spinner->rotation += 7;
        if (i >= 40) apart->x -= 2;
        if (i >= 45) faded->alpha = 1 - (i - 44) * 0.05f;
        runtime->step(false);
        runtime->render();
    }
    EXPECT_GT(backend->targets, 0) << "the still pictures were kept as a layer";
    EXPECT_EQ(bytesOffTheWholeFrame(*runtime, runtime->screenshot()), 0u);
    (void)crossed;
}

// A blink on the home screen: a small change over pictures drawn scaled and
// faded, which its area cuts. The area stays the change's own, and the pixels
// are those of the whole frame.
TEST(AreaRedraw, ASmallChangeOverScaledPicturesRedrawsItsOwnAreaExactly) {
    WrappedRuntime<AreaBackend> wrapped("jigwell-areas");
    auto& runtime = wrapped.runtime;
    auto& backend = wrapped.backend;
    // A picture with detail in every pixel, drawn at several scales.
    auto sheet = detailedSheet(*runtime, 97, 61);
    const struct {
        float x, y, scale, alpha;
    } placed[] = {{120, 110, 1.37f, 1}, {150, 130, 0.61f, 0.7f}, {210, 160, 2.3f, 1}, {90, 200, 0.9f, 0.45f}};
    for (const auto& p : placed) {
        auto image = eng::newImage(nullptr, sheet, 1);
        image->x = p.x, image->y = p.y, image->alpha = p.alpha;
        image->xScale = image->yScale = p.scale;
    }
    auto frame = eng::newRoundedRect(nullptr, 160, 150, 120, 70, 20);
    frame->fill = {1, 0.8f, 0.1f, 0.6f};
    frame->xScale = 1.37f;
    auto eyes = eng::newRect(nullptr, 150, 140, 12, 8);
    eyes->fill = {0, 0, 0, 1};
    runtime->screenshot();
    ASSERT_TRUE(runtime->backend().keepsFrame());

    backend->areas.clear();
    eyes->visible = false;
    const eng::Bitmap parts = runtime->screenshot();
    ASSERT_EQ(backend->areas.size(), 1u) << "the change is redrawn as an area";
    const eng::PixelRect area = backend->areas.front();
    const float f = runtime->fit().factor;
    EXPECT_LE(area.w, static_cast<int>(12 * f) + 4) << "no wider than the change";
    EXPECT_LE(area.h, static_cast<int>(8 * f) + 4) << "no taller than the change";
    EXPECT_EQ(bytesOffTheWholeFrame(*runtime, parts), 0u);
}

}  // namespace
