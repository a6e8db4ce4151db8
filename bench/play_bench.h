#pragma once
// What the play benchmarks share: a headless runtime over a scratch data
// folder, a slot photo and settings, the play scene, and touches that
// finish the puzzle the way a child would.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "engine/box.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "engine/scenes.h"
#include "engine/sdl/sdl_backend.h"
#include "play/pieces.h"
#include "play/puzzle1.h"
#include "shell/config.h"
#include "tests/scratch.h"

namespace playbench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The photograph the benchmarks that run the whole game play (package mate-backgrounds).
inline constexpr const char* kPhotograph = "/usr/share/backgrounds/mate/nature/LadyBird.jpg";

// What a child leaves before playing slot 1, in the documents directory: the
// slot photo as the crop saves it (the photograph's middle at `factor` pixels
// a unit), the settings (the piece count, help picture and outlines on, the
// one-time notice seen, so it does not take the tap) and a rating prompt
// already answered, so no alert stands over the home screen.
inline void writeSlotFromPhotograph(int pieces, int factor) {
    const auto decoded = eng::sdl::decodeImageFile(kPhotograph);
    if (!decoded) throw std::runtime_error(std::string("cannot read ") + kPhotograph + " (package mate-backgrounds)");
    const eng::Bitmap crop = eng::middleOf(*decoded, 385 * factor, 320 * factor);
    std::filesystem::create_directories(eng::dirPath(eng::Dir::Documents));
    if (!eng::sdl::saveJpegFile(crop, eng::pathFor("photo1.jpg", eng::Dir::Documents).string(), 90))
        throw std::runtime_error("cannot write the slot photo");
    auto settings = eng::Box::open("settings");
    settings->store("numberofpieces", pieces);
    settings->store("puzzleactive1", true);
    settings->store("puzzlerotate1", false);
    settings->store("backhelp", true);
    settings->store("outline", true);
    settings->store("margin", 40);
    settings->store("filmnotice", true);
    if (!settings->save()) throw std::runtime_error("cannot write the settings");
    std::ofstream(eng::pathFor("rating.data", eng::Dir::Documents)) << "10";
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A photo with colour detail everywhere, as a camera picture has.
inline eng::Bitmap benchPhoto(int width, int height) {
    eng::Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = b.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(128 + 110 * std::sin(x / 23.0));
            p[1] = static_cast<std::uint8_t>(128 + 110 * std::sin(y / 17.0));
            p[2] = static_cast<std::uint8_t>((x ^ y) & 255);
            p[3] = 255;
        }
    return b;
}

class BenchApp {
public:
    // backend: wraps the headless SDL backend when given (for timing it).
    BenchApp(int width, int height,
             const std::function<std::shared_ptr<eng::Backend>(std::shared_ptr<eng::Backend>)>& wrap = {}) {
        eng::setDirectories(eng::defaultDirectories(JIGWELL_RESOURCE_DIR, scratch_.path()));
        runtime_ = eng::sdl::makeHeadlessRuntime(width, height, shell::config::engineContent(), wrap);
        runtime_->scenes().registerScene("puzzle1", puzzle1::new_);
        runtime_->scenes().registerScene("title", [](eng::Scope&) { return eng::newGroup(); });
    }
    ~BenchApp() { runtime_.reset(); }
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;

    eng::Runtime& rt() { return *runtime_; }

    // Slot 1 holds the photo; the box asks for `pieces` with help and outline on.
    void prepareSlot(int pieces, int photoWidth, int photoHeight) {
        const auto path = eng::pathFor("photo1.jpg", eng::Dir::Documents).string();
        if (!rt().backend().saveJpeg(benchPhoto(photoWidth, photoHeight), path, 90))
            throw std::runtime_error("cannot write the slot photo");
        auto settings = eng::Box::open("settings");
        settings->store("numberofpieces", pieces);
        settings->store("backhelp", true);
        settings->store("outline", true);
        settings->store("margin", 40);
        settings->store("puzzlepick", 1);
        settings->store("puzzlerotate1", false);
        settings->save();
    }

    // Changes to the play scene and waits out the cross-fade.
    void openPlayScene() {
        if (!rt().scenes().change("puzzle1")) throw std::runtime_error("the play scene did not open");
        rt().stepFrames(shell::config::content().fps + 1);
    }

    eng::Group& scene() { return *rt().scenes().currentGroup(); }

    std::vector<eng::Object*> loosePieces() {
        std::vector<eng::Object*> out;
        for (const auto& c : scene().children())
            if (c->name.rfind("piece", 0) == 0 && c->visible && c->hasTouchListener()) out.push_back(c.get());
        return out;
    }

    // A point where the object is the topmost one that listens.
    std::optional<std::pair<float, float>> touchPointOn(const eng::Object& o) {
        const auto& kids = scene().children();
        std::size_t index = 0;
        while (index < kids.size() && kids[index].get() != &o) ++index;
        const float w = o.width * o.xScale, h = o.height * o.yScale;
        const float left = o.x - o.anchorX * w, top = o.y - o.anchorY * h;
        for (float y = std::floor(top) + 0.5f; y < top + h; y += 1)
            for (float x = std::floor(left) + 0.5f; x < left + w; x += 1) {
                if (!o.contains(x, y)) continue;
                bool covered = false;
                for (std::size_t i = index + 1; i < kids.size() && !covered; ++i)
                    covered = kids[i]->visible && kids[i]->alpha > 0 && kids[i]->hasTouchListener() &&
                              kids[i]->contains(x, y);
                if (!covered) return std::make_pair(x, y);
            }
        return std::nullopt;
    }

    // Drags every piece from the tray onto its target point; frameMs, when
    // given, hears the time of every frame, each one rendered.
    void finishPuzzle(int pieces, const std::function<void(double)>& frameMs = {}) {
        auto step = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                const auto start = Clock::now();
                rt().step();
                if (frameMs) frameMs(msSince(start));
            }
        };
        const play::PieceTable& table = play::pieceTable(pieces);
        for (auto loose = loosePieces(); !loose.empty(); loose = loosePieces()) {
            eng::Object* p = loose.front();
            const int k = std::stoi(p->name.substr(5));
            const auto at = touchPointOn(*p);
            if (!at) throw std::runtime_error("a piece cannot be touched");
            const float dx = at->first - p->x, dy = at->second - p->y;
            const auto t = table.piece(k).targetPoint;
            rt().queueTouch(eng::Phase::Began, at->first, at->second);
            step(1);
            rt().queueTouch(eng::Phase::Moved, static_cast<float>(t.x) + dx, static_cast<float>(t.y) + dy);
            step(5);
            rt().queueTouch(eng::Phase::Ended, static_cast<float>(t.x) + dx, static_cast<float>(t.y) + dy);
            step(1);
        }
    }

private:
    ScratchFolder scratch_{"jigwell-bench"};
    std::unique_ptr<eng::Runtime> runtime_;
};

}  // namespace playbench
