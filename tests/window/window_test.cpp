// The windowed backend on a real X display: the window it opens, and mouse,
// key and resize events pushed into SDL's own queue and read back through the
// backend's polling, as the game's loop reads them. Skipped without a display.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/sdl/sdl_backend.h"
#include "tests/wholeframe.h"

namespace {

// Why no window can be opened here, or empty when one can. SDL is held to
// its x11 driver, so a desktop session's default cannot pick another.
std::string noDisplayReason() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "no X display: DISPLAY is unset (scripts/test.sh runs this under Xvfb)";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return std::string("SDL cannot open the X display ") + display + ": " + SDL_GetError();
    SDL_Quit();
    return {};
}

struct Touch {
    std::string phase;
    float x, y;
    bool operator==(const Touch&) const = default;
};

void PrintTo(const Touch& t, std::ostream* os) { *os << t.phase << " (" << t.x << ", " << t.y << ")"; }

// A landscape content area of 480 x 320 at 30 frames a second; no text is drawn.
eng::ContentConfig windowContent() {
    eng::ContentConfig content;
    content.width = 480;
    content.height = 320;
    content.framesPerSecond = 30;
    content.fonts = [](const std::string&, const std::string&) { return eng::FontChoice{}; };
    return content;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = noDisplayReason(); !why.empty()) GTEST_SKIP() << why;
    }

    // Opens the window, then runs a few frames so that what the window system
    // sends of its own accord (exposure, pointer entry, focus) is taken
    // before the test's events.
    void open(int width, int height) {
        rt_ = eng::sdl::makeWindowedRuntime(width, height, windowContent());
        id_ = eng::sdl::windowId(rt_->backend());
        window_ = SDL_GetWindowFromID(id_);
        ASSERT_NE(window_, nullptr) << "no SDL window with id " << id_;
        for (int i = 0; i < 5; ++i) {
            SDL_Delay(20);
            frame();
        }
    }

    // One turn of the game's loop: the queued events to the runtime, then a frame.
    void frame() {
        eng::sdl::pollInput(*rt_);
        rt_->step(false);
    }

    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    // A left-button press or release, or a motion, at a point of the window.
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = id_;
            e.motion.x = x, e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = id_;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x, e.button.y = y;
        }
        push(e);
    }

    void key(Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id_;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        push(e);
    }

    // A rectangle over content (60..140, 60..140) that records what reaches it.
    std::shared_ptr<eng::Rect> recorder(std::vector<Touch>& seen) {
        auto r = eng::newRect(nullptr, 100, 100, 80, 80);
        r->setTouchListener([&seen](const eng::TouchEvent& e) {
            seen.push_back({eng::phaseName(e.phase), e.x, e.y});
            return true;
        });
        return r;
    }

    std::unique_ptr<eng::Runtime> rt_;
    SDL_Window* window_ = nullptr;
    Uint32 id_ = 0;
};

void expectFit(const eng::Fit& got, const eng::Fit& want) {
    EXPECT_FLOAT_EQ(got.factor, want.factor);
    EXPECT_FLOAT_EQ(got.offsetX, want.offsetX);
    EXPECT_FLOAT_EQ(got.offsetY, want.offsetY);
    EXPECT_FLOAT_EQ(got.visibleWidth, want.visibleWidth);
    EXPECT_FLOAT_EQ(got.visibleHeight, want.visibleHeight);
}

TEST_F(WindowTest, OpensAShownWindowOnTheDisplayAndDrawsTheContentLetterboxed) {
    open(480, 400);
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 400);
    EXPECT_TRUE(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN);
    EXPECT_EQ(rt_->options().width, 480);
    EXPECT_EQ(rt_->options().height, 400);
    // 480 x 320 content at factor 1, with bands of 40 pixels above and below.
    expectFit(rt_->fit(), {1, 0, 40, 480, 400});

    auto red = eng::newRect(nullptr, 240, 160, 480, 320);
    red->fill = {1, 0, 0, 1};
    const eng::Bitmap shot = rt_->screenshot();
    ASSERT_EQ(shot.width, 480);
    ASSERT_EQ(shot.height, 400);
    auto rgb = [&](int x, int y) {
        const std::uint8_t* p = shot.pixel(x, y);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(rgb(240, 200), (std::vector<int>{255, 0, 0})) << "content centre";
    EXPECT_EQ(rgb(240, 45), (std::vector<int>{255, 0, 0})) << "content top edge";
    EXPECT_EQ(rgb(240, 20), (std::vector<int>{0, 0, 0})) << "band above";
    EXPECT_EQ(rgb(240, 380), (std::vector<int>{0, 0, 0})) << "band below";
}

// A window draws on a canvas that keeps its frame, so a frame where little
// changed redraws only that: it must show what the whole frame shows, also
// where turned and scaled draws cross the changed area.
TEST_F(WindowTest, AFrameRedrawnOnlyWhereItChangedShowsWhatTheWholeFrameShows) {
    open(960, 640);
    auto turned = eng::newRoundedRect(nullptr, 240, 160, 300, 180, 40);
    turned->fill = {0.2f, 0.6f, 0.9f, 1};
    turned->rotation = 17;
    auto faded = eng::newRoundedRect(nullptr, 200, 170, 120, 70, 20);
    faded->fill = {1, 0.8f, 0.1f, 0.6f};
    faded->xScale = 1.37f;
    auto dot = eng::newRect(nullptr, 250, 150, 30, 30);
    dot->fill = {1, 0, 0, 1};
    rt_->screenshot();
    ASSERT_TRUE(rt_->backend().keepsFrame()) << "the canvas keeps the frame";
    dot->fill = {0, 1, 0, 1};
    dot->x = 262;
    const eng::Bitmap parts = rt_->screenshot();
    EXPECT_EQ(bytesOffTheWholeFrame(*rt_, parts), 0u);
    const std::uint8_t* moved = parts.pixel(2 * 262 + 10, 2 * 150);
    EXPECT_EQ((std::vector<int>{moved[0], moved[1], moved[2]}), (std::vector<int>{0, 255, 0})) << "the change is shown";
}

// Either renderer the window may get shows a picture's colours as they are,
// drawn plain or faded, opaque or not: the software renderer keeps its
// pictures in the canvas's own pixel layout, where a channel swapped would
// show at once.
class WindowRendererTest : public WindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        setenv("SDL_RENDER_DRIVER", GetParam(), 1);
    }
    void TearDown() override { unsetenv("SDL_RENDER_DRIVER"); }

    // A 40 x 40 picture of four quarters, red, green, blue and a grey, all of one opacity.
    std::shared_ptr<eng::Image> quarters(float x, float y, std::uint8_t opacity) {
        eng::Bitmap b(40, 40);
        for (int py = 0; py < 40; ++py)
            for (int px = 0; px < 40; ++px) {
                static const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 100, 50}};
                const auto& c = colours[(py >= 20) * 2 + (px >= 20)];
                std::uint8_t* p = b.pixel(px, py);
                p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = opacity;
            }
        auto image = std::make_shared<eng::Image>();
        image->texture = rt_->makeTexture(b);
        image->srcW = image->srcH = 40;
        image->width = image->height = 40;
        image->x = x, image->y = y;
        rt_->stage().insert(image);
        return image;
    }
};

TEST_P(WindowRendererTest, PicturesShowTheirColoursPlainAndFaded) {
    open(480, 320);
    SDL_Renderer* renderer = SDL_GetRenderer(window_);
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(renderer, &info), 0);
    ASSERT_EQ(std::string(info.name), GetParam());
    quarters(60, 60, 255);
    quarters(160, 60, 255)->alpha = 0.5f;
    quarters(260, 60, 128);
    const eng::Bitmap shot = rt_->screenshot();
    struct Expected {
        const char* what;
        int x, y;
        std::vector<int> rgb;
    };
    const Expected expected[] = {
        {"opaque red", 50, 50, {255, 0, 0}},          {"opaque green", 70, 50, {0, 255, 0}},
        {"opaque blue", 50, 70, {0, 0, 255}},         {"opaque grey", 70, 70, {200, 100, 50}},
        {"faded red", 150, 50, {128, 0, 0}},          {"faded blue", 150, 70, {0, 0, 128}},
        {"faded grey", 170, 70, {100, 50, 25}},       {"half-clear red", 250, 50, {128, 0, 0}},
        {"half-clear blue", 250, 70, {0, 0, 128}},    {"half-clear grey", 270, 70, {100, 50, 25}},
    };
    for (const Expected& e : expected) {
        const std::uint8_t* p = shot.pixel(e.x, e.y);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], e.rgb[static_cast<std::size_t>(c)], 2) << e.what << ", channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, WindowRendererTest, ::testing::Values("opengl", "software"));

struct DragCase {
    const char* name;
    int width, height;  // the window
    int pressX, pressY, moveX, moveY;  // window points of content (100, 100) and (130, 110)
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class WindowDragTest : public WindowTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(WindowDragTest, MouseDragReachesTheListenerAtContentCoordinates) {
    const DragCase& c = GetParam();
    open(c.width, c.height);
    std::vector<Touch> seen;
    auto target = recorder(seen);
    mouse(SDL_MOUSEBUTTONDOWN, c.pressX, c.pressY);
    frame();
    mouse(SDL_MOUSEMOTION, c.moveX, c.moveY);
    frame();
    mouse(SDL_MOUSEBUTTONUP, c.moveX, c.moveY);
    frame();
    const std::vector<Touch> want{{"began", 100, 100}, {"moved", 130, 110}, {"ended", 130, 110}};
    EXPECT_EQ(seen, want);
}

// Bands at the sides (factor 2, 20 pixels left), and above and below (factor 1, 40 pixels up).
INSTANTIATE_TEST_SUITE_P(Letterbox, WindowDragTest,
                         ::testing::Values(DragCase{"wide", 1000, 640, 220, 200, 280, 220},
                                           DragCase{"tall", 480, 400, 100, 140, 130, 150}),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
    const char* name;
    SDL_Keycode sym;
    bool leaves;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class WindowKeyTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(WindowKeyTest, BackKeysLeaveWhenNothingTakesThem) {
    const KeyCase& c = GetParam();
    open(480, 400);
    key(SDL_KEYDOWN, c.sym);
    key(SDL_KEYUP, c.sym);
    frame();
    EXPECT_EQ(rt_->exitRequested(), c.leaves);
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowKeyTest,
                         ::testing::Values(KeyCase{"escape", SDLK_ESCAPE, true},
                                           KeyCase{"androidBack", SDLK_AC_BACK, true},
                                           KeyCase{"letter", SDLK_a, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A window opens its sound device when the first sound is due: a run that
// plays none neither waits for the device to open nor to close, and no frame
// waits while it opens. Sounds loaded or played before it play once it is open.
TEST_F(WindowTest, TheSoundDeviceOpensWhenTheFirstSoundIsDue) {
    open(480, 320);
    // A quarter second of quiet: 8-bit mono PCM at 8000 Hz.
    const std::string wav = ::testing::TempDir() + "window-test-quiet.wav";
    {
        const std::uint32_t samples = 2000, rate = 8000;
        std::FILE* f = std::fopen(wav.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        auto bytes = [f](std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i) std::fputc(static_cast<int>(v >> (8 * i) & 255), f);
        };
        std::fputs("RIFF", f), bytes(36 + samples, 4), std::fputs("WAVEfmt ", f);
        bytes(16, 4), bytes(1, 2), bytes(1, 2), bytes(rate, 4), bytes(rate, 4), bytes(1, 2), bytes(8, 2);
        std::fputs("data", f), bytes(samples, 4);
        for (std::uint32_t i = 0; i < samples; ++i) std::fputc(128, f);
        std::fclose(f);
    }
    eng::Backend& backend = rt_->backend();
    const int quiet = backend.loadSound(wav);
    EXPECT_GT(quiet, 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "loading a sound opens no device";
    backend.stopAllSounds();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "stopping sounds opens no device";
    backend.playSound(quiet);
    // The device opens on a thread of its own; the sound plays once it is open.
    for (int i = 0; i < 500 && Mix_Playing(-1) == 0; ++i) {
        SDL_Delay(10);
        frame();
    }
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the first sound opens the device";
    EXPECT_EQ(Mix_Playing(-1), 1) << "the sound loaded before plays";
    backend.releaseSound(quiet);
    EXPECT_EQ(Mix_Playing(-1), 0) << "a released sound stops";
    std::remove(wav.c_str());
}

TEST_F(WindowTest, ResizingTheWindowRefitsTheContentAndTheTouches) {
    open(1000, 640);
    expectFit(rt_->fit(), {2, 20, 0, 500, 320});
    SDL_SetWindowSize(window_, 600, 800);
    // The window system answers in its own time; the game's loop picks it up.
    for (int i = 0; i < 200 && rt_->options().height != 800; ++i) {
        SDL_Delay(10);
        frame();
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    ASSERT_EQ(w, 600);
    ASSERT_EQ(h, 800);
    EXPECT_EQ(rt_->options().width, 600);
    EXPECT_EQ(rt_->options().height, 800);
    // Factor 1.25 with bands of 200 pixels above and below.
    expectFit(rt_->fit(), {1.25f, 0, 200, 480, 640});

    std::vector<Touch> seen;
    auto target = recorder(seen);
    mouse(SDL_MOUSEBUTTONDOWN, 125, 325);
    frame();
    mouse(SDL_MOUSEBUTTONUP, 125, 325);
    frame();
    const std::vector<Touch> want{{"began", 100, 100}, {"ended", 100, 100}};
    EXPECT_EQ(seen, want);
}

}  // namespace
