// The tray: the deal, the refill after each placement, the randomize button
// and its fade.
#include <set>

#include "play_fixture.h"

namespace playtest {
namespace {

class PlayTray : public PlayFixture {
protected:
    static int slotAt(Point p) {
        for (int s = 0; s < 12; ++s)
            if (kTraySlots[s].x == p.x && kTraySlots[s].y == p.y) return s + 1;
        return 0;
    }

    // Every unplaced piece is either shown in a slot of its own or hidden at
    // (0, 0); returns the slots in use, in order.
    std::vector<int> expectTrayInOrder() {
        std::vector<int> slots;
        std::set<int> seen;
        for (int k = 1; k <= pieceCount(); ++k) {
            if (placed(k)) continue;
            if (piece(k).visible) {
                const int slot = slotAt(at(k));
                EXPECT_NE(slot, 0) << "piece " << k << " at " << at(k).x << ", " << at(k).y;
                EXPECT_TRUE(seen.insert(slot).second) << "two pieces in slot " << slot;
            } else {
                EXPECT_FLOAT_EQ(at(k).x, 0) << "hidden piece " << k;
                EXPECT_FLOAT_EQ(at(k).y, 0) << "hidden piece " << k;
            }
        }
        return {seen.begin(), seen.end()};
    }
    int hiddenCount() {
        int n = 0;
        for (int k = 1; k <= pieceCount(); ++k) n += !piece(k).visible;
        return n;
    }
    void tapRandomize() {
        touch(eng::Phase::Began, {43, 306});
        touch(eng::Phase::Ended, {43, 306});
    }
};

std::vector<int> slotsUpTo(int n) {
    std::vector<int> v;
    for (int s = 1; s <= n; ++s) v.push_back(s);
    return v;
}

TEST_F(PlayTray, TheDealFillsTheFirstSlotsWithDifferentPiecesAndHidesTheRest) {
    struct Case {
        double pieces;
        int dealt;
    } cases[] = {{9, 9}, {12, 12}, {16, 12}, {20, 12}, {24, 12}};
    for (const Case& c : cases)
        for (int seconds : {0, 1, 2}) {
            PlayOptions o;
            o.pieces = c.pieces, o.secondsBeforeVisit = seconds;
            visit(o);
            EXPECT_EQ(pieceCount(), static_cast<int>(c.pieces));
            EXPECT_EQ(expectTrayInOrder(), slotsUpTo(c.dealt)) << c.pieces;
            EXPECT_EQ(hiddenCount(), pieceCount() - c.dealt) << c.pieces;
            // Waiting changes nothing: hidden pieces stay at (0, 0), tray pieces in their slots.
            app->frames(20);
            EXPECT_EQ(expectTrayInOrder(), slotsUpTo(c.dealt)) << c.pieces;
        }
}

TEST_F(PlayTray, EachPlacementRefillsItsSlotUntilTwelveAreLeftAndThenTheButtonFades) {
    struct Case {
        double pieces;
        int refills;  // placements that refill; the last of them starts the fade
    } cases[] = {{16, 4}, {20, 8}, {24, 12}};
    for (const Case& c : cases) {
        PlayOptions o;
        o.pieces = c.pieces;
        visit(o);
        for (int placement = 1; placement <= c.refills + 2; ++placement) {
            const int k = visibleUnplaced().back();
            const int slot = slotAt(at(k));
            const int hidden = hiddenCount();
            place(k);
            ASSERT_TRUE(placed(k));
            const bool refills = placement <= c.refills;
            // Refilled at once, in the slot it freed.
            EXPECT_EQ(hiddenCount(), refills ? hidden - 1 : hidden) << c.pieces << " placement " << placement;
            int inFreedSlot = 0;
            for (int j : visibleUnplaced()) inFreedSlot += slotAt(at(j)) == slot;
            EXPECT_EQ(inFreedSlot, refills ? 1 : 0) << c.pieces << " placement " << placement;
            expectTrayInOrder();
            app->frames(1);
            const float alpha = find("randomize")->alpha;
            if (placement < c.refills)
                EXPECT_FLOAT_EQ(alpha, 1) << c.pieces << " placement " << placement;
            else
                EXPECT_LT(alpha, 1) << c.pieces << " placement " << placement;  // fading, or faded
        }
        app->frames(12);  // 400 ms
        EXPECT_FLOAT_EQ(find("randomize")->alpha, 0);
        EXPECT_EQ(visibleUnplaced().size(), 10u);
    }
}

TEST_F(PlayTray, RandomizeDealsAllUnplacedPiecesAnewWhileMoreThanTwelveAreLeft) {
    PlayOptions o;
    o.pieces = 24;
    visit(o);
    // A piece on its way back to the tray when the button is pressed jumps at once.
    const int gliding = visibleUnplaced().front();
    drag(gliding, {300, 100});
    app->frames(2);
    int clicks = plays("button.wav");
    tapRandomize();
    EXPECT_EQ(plays("button.wav"), clicks + 1);
    EXPECT_EQ(expectTrayInOrder(), slotsUpTo(12));
    EXPECT_EQ(hiddenCount(), 12);
    EXPECT_TRUE(slotAt(at(gliding)) != 0 || !piece(gliding).visible);

    // With exactly 13 unplaced, twelve are dealt into slots 1 to 12 and one is hidden.
    for (int i = 0; i < 11; ++i) place(visibleUnplaced().front());
    for (int i = 0; i < 3; ++i) {
        tapRandomize();
        EXPECT_EQ(expectTrayInOrder(), slotsUpTo(12));
        EXPECT_EQ(hiddenCount(), 1);
    }
    EXPECT_FLOAT_EQ(find("randomize")->alpha, 1);

    // The placement that leaves 12 starts the fade; a press during it deals nothing.
    place(visibleUnplaced().front());
    app->frames(2);
    EXPECT_LT(find("randomize")->alpha, 1);
    EXPECT_GT(find("randomize")->alpha, 0);
    std::vector<Point> before;
    for (int k = 1; k <= 24; ++k) before.push_back(at(k));
    clicks = plays("button.wav");
    tapRandomize();
    EXPECT_EQ(plays("button.wav"), clicks + 1);
    for (int k = 1; k <= 24; ++k) {
        EXPECT_FLOAT_EQ(at(k).x, before[static_cast<std::size_t>(k - 1)].x) << k;
        EXPECT_FLOAT_EQ(at(k).y, before[static_cast<std::size_t>(k - 1)].y) << k;
    }
    // Once faded it stays invisible and takes no touch.
    app->frames(20);
    EXPECT_FLOAT_EQ(find("randomize")->alpha, 0);
    clicks = plays("button.wav");
    tapRandomize();
    EXPECT_EQ(plays("button.wav"), clicks);
    EXPECT_FLOAT_EQ(find("randomize")->alpha, 0);
}

TEST_F(PlayTray, WithTwelveOrFewerPiecesTheButtonIsNeverSeenAndNeverAnswers) {
    for (double pieces : {9.0, 12.0}) {
        PlayOptions o;
        o.pieces = pieces;
        visit(o);
        std::vector<Point> before;
        for (int k = 1; k <= pieceCount(); ++k) before.push_back(at(k));
        tapRandomize();
        EXPECT_EQ(plays("button.wav"), 0) << pieces;
        EXPECT_FLOAT_EQ(find("randomize")->alpha, 0) << pieces;
        for (int k = 1; k <= pieceCount(); ++k) EXPECT_FLOAT_EQ(at(k).x, before[static_cast<std::size_t>(k - 1)].x);
    }
}

TEST_F(PlayTray, APressOnTheButtonThatSlidesOffDoesNotDeal) {
    PlayOptions o;
    o.pieces = 16;
    visit(o);
    std::vector<Point> before;
    for (int k = 1; k <= 16; ++k) before.push_back(at(k));
    touch(eng::Phase::Began, {43, 306});
    EXPECT_FLOAT_EQ(find("randomize")->alpha, 0.5f);
    touch(eng::Phase::Moved, {43, 280});  // above the hit box (y 289.5 to 322.5)
    EXPECT_FLOAT_EQ(find("randomize")->alpha, 1);
    touch(eng::Phase::Ended, {43, 280});
    for (int k = 1; k <= 16; ++k) {
        EXPECT_FLOAT_EQ(at(k).x, before[static_cast<std::size_t>(k - 1)].x) << k;
        EXPECT_FLOAT_EQ(at(k).y, before[static_cast<std::size_t>(k - 1)].y) << k;
    }
    EXPECT_EQ(plays("boing2.wav"), 0);
}

}  // namespace
}  // namespace playtest
