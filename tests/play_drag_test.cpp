// Drag and snap: the snap window, pick-up by sliding, a cancelled touch,
// a release that reaches a piece it did not hold, and presses on the
// buttons over pieces.
#include "play_fixture.h"

namespace playtest {
namespace {

class PlayDrag : public PlayFixture {
protected:
    int anyTrayPiece() { return visibleUnplaced().front(); }
};

TEST_F(PlayDrag, APieceSnapsOnlyInsideTheOpenSquareAroundItsOwnTarget) {
    struct Case {
        float dx, dy;
        bool snaps;
    } cases[] = {{39, 39, true},  {-39, -39, true}, {39, -39, true},   {0, 0, true},
                 {40, 0, false}, {0, -40, false},  {-40, 39, false}, {39.9f, 0, true}};
    visit();
    for (const Case& c : cases) {
        const int k = anyTrayPiece();
        const Point t = target(k);
        const std::size_t from = rt().playedSounds().size();
        drag(k, {t.x + c.dx, t.y + c.dy});
        EXPECT_EQ(placed(k), c.snaps) << c.dx << ", " << c.dy;
        const auto sounds = soundsSince(from);
        EXPECT_EQ(sounds.front(), "boing2.wav");
        EXPECT_EQ(sounds.back(), c.snaps ? "chime.wav" : "return1.wav") << c.dx << ", " << c.dy;
        if (c.snaps) {
            // Exactly on the target, at full size, and untouchable from now on.
            EXPECT_FLOAT_EQ(at(k).x, t.x);
            EXPECT_FLOAT_EQ(at(k).y, t.y);
            EXPECT_FLOAT_EQ(piece(k).xScale, 0.5f);
            EXPECT_EQ(find("backarrow"), scene().children().back());
            app->frames(30);
            EXPECT_FLOAT_EQ(at(k).x, t.x);
            EXPECT_FLOAT_EQ(piece(k).xScale, 0.5f);
        } else {
            app->frames(60);  // back in its slot
        }
    }
}

TEST_F(PlayDrag, APieceDroppedOnAnotherPiecesTargetGoesBack) {
    PlayOptions o;
    o.pieces = 12;
    visit(o);
    const auto ks = visibleUnplaced();
    const int a = ks[0], b = ks[1];
    drag(a, target(b));
    EXPECT_FALSE(placed(a));
    EXPECT_EQ(rt().playedSounds().back().file, "return1.wav");
    app->frames(60);
    drag(b, target(b));
    EXPECT_TRUE(placed(b));
}

TEST_F(PlayDrag, APieceReleasedBeforeItHasGrownIsPlacedAtFullSize) {
    for (int growFrames : {0, 1, 2}) {
        PlayOptions o;
        o.pieces = 24;
        visit(o);
        const int k = anyTrayPiece();
        drag(k, target(k), growFrames);
        ASSERT_TRUE(placed(k));
        EXPECT_FLOAT_EQ(piece(k).xScale, 0.5f) << growFrames;
        EXPECT_FLOAT_EQ(piece(k).yScale, 0.5f) << growFrames;
    }
}

TEST_F(PlayDrag, ATapInTheTrayPicksUpAndDropsWithoutPlacing) {
    visit();
    const int k = anyTrayPiece();
    const Point slot = at(k);
    pickUp(k);
    EXPECT_EQ(soundsSince(0), std::vector<std::string>{"boing2.wav"});
    EXPECT_EQ(find("piece" + std::to_string(k)), scene().children().back());  // raised above all
    touch(eng::Phase::Ended, slot);
    EXPECT_EQ(soundsSince(0), (std::vector<std::string>{"boing2.wav", "return1.wav"}));
    EXPECT_FALSE(placed(k));
    app->frames(10);
    EXPECT_FLOAT_EQ(piece(k).xScale, static_cast<float>(trayScale() * 0.5));
    EXPECT_FLOAT_EQ(at(k).x, slot.x);
}

TEST_F(PlayDrag, AFingerSlidingOntoALoosePiecePicksItUpWithoutAJump) {
    visit();
    // A piece taken and let go first: the hand is free again afterwards.
    const int first = visibleUnplaced().back();
    drag(first, {300, 100});
    app->frames(40);
    const int boingsBefore = plays("boing2.wav");
    const int k = anyTrayPiece();
    const Point slot = at(k);
    const auto onPiece = touchPointOn(piece(k));
    ASSERT_TRUE(onPiece);
    touch(eng::Phase::Began, freePoint());  // nothing listens there
    EXPECT_EQ(plays("boing2.wav"), boingsBefore);
    touch(eng::Phase::Moved, *onPiece);
    EXPECT_EQ(plays("boing2.wav"), boingsBefore + 1);
    EXPECT_FLOAT_EQ(at(k).x, slot.x);  // no jump on the pick-up
    EXPECT_FLOAT_EQ(at(k).y, slot.y);
    touch(eng::Phase::Moved, {onPiece->x + 100, onPiece->y + 50});
    EXPECT_FLOAT_EQ(at(k).x, slot.x + 100);  // the offset of that moment is kept
    EXPECT_FLOAT_EQ(at(k).y, slot.y + 50);
    // Sliding on over other pieces takes nothing else up.
    int slidOver = 0;
    for (int j : visibleUnplaced())
        if (j != k)
            if (auto p = touchPointOn(piece(j))) touch(eng::Phase::Moved, *p), ++slidOver;
    ASSERT_GT(slidOver, 0);
    EXPECT_EQ(plays("boing2.wav"), boingsBefore + 1);
    // The release's own position is not applied.
    const Point held = at(k);
    const int returns = plays("return1.wav");
    touch(eng::Phase::Ended, {5, 5});
    EXPECT_EQ(plays("return1.wav"), returns + 1);
    EXPECT_NEAR(at(k).x, held.x, 16);
}

TEST_F(PlayDrag, ACancelledTouchStrandsThePieceAtFullSizeUntilItIsTakenAgain) {
    visit();
    const int k = anyTrayPiece();
    const Point offset = pickUp(k);
    touch(eng::Phase::Moved, {300 + offset.x, 200 + offset.y}, 5);
    const std::size_t soundsBefore = rt().playedSounds().size();
    touch(eng::Phase::Cancelled, {300 + offset.x, 200 + offset.y});
    app->frames(30);
    EXPECT_EQ(rt().playedSounds().size(), soundsBefore);  // no sound
    EXPECT_FLOAT_EQ(at(k).x, 300);
    EXPECT_FLOAT_EQ(at(k).y, 200);
    EXPECT_FLOAT_EQ(piece(k).xScale, 0.5f);
    EXPECT_FALSE(placed(k));
    // Nothing is blocked: another piece can be placed meanwhile.
    const int other = visibleUnplaced().back() == k ? visibleUnplaced().front() : visibleUnplaced().back();
    place(other);
    EXPECT_TRUE(placed(other));
    // Taken again, then dropped off target, it goes home at tray size.
    pickUp(k);
    EXPECT_EQ(rt().playedSounds().back().file, "boing2.wav");
    touch(eng::Phase::Ended, {300, 200});
    app->frames(60);
    EXPECT_FLOAT_EQ(piece(k).xScale, static_cast<float>(trayScale() * 0.5));
    EXPECT_NE(at(k).x, 300);
}

TEST_F(PlayDrag, AReleaseThatIsTheFirstEventOverAPieceStillRunsItsSnapTest) {
    visit();
    // A tray piece misses.
    const int k = anyTrayPiece();
    const auto onPiece = touchPointOn(piece(k));
    ASSERT_TRUE(onPiece);
    touch(eng::Phase::Began, freePoint());
    touch(eng::Phase::Ended, *onPiece);
    EXPECT_EQ(soundsSince(0), std::vector<std::string>{"return1.wav"});
    EXPECT_FALSE(placed(k));

    // A stranded piece left near its target is placed.
    const int s = visibleUnplaced().back();
    const Point t = target(s);
    const Point offset = pickUp(s);
    touch(eng::Phase::Moved, {t.x + 20 + offset.x, t.y - 20 + offset.y}, 5);
    touch(eng::Phase::Cancelled, {t.x + 20 + offset.x, t.y - 20 + offset.y});
    const auto onStranded = touchPointOn(piece(s));
    ASSERT_TRUE(onStranded);
    touch(eng::Phase::Began, freePoint());
    touch(eng::Phase::Ended, *onStranded);
    EXPECT_TRUE(placed(s));
    EXPECT_EQ(rt().playedSounds().back().file, "chime.wav");
}

TEST_F(PlayDrag, APressOnTheArrowOrTheButtonNeverReachesAPieceBeneath) {
    // A deal whose slot 11 or 12 piece reaches under the randomize button.
    std::optional<std::pair<int, Point>> beneath;
    for (int seconds = 0; seconds < 20 && !beneath; ++seconds) {
        PlayOptions o;
        o.pieces = 24, o.secondsBeforeVisit = seconds;
        visit(o);
        const auto& button = *find("randomize");
        for (int k : visibleUnplaced())
            for (float y = 293.5f; y < 319 && !beneath; y += 1)
                for (float x = 29.5f; x < 57 && !beneath; x += 1)
                    if (button.contains(x, y) && piece(k).contains(x, y)) beneath = std::make_pair(k, Point{x, y});
    }
    ASSERT_TRUE(beneath);
    const Point slot = at(beneath->first);
    touch(eng::Phase::Began, beneath->second);
    touch(eng::Phase::Moved, {200, 306});
    touch(eng::Phase::Ended, {200, 306});
    EXPECT_EQ(plays("button.wav"), 1);
    EXPECT_EQ(plays("boing2.wav"), 0);
    EXPECT_FLOAT_EQ(at(beneath->first).x, slot.x);

    // Strand a piece under the back arrow, then place another: the arrow is raised over it.
    const int under = visibleUnplaced().front();
    const Point offset = pickUp(under);
    touch(eng::Phase::Moved, {443 + offset.x, 301 + offset.y}, 5);
    touch(eng::Phase::Cancelled, {443 + offset.x, 301 + offset.y});
    place(visibleUnplaced().back());
    ASSERT_TRUE(piece(under).contains(443, 301));
    const int boings = plays("boing2.wav");
    touch(eng::Phase::Began, {443, 301});
    EXPECT_FLOAT_EQ(find("backarrow")->alpha, 0.5f);
    touch(eng::Phase::Moved, {443, 200});
    touch(eng::Phase::Ended, {443, 200});
    EXPECT_EQ(plays("boing2.wav"), boings);
    EXPECT_FLOAT_EQ(at(under).x, 443);
    EXPECT_EQ(titleBuilds, 0);
}

}  // namespace
}  // namespace playtest
