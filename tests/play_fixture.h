#pragma once
// The play scene on the headless runtime: a slot photo and the settings keys
// written by the test, the scene built through the scene manager, and
// touches that move one chosen piece.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/box.h"
#include "engine/files.h"
#include "engine/particles.h"
#include "engine/runtime.h"
#include "engine/scenes.h"
#include "headless.h"
#include "play/pieces.h"
#include "play/puzzle1.h"

namespace playtest {

struct Point {
    float x = 0, y = 0;
};

inline const Point kTraySlots[12] = {{24, 32},  {64, 32},  {22, 82},  {62, 82},  {22, 128}, {60, 128},
                                     {22, 178}, {62, 178}, {22, 228}, {62, 228}, {22, 278}, {62, 278}};

struct PlayOptions {
    double pieces = 9;
    bool help = true;
    bool outline = true;
    double margin = 40;
    double slot = 3;
    bool sideways = false;
    int windowWidth = 960, windowHeight = 640;  // 2 device pixels per content unit: the 2x set
    int photoWidth = 770, photoHeight = 640;    // the 385:320 capture window at that density
    int secondsBeforeVisit = 0;                 // moves the clock, and so the visit's draws
    bool writePhoto = true;
    bool greyPhoto = false;  // one plain mid grey, so a colour drawn over the picture shows its own hue
};

// A photo with detail at every scale that matters: smooth bands of colour a
// few dozen units wide, so a piece cut or placed in the wrong spot shows.
inline eng::Bitmap testPhoto(int width, int height) {
    eng::Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = 385.0 * x / width, v = 320.0 * y / height;  // content units
            std::uint8_t* p = b.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(128 + 110 * std::sin(u / 9.0));
            p[1] = static_cast<std::uint8_t>(128 + 110 * std::sin(v / 7.0));
            p[2] = static_cast<std::uint8_t>(128 + 110 * std::sin((u + v) / 13.0));
            p[3] = 255;
        }
    return b;
}

inline eng::Bitmap greyPhoto(int width, int height) {
    eng::Bitmap b(width, height);
    for (std::size_t i = 0; i < b.rgba.size(); ++i) b.rgba[i] = i % 4 == 3 ? 255 : 128;
    return b;
}

class PlayFixture : public ::testing::Test {
protected:
    std::unique_ptr<HeadlessApp> app;
    int titleBuilds = 0;
    PlayOptions options;

    eng::Runtime& rt() { return app->rt(); }

    // Writes the photo and the keys, then changes to the play scene and waits out the fade.
    void visit(const PlayOptions& o = {}) {
        prepare(o);
        enter();
    }

    // A fresh runtime with the slot photo and the settings keys of o.
    void prepare(const PlayOptions& o) {
        options = o;
        titleBuilds = 0;
        app.reset();
        app = std::make_unique<HeadlessApp>(o.windowWidth, o.windowHeight);
        if (o.writePhoto)
            savePhoto(static_cast<int>(o.slot),
                      o.greyPhoto ? greyPhoto(o.photoWidth, o.photoHeight) : testPhoto(o.photoWidth, o.photoHeight));
        auto settings = eng::Box::open("settings");
        settings->store("numberofpieces", o.pieces);
        settings->store("backhelp", o.help);
        settings->store("outline", o.outline);
        settings->store("margin", o.margin);
        settings->store("puzzlepick", o.slot);
        if (o.slot >= 1 && o.slot <= 20)
            settings->store("puzzlerotate" + std::to_string(static_cast<int>(o.slot)), o.sideways);
        ASSERT_TRUE(settings->save());
        rt().scenes().registerScene("puzzle1", puzzle1::new_);
        rt().scenes().registerScene("title", [this](eng::Scope&) {
            ++titleBuilds;
            return eng::newGroup();
        });
    }

    // Changes to the play scene; waits out the cross-fade unless told not to.
    void enter(bool waitForTheFade = true) {
        app->frames(options.secondsBeforeVisit * shell::config::content().fps);
        ASSERT_TRUE(rt().scenes().change("puzzle1"));
        if (waitForTheFade) app->frames(shell::config::content().fps + 1);
    }

    void savePhoto(int slot, const eng::Bitmap& photo) {
        const auto path = eng::pathFor("photo" + std::to_string(slot) + ".jpg", eng::Dir::Documents);
        ASSERT_TRUE(rt().backend().saveJpeg(photo, path.string(), 95));
    }

    // The pieces the scene built.
    int pieceCount() {
        int n = 0;
        while (find("piece" + std::to_string(n + 1))) ++n;
        return n;
    }
    double displayScale() { return rt().contentScale() <= 0.35 ? 0.25 : 0.5; }
    double trayScale() { return play::pieceTable(pieceCount()).trayScale; }

    eng::Group& scene() { return *rt().scenes().currentGroup(); }

    eng::ObjectPtr find(const std::string& name) {
        for (const auto& c : scene().children())
            if (c->name == name) return c;
        return nullptr;
    }
    eng::Object& piece(int k) {
        auto p = find("piece" + std::to_string(k));
        if (!p) throw std::runtime_error("no piece " + std::to_string(k));
        return *p;
    }
    std::vector<std::string> layerNames() {
        std::vector<std::string> names;
        for (const auto& c : scene().children()) names.push_back(c->name);
        return names;
    }
    Point target(int k) {
        const auto t = play::pieceTable(pieceCount()).piece(k).targetPoint;
        return {static_cast<float>(t.x), static_cast<float>(t.y)};
    }
    Point at(int k) { return {piece(k).x, piece(k).y}; }
    bool placed(int k) { return !piece(k).hasTouchListener() && at(k).x == target(k).x && at(k).y == target(k).y; }
    std::vector<int> visibleUnplaced() {
        std::vector<int> ks;
        for (int k = 1; k <= pieceCount(); ++k)
            if (piece(k).visible && piece(k).hasTouchListener()) ks.push_back(k);
        return ks;
    }

    int plays(const std::string& file) {
        int n = 0;
        for (const auto& s : rt().playedSounds()) n += s.file == file;
        return n;
    }
    std::vector<std::string> soundsSince(std::size_t from) {
        std::vector<std::string> files;
        const auto& played = rt().playedSounds();
        for (std::size_t i = from; i < played.size(); ++i) files.push_back(played[i].file);
        return files;
    }

    // A content point where the object is the topmost one that listens,
    // nearest its reference point.
    std::optional<Point> touchPointOn(const eng::Object& o) {
        const auto& kids = scene().children();
        std::size_t index = 0;
        while (index < kids.size() && kids[index].get() != &o) ++index;
        const float w = o.width * std::fabs(o.xScale), h = o.height * std::fabs(o.yScale);
        const float left = o.x - o.anchorX * w, top = o.y - o.anchorY * h;
        std::optional<Point> best;
        float bestDistance = 1e9f;
        for (float y = std::floor(top) + 0.5f; y < top + h; y += 1)
            for (float x = std::floor(left) + 0.5f; x < left + w; x += 1) {
                const float d = std::hypot(x - o.x, y - o.y);
                if (d >= bestDistance || !o.contains(x, y)) continue;
                bool covered = false;
                for (std::size_t i = index + 1; i < kids.size() && !covered; ++i) {
                    const auto& a = kids[i];
                    covered = a->visible && a->alpha > 0 && a->hasTouchListener() && a->contains(x, y);
                }
                if (!covered) best = Point{x, y}, bestDistance = d;
            }
        return best;
    }

    // Whether a shown object that listens for touches lies under the point.
    bool listenedAt(Point p) {
        for (const auto& c : scene().children())
            if (c->visible && c->alpha > 0 && c->hasTouchListener() && c->contains(p.x, p.y)) return true;
        return false;
    }

    // A point of the content area where no object listens.
    Point freePoint() {
        for (float y = 5; y < 320; y += 10)
            for (float x = 475; x > 100; x -= 10)
                if (!listenedAt({x, y})) return {x, y};
        throw std::runtime_error("no free point");
    }

    void touch(eng::Phase phase, Point p, int frames = 1) {
        rt().queueTouch(phase, p.x, p.y);
        app->frames(frames);
    }

    // Picks piece k up where it lies; returns the finger offset from its reference point.
    Point pickUp(int k) {
        const auto p = touchPointOn(piece(k));
        if (!p) throw std::runtime_error("piece " + std::to_string(k) + " cannot be touched");
        const Point offset{p->x - piece(k).x, p->y - piece(k).y};
        touch(eng::Phase::Began, *p);
        return offset;
    }

    // Picks piece k up, carries its reference point to `to`, lets it grow for
    // `growFrames` and lets go there.
    void drag(int k, Point to, int growFrames = 5) {
        const Point offset = pickUp(k);
        const Point finger{to.x + offset.x, to.y + offset.y};
        touch(eng::Phase::Moved, finger, growFrames);
        touch(eng::Phase::Ended, finger);
    }
    void place(int k) { drag(k, target(k)); }

    // Places every piece, each time taking the first or the last of the
    // pieces in the tray.
    void placeAll(bool lastFirst = false) {
        for (auto ks = visibleUnplaced(); !ks.empty(); ks = visibleUnplaced()) place(lastFirst ? ks.back() : ks.front());
    }
};

}  // namespace playtest
