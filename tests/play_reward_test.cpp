// Completion and the reward: applause once, at most 20 stars or bubbles
// passing behind the frame, and bursts on a tap.
#include <algorithm>
#include <map>
#include <set>

#include "play/rewardeffects.h"
#include "play_fixture.h"

namespace playtest {
namespace {

class PlayReward : public PlayFixture {
protected:
    struct Item {
        eng::Object* object;
        Point first;  // where it was first seen, the frame it was made
    };
    std::map<const eng::Object*, Item> items;

    std::vector<eng::ObjectPtr> rewardObjects() {
        std::vector<eng::ObjectPtr> out;
        for (const auto& c : scene().children())
            if (c->name == "star" || c->name == "bubble") out.push_back(c);
        return out;
    }
    // Runs frames, noting every new item where it is first drawn.
    void watch(int frames) {
        for (int i = 0; i < frames; ++i) {
            app->frames(1);
            for (const auto& o : rewardObjects())
                if (!items.count(o.get())) items[o.get()] = Item{o.get(), {o->x, o->y}};
        }
    }
    static bool onTheBoard(float x, float y) { return x > 130 && x < 440 && y > 40 && y < 280; }

    // Visits with o, places every piece and waits for an item over the board.
    std::optional<eng::ObjectPtr> finishAndWaitForAnItemOnTheBoard(const PlayOptions& o) {
        visit(o);
        placeAll();
        std::optional<eng::ObjectPtr> item;
        for (int i = 0; i < 1500 && !item; ++i) {
            app->frames(1);
            item = itemOnTheBoard();
        }
        return item;
    }
    std::optional<eng::ObjectPtr> itemOnTheBoard() {
        for (const auto& o : rewardObjects())
            if (o->visible && onTheBoard(o->x, o->y)) return o;
        return std::nullopt;
    }
    // The screen colour at the centres of the burst's particles that lie on
    // the finished picture with no reward item drawn over them.
    std::vector<Rgb> colourUnderTheParticles(const eng::Emitter& burst) {
        const eng::Bitmap shot = app->shot();
        const eng::Fit& fit = rt().fit();
        std::vector<Rgb> out;
        for (const auto& p : burst.particles()) {
            bool covered = !onTheBoard(p.x, p.y);
            for (const auto& o : rewardObjects()) covered |= o->visible && o->contains(p.x, p.y);
            if (covered) continue;
            out.push_back(pixelAt(shot, static_cast<int>(fit.offsetX + p.x * fit.factor),
                                  static_cast<int>(fit.offsetY + p.y * fit.factor)));
        }
        return out;
    }
};

// Whether a colour drawn over a neutral grey has the tint's hue: every channel
// the tint holds clearly above another is drawn above it, and channels it
// holds equal are drawn equal. Darkening the tint, as the fallback for a
// subtractive blend does, keeps that order; a renderer that subtracts takes
// the tint off the grey and so turns the order round.
void expectHueOf(Rgb drawn, eng::Color tint, bool subtracted, const std::string& where) {
    const int sign = subtracted ? -1 : 1;
    const int got[3] = {sign * drawn.r, sign * drawn.g, sign * drawn.b};
    const float want[3] = {tint.r, tint.g, tint.b};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (want[i] - want[j] > 0.1f) {
                EXPECT_GE(got[i] - got[j], 3) << where << " channels " << i << " > " << j;
            }
            if (i < j && std::fabs(want[i] - want[j]) < 0.01f) {
                EXPECT_LE(std::abs(got[i] - got[j]), 2) << where << " channels " << i << " = " << j;
            }
        }
}

TEST_F(PlayReward, ApplauseComesOnceAtTheLastPlacementInAnyOrder) {
    struct Case {
        double pieces;
        bool lastFirst;
    } cases[] = {{9, false}, {9, true}, {16, false}, {24, true}};
    for (const Case& c : cases) {
        PlayOptions o;
        o.pieces = c.pieces;
        visit(o);
        int placements = 0;
        for (auto ks = visibleUnplaced(); !ks.empty(); ks = visibleUnplaced()) {
            EXPECT_EQ(plays("applause.wav"), 0) << c.pieces << " after " << placements;
            EXPECT_TRUE(rewardObjects().empty());
            place(c.lastFirst ? ks.back() : ks.front());
            ++placements;
        }
        EXPECT_EQ(placements, pieceCount());
        EXPECT_EQ(plays("applause.wav"), 1) << c.pieces;
        EXPECT_EQ(rt().playedSounds().back().file, "applause.wav");
        EXPECT_EQ(plays("chime.wav"), pieceCount());
        // The frame overlay is raised over everything, the arrow over every piece.
        const auto names = layerNames();
        EXPECT_EQ(names.back(), "frame");
        const auto arrow = std::find(names.begin(), names.end(), "backarrow");
        ASSERT_NE(arrow, names.end());
        for (auto n = arrow; n != names.end(); ++n) EXPECT_NE(n->rfind("piece", 0), 0u) << *n;
        app->frames(300);
        EXPECT_EQ(plays("applause.wav"), 1) << c.pieces;
        EXPECT_EQ(scene().children().back()->name, "frame");
        for (int k = 1; k <= pieceCount(); ++k) {
            EXPECT_TRUE(placed(k));
            EXPECT_FLOAT_EQ(piece(k).xScale, 0.5f);
        }
    }
}

TEST_F(PlayReward, AtMostTwentyItemsComeAndEachMovesInTheFrameItIsMade) {
    struct Case {
        bool sideways;
        int seconds;
    } cases[] = {{false, 0}, {false, 1}, {false, 2}, {false, 3}, {true, 0}, {true, 1}};
    bool sawStars = false, sawRisingBubbles = false;
    for (const Case& c : cases) {
        PlayOptions o;
        o.sideways = c.sideways, o.secondsBeforeVisit = c.seconds;
        visit(o);
        placeAll();
        items.clear();
        watch(1500);
        ASSERT_EQ(items.size(), 20u) << c.sideways << c.seconds;
        const std::string kind = rewardObjects().front()->name;
        for (const auto& o : rewardObjects()) EXPECT_EQ(o->name, kind);
        if (c.sideways) {
            EXPECT_EQ(kind, "bubble");  // never stars for a sideways photo
        }
        for (const auto& [object, item] : items) {
            if (kind == "star") {
                sawStars = true;
                const float v = item.first.y + 20;  // moved once already
                EXPECT_TRUE(v >= 0.49f && v <= 1.01f) << v;
                EXPECT_NEAR(v * 10, std::round(v * 10), 1e-3);
                EXPECT_GE(item.first.x, 103);
                EXPECT_LE(item.first.x, 400);
            } else if (!c.sideways) {
                sawRisingBubbles = true;
                const float v = 360 - item.first.y;
                EXPECT_TRUE(v == 1 || v == 2) << v;
                EXPECT_GE(item.first.x, 103);
                EXPECT_LE(item.first.x, 400);
            } else {
                const float v = 520 - item.first.x;
                EXPECT_TRUE(v == 1 || v == 2) << v;
                EXPECT_GE(item.first.y, 60);
                EXPECT_LE(item.first.y, 300);
            }
        }
        // Long after every item has left the screen, no 21st comes.
        watch(2000);
        EXPECT_EQ(items.size(), 20u);
        EXPECT_EQ(rewardObjects().size(), 20u);
        // The items pass behind the frame overlay.
        EXPECT_EQ(scene().children().back()->name, "frame");
    }
    EXPECT_TRUE(sawStars);
    EXPECT_TRUE(sawRisingBubbles);
}

TEST_F(PlayReward, OnlyAPressOnAnItemBurstsItOnceAtTheTouchPoint) {
    bool sawStar = false, sawBubble = false;
    std::set<float> rotations;  // each burst is turned by an angle of its own
    for (int seconds : {0, 1, 2, 3}) {
        PlayOptions o;
        o.secondsBeforeVisit = seconds;
        o.greyPhoto = true;
        const auto item = finishAndWaitForAnItemOnTheBoard(o);
        ASSERT_TRUE(item);
        const eng::ObjectPtr it = *item;
        const auto onItem = touchPointOn(*it);
        ASSERT_TRUE(onItem);
        // A touch that began elsewhere and slides over it does nothing.
        touch(eng::Phase::Began, freePoint(), 0);
        touch(eng::Phase::Moved, *onItem, 0);
        touch(eng::Phase::Ended, *onItem);
        EXPECT_TRUE(it->visible);
        EXPECT_EQ(plays("pop.wav"), 0);
        // A press bursts it where the finger is, not at the item's centre.
        const auto at = touchPointOn(*it);
        ASSERT_TRUE(at);
        touch(eng::Phase::Began, *at, 0);
        const std::size_t particles = eng::particles().particleCount();
        app->frames(1);
        EXPECT_FALSE(it->visible);
        EXPECT_EQ(plays("pop.wav"), 1);
        const auto burst = eng::particles().emitter("E3");
        ASSERT_TRUE(burst);
        EXPECT_FLOAT_EQ(burst->x, at->x);
        EXPECT_FLOAT_EQ(burst->y, at->y);
        EXPECT_GE(burst->rotation, 0);
        EXPECT_LT(burst->rotation, 360);
        rotations.insert(burst->rotation);
        EXPECT_GT(eng::particles().particleCount(), particles);
        // Drawn over the finished picture, just below the back arrow.
        const auto layers = layerNames();
        const auto below = std::find(layers.begin(), layers.end(), "backarrow");
        ASSERT_NE(below, layers.begin());
        EXPECT_EQ(scene().children()[static_cast<std::size_t>(below - layers.begin() - 1)], burst);
        // A bubble's splats take the colour drawn for this burst, on the
        // particles and on the screen; a star's confetti keeps its own colour.
        const bool bubble = it->name == "bubble";
        (bubble ? sawBubble : sawStar) = true;
        const eng::Color tint = bubble ? play::splatColour(puzzle1::chosencolor) : play::confettiBurst().startColour;
        ASSERT_FALSE(burst->particles().empty());
        for (const auto& p : burst->particles()) {
            EXPECT_TRUE(p.type->name == "BigSplat" || (bubble && p.type->name == "SmallSplats")) << p.type->name;
            EXPECT_FLOAT_EQ(p.startColour.r, tint.r) << p.type->name;
            EXPECT_FLOAT_EQ(p.startColour.g, tint.g) << p.type->name;
            EXPECT_FLOAT_EQ(p.startColour.b, tint.b) << p.type->name;
        }
        if (bubble) {
            const auto drawn = colourUnderTheParticles(*burst);
            ASSERT_FALSE(drawn.empty());
            // Subtraction, or where the renderer refuses it a multiply by the
            // colour's complement, takes the colour away from what lies below.
            const bool subtracted = true;
            for (const Rgb& c : drawn)
                expectHueOf(c, tint, subtracted, "colour " + std::to_string(puzzle1::chosencolor));
        }
        // Only the press acts: its release and later moves burst nothing more.
        touch(eng::Phase::Moved, {at->x + 1, at->y});
        touch(eng::Phase::Ended, {at->x + 1, at->y});
        EXPECT_EQ(plays("pop.wav"), 1);
        // Hidden, it takes no more touches, and it keeps moving.
        const Point before{it->x, it->y};
        std::optional<Point> again;  // on the item, where nothing else listens, nearest its centre
        float nearest = 1e9f;
        for (float dy = -15.5f; dy < 16; dy += 1)
            for (float dx = -15.5f; dx < 16; dx += 1) {
                const Point p{it->x + dx, it->y + dy};
                const float d = std::hypot(dx, dy);
                if (d < nearest && it->contains(p.x, p.y) && !listenedAt(p)) again = p, nearest = d;
            }
        ASSERT_TRUE(again) << seconds;
        touch(eng::Phase::Began, *again);
        touch(eng::Phase::Ended, *again);
        EXPECT_EQ(plays("pop.wav"), 1);
        EXPECT_FALSE(it->x == before.x && it->y == before.y);
    }
    EXPECT_TRUE(sawStar);
    EXPECT_TRUE(sawBubble);
    EXPECT_GT(rotations.size(), 1u);
}

// A splat darkens the picture below by the complement of its colour, as a
// subtraction of that colour would over white, on a renderer that subtracts
// and on one that does not (the headless one).
TEST_F(PlayReward, ASplatIsDrawnInTheColourDrawnForItsBurst) {
    int checked = 0;
    for (int seconds : {0, 1, 2, 3}) {
        PlayOptions o;
        o.sideways = true;  // bubbles, whose bursts are splats
        o.secondsBeforeVisit = seconds;
        const auto item = finishAndWaitForAnItemOnTheBoard(o);
        ASSERT_TRUE(item);
        const auto at = touchPointOn(**item);
        ASSERT_TRUE(at);
        // The small splats are made clear, so the large one is drawn alone.
        eng::particles().typeProperties("SmallSplats")->startAlpha = 0;
        touch(eng::Phase::Began, *at);
        const auto burst = eng::particles().emitter("E3");
        ASSERT_TRUE(burst);
        const eng::Particle* splat = nullptr;
        for (const auto& p : burst->particles())
            if (p.type->name == "BigSplat") splat = &p;
        ASSERT_TRUE(splat);
        // Its centre, where no item lies.
        bool alone = true;
        for (const auto& r : rewardObjects()) alone &= !(r->visible && r->contains(splat->x, splat->y));
        if (!alone) continue;
        const eng::Fit& fit = rt().fit();
        const int x = static_cast<int>(fit.offsetX + splat->x * fit.factor);
        const int y = static_cast<int>(fit.offsetY + splat->y * fit.factor);
        const Rgb drawn = pixelAt(app->shot(), x, y);
        burst->visible = false;
        const Rgb below = pixelAt(app->shot(), x, y);
        burst->visible = true;
        const eng::Color colour = splat->colour();
        EXPECT_FLOAT_EQ(splat->startColour.g, play::splatColour(puzzle1::chosencolor).g);
        const auto darkened = [&](int under, float c) {
            return static_cast<int>(std::lround(under * (1 - splat->alpha * c)));
        };
        expectPixelNear(drawn, {darkened(below.r, colour.r), darkened(below.g, colour.g), darkened(below.b, colour.b)},
                        3, "colour " + std::to_string(puzzle1::chosencolor));
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// Each frame of a visit, drawn from what changed since the last one, is the
// frame drawn whole: pieces picked up, carried, placed with their sparkle,
// the reward items and their bursts.
TEST_F(PlayReward, EveryFrameOfAVisitDrawnFromItsChangesIsTheWholeFrame) {
    for (bool sideways : {false, true}) {
        PlayOptions o;
        o.pieces = 12;
        o.sideways = sideways;
        visit(o);
        app->shot();
        for (auto ks = visibleUnplaced(); !ks.empty(); ks = visibleUnplaced()) {
            const Point offset = pickUp(ks.front());
            EXPECT_EQ(app->pixelsOffTheWholeFrame(), 0) << "picked up";
            const Point t = target(ks.front());
            touch(eng::Phase::Moved, {t.x + offset.x - 30, t.y + offset.y}, 2);
            EXPECT_EQ(app->pixelsOffTheWholeFrame(), 0) << "carried";
            touch(eng::Phase::Moved, {t.x + offset.x, t.y + offset.y}, 3);
            touch(eng::Phase::Ended, {t.x + offset.x, t.y + offset.y});
            EXPECT_EQ(app->pixelsOffTheWholeFrame(), 0) << "placed";
        }
        for (int second = 0; second < 8; ++second) {
            if (const auto item = itemOnTheBoard())
                if (const auto at = touchPointOn(**item)) touch(eng::Phase::Began, *at), touch(eng::Phase::Ended, *at);
            for (int frame = 0; frame < 30; frame += 10) {
                app->frames(10);
                EXPECT_EQ(app->pixelsOffTheWholeFrame(), 0) << "reward, second " << second;
            }
        }
    }
}

TEST_F(PlayReward, APlacementSparklesAtTheTargetPoint) {
    visit();
    const auto sparkle = eng::particles().emitter("E1");
    ASSERT_TRUE(sparkle);
    EXPECT_FLOAT_EQ(sparkle->x, 348);
    EXPECT_FLOAT_EQ(sparkle->y, 254);
    EXPECT_EQ(eng::particles().particleCount(), 0u);
    const int k = visibleUnplaced().front();
    place(k);
    EXPECT_FLOAT_EQ(sparkle->x, target(k).x);
    EXPECT_FLOAT_EQ(sparkle->y, target(k).y);
    app->frames(15);  // 10 a second for 500 ms
    EXPECT_EQ(sparkle->particles().size(), 5u);
    EXPECT_EQ(plays("pop.wav"), 0);
}

}  // namespace
}  // namespace playtest
