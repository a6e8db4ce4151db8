// Per-frame piece motion: growth to full size while held, and the shrink
// and glide back to the tray slot after a miss.
#include "play_fixture.h"

namespace playtest {
namespace {

class PlayMotion : public PlayFixture {
protected:
    // The piece resting in tray slot 1, whose target lies far right of every
    // place these tests drop it.
    int pieceInFirstSlot() {
        for (int k : visibleUnplaced())
            if (at(k).x == kTraySlots[0].x && at(k).y == kTraySlots[0].y) return k;
        throw std::runtime_error("slot 1 is empty");
    }
    double scaleInS(int k) { return piece(k).xScale / displayScale(); }
};

TEST_F(PlayMotion, AHeldPieceReachesFullSizeInFourFramesFromEveryTrayScale) {
    struct Case {
        double pieces;
        std::vector<double> sizes;  // in units of S, after each frame from the press on
    } cases[] = {
        {9, {0.4, 0.6, 0.8, 1.0, 1.0}},
        {16, {0.45, 0.65, 0.85, 1.0, 1.0}},
        {24, {0.5, 0.7, 0.9, 1.0, 1.0}},
    };
    for (const Case& c : cases) {
        PlayOptions o;
        o.pieces = c.pieces;
        visit(o);
        const int k = pieceInFirstSlot();
        EXPECT_NEAR(scaleInS(k), trayScale(), 1e-6);
        pickUp(k);
        for (std::size_t f = 0; f < c.sizes.size(); ++f) {
            if (f > 0) app->frames(1);
            EXPECT_NEAR(scaleInS(k), c.sizes[f], 1e-6) << c.pieces << " frame " << f + 1;
            EXPECT_EQ(piece(k).xScale, piece(k).yScale);
            EXPECT_FLOAT_EQ(at(k).x, kTraySlots[0].x);  // held: not moved by the step
        }
        EXPECT_EQ(piece(k).xScale, static_cast<float>(displayScale()));
    }
}

TEST_F(PlayMotion, ADroppedPieceGlidesFastWhileFarThenAUnitAFrameAndRestsWithinAUnit) {
    struct Case {
        float dx, dy;  // where it is let go, from its slot
        std::vector<Point> after;  // its offset from the slot after each frame, the release frame first
    } cases[] = {
        {20, 20, {{4, 4}, {3, 3}, {2, 2}, {1, 1}, {1, 1}}},
        {-100, 0, {{-85, 0}, {-70, 0}, {-55, 0}, {-40, 0}, {-25, 0}, {-9, 0}, {-8, 0}, {-7, 0}, {-6, 0}, {-5, 0},
                   {-4, 0}, {-3, 0}, {-2, 0}, {-1, 0}, {-1, 0}}},
        {46, 0, {{31, 0}, {16, 0}, {1, 0}, {1, 0}}},
        {45, 0, {{30, 0}, {14, 0}, {13, 0}, {12, 0}, {11, 0}, {10, 0}, {9, 0}, {8, 0}, {7, 0}, {6, 0}, {5, 0},
                 {4, 0}, {3, 0}, {2, 0}, {1, 0}, {1, 0}}},
        {0, 16, {{0, 1}, {0, 1}}},
        {0, -31, {{0, -16}, {0, -1}, {0, -1}}},
        {1.5f, 0, {{0.5f, 0}, {0.5f, 0}}},
        {0.5f, -0.5f, {{0.5f, -0.5f}, {0.5f, -0.5f}}},
    };
    visit();
    for (const Case& c : cases) {
        const int k = pieceInFirstSlot();
        const Point slot = at(k);
        drag(k, {slot.x + c.dx, slot.y + c.dy});  // held long enough to be full size
        ASSERT_FALSE(placed(k));
        double scale = 1.0;
        for (std::size_t f = 0; f < c.after.size(); ++f) {
            if (f > 0) app->frames(1);
            EXPECT_FLOAT_EQ(at(k).x - slot.x, c.after[f].x) << c.dx << ", " << c.dy << " frame " << f + 1;
            EXPECT_FLOAT_EQ(at(k).y - slot.y, c.after[f].y) << c.dx << ", " << c.dy << " frame " << f + 1;
            scale = std::max(scale - 0.1, trayScale());
            EXPECT_NEAR(scaleInS(k), scale, 1e-6) << c.dx << ", " << c.dy << " frame " << f + 1;
        }
        app->frames(10);
        EXPECT_NEAR(scaleInS(k), trayScale(), 1e-6);
        // Back into the slot exactly for the next case.
        piece(k).x = slot.x, piece(k).y = slot.y;
    }
}

TEST_F(PlayMotion, APieceLetGoBeforeItGrewShrinksFromTheSizeItHadReached) {
    visit();
    const int k = pieceInFirstSlot();
    const Point offset = pickUp(k);  // 0.4 S after this frame
    app->frames(1);                  // 0.6 S
    touch(eng::Phase::Ended, {kTraySlots[0].x + offset.x, kTraySlots[0].y + offset.y});
    EXPECT_NEAR(scaleInS(k), 0.5, 1e-6);
    app->frames(1);
    EXPECT_NEAR(scaleInS(k), 0.4, 1e-6);
    app->frames(5);
    EXPECT_NEAR(scaleInS(k), trayScale(), 1e-6);
}

TEST_F(PlayMotion, ACaughtPieceStopsGlidingGrowsAgainAndFollowsFromWhereItWasCaught) {
    visit();
    const int k = pieceInFirstSlot();
    drag(k, {250, 200});
    app->frames(3);
    const Point caught = at(k);
    const double size = scaleInS(k);
    const Point offset = pickUp(k);
    EXPECT_FLOAT_EQ(at(k).x, caught.x);
    EXPECT_NEAR(scaleInS(k), std::min(1.0, size + 0.2), 1e-6);
    app->frames(4);
    EXPECT_FLOAT_EQ(at(k).x, caught.x);
    EXPECT_NEAR(scaleInS(k), 1.0, 1e-6);
    touch(eng::Phase::Moved, {caught.x + offset.x + 10, caught.y + offset.y});
    EXPECT_FLOAT_EQ(at(k).x, caught.x + 10);
}

}  // namespace
}  // namespace playtest
