// Showing a frame only when something drawn changed: over an output that does
// not keep its last frame (as a window's does not), a frame that is the same
// as the one last shown draws and shows nothing, and any change anywhere in
// the stage or the overlay, or an exposure of the output, is drawn and shown.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/display.h"
#include "engine/forwarding_backend.h"
#include "headless.h"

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

}  // namespace
