#pragma once
// A headless game runtime for tests: a scratch data folder, a software screen
// of the asked size and the resource directory of the build (or a scratch one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/files.h"
#include "engine/runtime.h"
#include "engine/scenes.h"
#include "engine/sdl/sdl_backend.h"
#include "shell/config.h"
#include "tests/scratch.h"

class HeadlessApp {
public:
    // resources empty: the build's resource directory.
    explicit HeadlessApp(int width = 480, int height = 320, std::filesystem::path resources = {}) {
        if (resources.empty()) resources = JIGWELL_RESOURCE_DIR;
        eng::setDirectories(eng::defaultDirectories(resources, root()));
        runtime_ = eng::sdl::makeHeadlessRuntime(width, height, shell::config::engineContent());
    }
    ~HeadlessApp() { runtime_.reset(); }
    HeadlessApp(const HeadlessApp&) = delete;
    HeadlessApp& operator=(const HeadlessApp&) = delete;

    eng::Runtime& rt() { return *runtime_; }
    const std::filesystem::path& root() const { return scratch_.path(); }
    void frames(int n) { runtime_->stepFrames(n, false); }
    // A whole touch: press, then release at the same point, each in its own frame.
    void tap(float x, float y) {
        runtime_->queueTouch(eng::Phase::Began, x, y);
        frames(1);
        runtime_->queueTouch(eng::Phase::Ended, x, y);
        frames(1);
    }
    eng::Bitmap shot() {
        return runtime_->screenshot();
    }
    // The first object of the current scene with the name, or null.
    eng::Object* named(const std::string& name) {
        eng::Object* found = nullptr;
        if (auto scene = runtime_->scenes().currentGroup())
            eng::forEachObject(*scene, [&](eng::Object& o) {
                if (!found && o.name == name) found = &o;
            });
        return found;
    }

    // Screen pixels where the frame drawn from its changes since the last one
    // differs from the same frame drawn whole.
    int pixelsOffTheWholeFrame() {
        const eng::Bitmap changed = shot();
        runtime_->redrawWhole();
        const eng::Bitmap whole = shot();
        int off = 0;
        for (std::size_t i = 0; i < changed.rgba.size(); i += 4)
            off += changed.rgba[i] != whole.rgba[i] || changed.rgba[i + 1] != whole.rgba[i + 1] ||
                   changed.rgba[i + 2] != whole.rgba[i + 2];
        return off;
    }
    // The hardware back key, pressed and released, then one frame.
    void backKey() {
        eng::InputEvent key;
        key.type = eng::InputEvent::Type::Key;
        key.key = "back";
        for (bool down : {true, false}) {
            key.down = down;
            runtime_->queueInput(key);
        }
        frames(1);
    }

private:
    ScratchFolder scratch_{"jigwell-headless"};
    std::unique_ptr<eng::Runtime> runtime_;
};

// A screen pixel's colour, and a check that it is near the one wanted.
struct Rgb {
    int r, g, b;
};

inline Rgb pixelAt(const eng::Bitmap& shot, int x, int y) {
    const std::uint8_t* p = shot.pixel(x, y);
    return {p[0], p[1], p[2]};
}

inline void expectPixelNear(Rgb got, Rgb want, int tolerance, const std::string& where) {
    EXPECT_LE(std::abs(got.r - want.r), tolerance) << where << " r " << got.r;
    EXPECT_LE(std::abs(got.g - want.g), tolerance) << where << " g " << got.g;
    EXPECT_LE(std::abs(got.b - want.b), tolerance) << where << " b " << got.b;
}
