// The home screen's gallery strip: slots filled and empty, the gaps, the
// scroll limits, slot drags and backdrop drags, taps, and leaving for a puzzle.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/home_fixture.h"

namespace hometest {
namespace {

class HomeStrip : public HomeFixture {
protected:
    // Slot 3, filled, stands at x 250: the strip scrolled by 250 to the left.
    void openWithSlotThreeFilled() {
        HomeOptions o;
        // place is the x of slot 1 and the later slots follow from it: two upright gaps of 200 put
        // slot 3 at -150 + 400 = 250.
        o.place = -150;
        o.filled = {{3, false}};
        openHome(o);
    }

    // The strip with slot 1 stored at `place`, every slot empty, all upright or all sideways.
    void openEmptyStrip(float place, bool allSideways) {
        HomeOptions o;
        o.place = place;
        if (allSideways)
            for (int n = 1; n <= 20; ++n) o.sidewaysEmpty.push_back(n);
        openHome(o);
    }

    // The first slot whose frame stands on the screen past its left edge.
    int firstSlotOnScreen() {
        int slot = 1;
        while (slot < 20 && frame(slot)->x < 60) ++slot;
        return slot;
    }
};

// The two flags are separate because they act on different objects: the frame turns for sideways
// alone, the picture only when the slot is filled as well.
struct SlotPlace {
    int slot;
    float x;
    bool sideways;
    bool filled;
};

TEST_F(HomeStrip, EverySlotStandsWhereTheGapsPutItFilledOrEmpty) {
    struct Layout {
        const char* name;
        HomeOptions options;
        std::vector<SlotPlace> expected;
    };
    HomeOptions twoUpright;
    twoUpright.filled = {{1, false}, {2, false}};
    HomeOptions sidewaysNeighbours;
    sidewaysNeighbours.filled = {{2, true}, {3, false}};
    sidewaysNeighbours.sidewaysEmpty = {4};
    HomeOptions farEnd;
    farEnd.place = -250.5f;
    farEnd.filled = {{20, true}};
    farEnd.sidewaysEmpty = {19};
    // The distance between two centres depends on both neighbours: 200 for two upright slots, 175
    // for a mixed pair, 150 for two sideways ones. In the last layout slot 18 is at -250.5 + 17 ×
    // 200 = 3149.5, slot 19 is 175 further and slot 20 another 150. With the frames' scaled widths
    // this leaves a visible gap of about 27 to 30 everywhere.
    const Layout layouts[] = {
        {"two upright at the default place",
         twoUpright,
         {{1, 100, false, true}, {2, 300, false, true}, {3, 500, false, false}, {20, 3900, false, false}}},
        {"sideways neighbours stand closer",
         sidewaysNeighbours,
         {{1, 100, false, false}, {2, 275, true, true}, {3, 450, false, true}, {4, 625, true, false},
          {5, 800, false, false}}},
        {"scrolled to the far end",
         farEnd,
         {{1, -250.5f, false, false}, {18, 3149.5f, false, false}, {19, 3324.5f, true, false},
          {20, 3474.5f, true, true}}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        openHome(layout.options);
        for (const SlotPlace& e : layout.expected) {
            SCOPED_TRACE("slot " + std::to_string(e.slot));
            // A null pointer stays null through the cast, so a slot without a frame still stops at
            // the assertion below.
            auto* f = static_cast<eng::Rect*>(frame(e.slot));
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->kind, eng::Kind::RoundedRect);
            EXPECT_FLOAT_EQ(f->x, e.x);
            EXPECT_FLOAT_EQ(f->y, kStripY);
            EXPECT_FLOAT_EQ(f->width, 385);
            EXPECT_FLOAT_EQ(f->height, 320);
            EXPECT_FLOAT_EQ(f->cornerRadius, 10);
            EXPECT_NEAR(f->fill.r, 0.282f, 1e-6);
            EXPECT_NEAR(f->fill.g, 0.294f, 1e-6);
            EXPECT_NEAR(f->fill.b, 0.294f, 1e-6);
            // The frame follows the sideways flag alone, filled or not.
            EXPECT_FLOAT_EQ(f->xScale, e.sideways ? 0.374f : 0.45f);
            EXPECT_FLOAT_EQ(f->yScale, f->xScale);
            // The quarter turn makes the width the height, so both kinds of frame stand equally
            // tall: 385 × 0.374 is about 144, and so is 320 × 0.45. The turned frame is narrower,
            // about 120 against 173, which is why its neighbours move closer.
            EXPECT_FLOAT_EQ(f->rotation, e.sideways ? 90 : 0);

            eng::Image* p = picture(e.slot);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(p->texture);
            EXPECT_FLOAT_EQ(p->x, e.x);
            EXPECT_FLOAT_EQ(p->y, kStripY);
            if (e.filled) {
                EXPECT_EQ(p->file, "photo" + std::to_string(e.slot) + ".jpg");
                EXPECT_EQ(p->dir, eng::Dir::Documents);
                EXPECT_FLOAT_EQ(p->width, 385);
                EXPECT_FLOAT_EQ(p->height, 320);
                // The photo has the frame's size but a smaller scale, which leaves the frame
                // showing as a border: upright, (385 × 0.45 - 385 × 0.42) / 2 is nearly 6 units on
                // the left and right.
                EXPECT_FLOAT_EQ(p->xScale, e.sideways ? 0.349f : 0.42f);
                EXPECT_FLOAT_EQ(p->rotation, e.sideways ? 90 : 0);
                EXPECT_EQ(named("camera" + std::to_string(e.slot)), nullptr);
                EXPECT_EQ(named("cameraeyes" + std::to_string(e.slot)), nullptr);
            } else {
                EXPECT_EQ(p->file, "puz2.jpg");
                // The empty slot's picture has its own size and scale but covers nearly the area
                // of an upright photo: about 164 by 133, against 162 by 134.
                EXPECT_FLOAT_EQ(p->width, 182);
                EXPECT_FLOAT_EQ(p->height, 148);
                EXPECT_FLOAT_EQ(p->xScale, 0.9f);
                EXPECT_FLOAT_EQ(p->rotation, 0) << "an empty slot's picture is never turned";
                auto& cam = static_cast<eng::Image&>(must("camera" + std::to_string(e.slot)));
                EXPECT_EQ(cam.file, "cam.png");
                EXPECT_FLOAT_EQ(cam.width, 176);
                EXPECT_FLOAT_EQ(cam.xScale, 0.85f);
                EXPECT_FLOAT_EQ(cam.x, e.x);
                auto& eyes = must("cameraeyes" + std::to_string(e.slot));
                EXPECT_EQ(eyes.kind, eng::Kind::Sprite);
                EXPECT_FLOAT_EQ(eyes.x, e.x + 6);
                EXPECT_FLOAT_EQ(eyes.y, 142);
                EXPECT_FLOAT_EQ(eyes.xScale, 0.85f);
                EXPECT_FLOAT_EQ(eyes.width, 112);
                EXPECT_FLOAT_EQ(eyes.height, 29);
            }
            // Frame, picture, then the camera and its eyes, one slot after the other.
            const auto& kids = scene().children();
            // The frame is looked up by address, and the objects after it are then checked by
            // position. A part added between them, or built in another order, breaks these checks
            // even if its coordinates are right.
            const auto at = std::find_if(kids.begin(), kids.end(), [f](const eng::ObjectPtr& o) { return o.get() == f; });
            ASSERT_NE(at, kids.end());
            ASSERT_NE(std::next(at), kids.end());
            EXPECT_EQ(std::next(at)->get(), p);
            if (!e.filled) {
                EXPECT_EQ(std::next(at, 2)->get()->name, "camera" + std::to_string(e.slot));
                EXPECT_EQ(std::next(at, 3)->get()->name, "cameraeyes" + std::to_string(e.slot));
            }
        }
        EXPECT_EQ(rt().errorCount(), 0);
    }
}

TEST_F(HomeStrip, AFilledSlotWhosePhotoCannotBeReadShowsAsEmptyAndKeepsItsFile) {
    HomeOptions o;
    o.extra = {{"puzzleactive2", true}, {"puzzleactive3", true}};  // 2: photo missing; 3: not a picture
    openHome(o);
    const auto broken = eng::pathFor("photo3.jpg", eng::Dir::Documents);
    std::ofstream(broken, std::ios::binary) << "not a picture at all";
    // The bad file is written after the first build, so the scene has to be entered again for slot
    // 3 to be built from it. Slot 2 never gets a file.
    rt().scenes().change("title");
    app->frames(31);
    for (int slot : {2, 3}) {
        SCOPED_TRACE(slot);
        ASSERT_NE(picture(slot), nullptr);
        EXPECT_EQ(picture(slot)->file, "puz2.jpg");
        EXPECT_NE(named("camera" + std::to_string(slot)), nullptr);
    }
    EXPECT_TRUE(std::filesystem::exists(broken));
    // Showing a slot as empty is a matter of display only: its active flag stays true and its file
    // stays on disk.
    EXPECT_EQ(savedBox()["puzzleactive3"], true) << "nothing stored changes";
}

TEST_F(HomeStrip, ATapOnAFilledSlotSavesPickAndPlaceSweepsTheListenersAndOpensThePuzzle) {
    HomeOptions o;
    o.place = -150;
    o.filled = {{1, false}, {3, false}};
    openHome(o);
    auto* slot3 = picture(3);
    ASSERT_FLOAT_EQ(slot3->x, 250);
    const int clicksBefore = clicks();

    touch(eng::Phase::Began, 250);
    EXPECT_FLOAT_EQ(slot3->alpha, 0.5f);
    touch(eng::Phase::Ended, 259.5f);
    EXPECT_FLOAT_EQ(slot3->alpha, 1);
    const nlohmann::json box = savedBox();
    EXPECT_EQ(box["puzzlepick"], 3);
    EXPECT_EQ(box["puzzleplace"], -150);
    for (const char* name : {"slot1", "slot2", "settingsbutton", "backdrop", "savebutton"})
        EXPECT_FALSE(must(name).hasTouchListener()) << name << ": the listeners go before the change";
    EXPECT_EQ(rt().frameListenerCount(), 0u) << "the blinking and the gate's counter stop";
    EXPECT_EQ(clicks(), clicksBefore) << "slots make no sound";
    EXPECT_EQ(rt().loadedSoundCount(), 0u) << "the click sound is released";

    EXPECT_EQ(playPreparations, 1) << "the play scene hears of the visit at the release";
    app->frames(2);
    EXPECT_EQ(playBuilds, 0);
    app->frames(1);  // 100 ms after the release
    EXPECT_EQ(playBuilds, 1);
    EXPECT_EQ(playPreparations, 1);
}

TEST_F(HomeStrip, OnlyAReleaseLessThanTenUnitsSidewaysIsATapButEveryReleaseMarksThePick) {
    struct Case {
        float dx, dy;
        bool tap;
    };
    // The tolerance is strict and looks at x alone: 10 either way is a drag, 9.9 is a tap, and 90
    // straight down is still a tap.
    const Case cases[] = {
        {10, 0, false}, {-10, 0, false}, {-35, 0, false}, {9.9f, 0, true}, {-9.9f, 0, true}, {0, 90, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dx " + std::to_string(c.dx) + " dy " + std::to_string(c.dy));
        openWithSlotThreeFilled();
        // Each case opens the home scene anew, so the slot has to be fetched again; a pointer from
        // the previous case would belong to a scene that is gone. playBuilds is expected to count
        // from zero each time too.
        auto* slot3 = picture(3);
        touch(eng::Phase::Began, 250);
        touch(eng::Phase::Moved, 250 + c.dx, kStripY + c.dy);
        touch(eng::Phase::Ended, 250 + c.dx, kStripY + c.dy);
        // The strip followed the finger one to one, sideways only.
        EXPECT_FLOAT_EQ(slot3->x, 250 + c.dx);
        EXPECT_FLOAT_EQ(slot3->y, kStripY);
        EXPECT_FLOAT_EQ(frame(1)->x, -150 + c.dx);
        EXPECT_FLOAT_EQ(slot3->alpha, 1);
        // The pick changes in memory on any release, but only a tap writes it out. After a drag
        // the two differ: 3 in memory, 0 in the saved box.
        EXPECT_EQ(inMemory("puzzlepick"), 3);
        app->frames(10);
        EXPECT_EQ(playBuilds, c.tap ? 1 : 0);
        if (c.tap) {
            EXPECT_EQ(savedBox()["puzzleplace"], -150 + c.dx);
        } else {
            EXPECT_EQ(savedBox()["puzzlepick"], 0) << "marked, not saved";
            EXPECT_TRUE(slot3->hasTouchListener());
        }
    }
}

TEST_F(HomeStrip, ADragAwayAndBackWithinTheToleranceIsATapAndTheStripStaysWhereItWent) {
    openWithSlotThreeFilled();
    touch(eng::Phase::Began, 250);
    touch(eng::Phase::Moved, 280, 300);  // far off the slot: it still drags
    EXPECT_FLOAT_EQ(picture(3)->x, 280);
    touch(eng::Phase::Moved, 255, 300);
    // Only the distance between press and release decides: 255 - 250 = 5, although the finger had
    // been 30 away in between. The drag back is not undone, so slot 1 ends at -150 + 5 = -145.
    touch(eng::Phase::Ended, 255, 300);
    app->frames(3);
    EXPECT_EQ(playBuilds, 1);
    EXPECT_EQ(savedBox()["puzzleplace"], -145);
}

// The limits are fixed at build: slot 1 strictly below 100 and strictly
// above 385 minus the strip's length. A dropped step still moves the anchor.
TEST_F(HomeStrip, ScrollStepsThatWouldReachALimitAreDroppedWhole) {
    struct Case {
        const char* name;
        bool allSideways;
        float place;
        std::vector<std::pair<float, float>> moves;  // finger offset from the press, slot 1's x after it
    };
    const Case cases[] = {
        {"upright, at the top limit", false, 100, {{1, 100}, {-19, 80}, {1, 80}, {20.5f, 99.5f}}},
        {"upright, near the lower limit of -3415", false, -3400,
         {{-14, -3414}, {-14.5f, -3414.5f}, {-15, -3414.5f}, {0, -3399.5f}}},
        {"all sideways, lower limit -2465", true, -2450, {{-14, -2464}, {-15, -2464}, {0, -2449}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openEmptyStrip(c.place, c.allSideways);
        EXPECT_FLOAT_EQ(frame(20)->x - frame(1)->x, c.allSideways ? 2850 : 3800);
        const float press = frame(firstSlotOnScreen())->x;
        touch(eng::Phase::Began, press);
        for (const auto& [offset, expected] : c.moves) {
            touch(eng::Phase::Moved, press + offset);
            EXPECT_FLOAT_EQ(frame(1)->x, expected) << "finger at " << offset;
        }
        touch(eng::Phase::Ended, press + 100);
    }
}

// A stored place beyond a limit would drop every ordinary step; the build
// brings it to the nearest limit, and from there a drag back inside applies.
TEST_F(HomeStrip, AStoredPlaceOutsideTheLimitsIsBroughtToTheNearestAndTheStripDragsAgain) {
    struct Case {
        const char* name;
        bool allSideways;
        float stored, built;
        float drag;  // a slot drag from the first slot on the screen, into the limits
    };
    const Case cases[] = {
        {"far below, upright", false, -1e6f, -3415, 30},
        {"just below, all sideways", true, -2480, -2465, 10},
        {"far above", false, 1e6f, 100, -30},
        {"just above", true, 100.5f, 100, -1},
        {"inside stays where it was", false, -3414.5f, -3414.5f, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openEmptyStrip(c.stored, c.allSideways);
        EXPECT_FLOAT_EQ(frame(1)->x, c.built);
        EXPECT_FLOAT_EQ(frame(20)->x - frame(1)->x, c.allSideways ? 2850 : 3800) << "the gaps are kept";
        const float press = frame(firstSlotOnScreen())->x;
        touch(eng::Phase::Began, press);
        touch(eng::Phase::Moved, press + c.drag);
        EXPECT_FLOAT_EQ(frame(1)->x, c.built + c.drag);
        touch(eng::Phase::Ended, press + c.drag);
        EXPECT_EQ(savedBox()["puzzleplace"], c.stored) << "the box changes only when the scene is left";
    }
}

// Left at the far end with every photo upright, then two sideways photos
// saved into the last two slots: the strip is shorter by 75 and its lower
// limit rises to -3340, above where slot 1 was left.
TEST_F(HomeStrip, TheFarEndStillDragsAfterSidewaysPhotosShortenTheStrip) {
    HomeOptions o;
    o.place = -3410;
    openHome(o);
    ASSERT_FLOAT_EQ(frame(1)->x, -3410);
    {
        auto box = eng::Box::open("settings");
        for (int n : {20, 19}) {
            writePhoto(n);
            box->store("puzzleactive" + std::to_string(n), true);
            box->store("puzzlerotate" + std::to_string(n), true);
        }
        ASSERT_TRUE(box->save());
    }
    rt().scenes().change("title");
    app->frames(31);
    EXPECT_FLOAT_EQ(frame(1)->x, -3340);
    EXPECT_FLOAT_EQ(frame(20)->x, 385);
    EXPECT_EQ(picture(19)->file, "photo19.jpg");

    touch(eng::Phase::Began, frame(19)->x);
    touch(eng::Phase::Moved, frame(19)->x - 5);
    EXPECT_FLOAT_EQ(frame(1)->x, -3340) << "no step past the limit";
    touch(eng::Phase::Moved, 265);  // 35 to the right of the last move
    EXPECT_FLOAT_EQ(frame(1)->x, -3305);
    touch(eng::Phase::Ended, 265);
    // Backdrop drags take the child on towards slot 1.
    for (int drag = 0; drag < 3; ++drag) {
        touch(eng::Phase::Began, 40, 40);
        rt().queueTouch(eng::Phase::Moved, 45, 40);  // the frame's first move only re-anchors
        touch(eng::Phase::Moved, 440, 40);
        touch(eng::Phase::Ended, 440, 40);
    }
    EXPECT_FLOAT_EQ(frame(1)->x, -3305 + 3 * 1.25f * 395);
}

TEST_F(HomeStrip, ACancelledTouchLeavesTheSlotPressedUntilItsNextRelease) {
    openWithSlotThreeFilled();
    auto* slot3 = picture(3);
    touch(eng::Phase::Began, 250);
    touch(eng::Phase::Cancelled, 250);
    EXPECT_FLOAT_EQ(slot3->alpha, 0.5f);
    app->frames(10);
    EXPECT_EQ(playBuilds, 0);
    // The dimmed state left by the cancelled touch does not block the slot: a new press and a
    // release on the same spot count as an ordinary tap.
    touch(eng::Phase::Began, 250);
    touch(eng::Phase::Ended, 250);
    app->frames(3);
    EXPECT_EQ(playBuilds, 1);
}

TEST_F(HomeStrip, PressingAnEmptySlotDimsItsCameraAndEyesWithIt) {
    openHome();
    // At the default place slot 2 stands at 100 + 200 = 300. The press reaches the slot, and its
    // camera and eyes have to copy both its alpha and its movement.
    touch(eng::Phase::Began, 300);
    for (const char* name : {"slot2", "camera2", "cameraeyes2"}) EXPECT_FLOAT_EQ(must(name).alpha, 0.5f) << name;
    EXPECT_FLOAT_EQ(must("slotframe2").alpha, 1) << "the frame never dims";
    touch(eng::Phase::Moved, 280);
    EXPECT_FLOAT_EQ(must("camera2").x, 280);
    EXPECT_FLOAT_EQ(must("cameraeyes2").x, 286);
    touch(eng::Phase::Ended, 200);  // no tap
    for (const char* name : {"slot2", "camera2", "cameraeyes2"}) EXPECT_FLOAT_EQ(must(name).alpha, 1) << name;
}

// The backdrop's drag flag is cleared every frame: the first move of each
// frame only re-anchors, the later ones move the strip 1.25 times as far.
TEST_F(HomeStrip, ABackdropDragReAnchorsOnEveryFrameAndMovesTheStripAQuarterFurther) {
    HomeOptions o;
    // This place is far from both limits, so no step is dropped and the distances below show the
    // factor alone.
    o.place = -500;
    openHome(o);
    const float y = 40;  // the sky: backdrop only
    touch(eng::Phase::Began, 200, y);
    touch(eng::Phase::Moved, 190, y);  // first move of its frame: re-anchors only
    EXPECT_FLOAT_EQ(frame(1)->x, -500);
    // Queued together and run in a single frame, the three moves share that frame: 180 only
    // re-anchors, then 10 and 4 are scrolled, 14 × 1.25 = 17.5 in all.
    rt().queueTouch(eng::Phase::Moved, 180, y);
    rt().queueTouch(eng::Phase::Moved, 170, y);
    rt().queueTouch(eng::Phase::Moved, 166, y);
    app->frames(1);
    EXPECT_FLOAT_EQ(frame(1)->x, -500 - 1.25f * 14) << "two of the three moves scroll";
    touch(eng::Phase::Ended, 166, y);
    // The backdrop takes no focus: a drag lifted over a slot only ends it.
    EXPECT_EQ(rt().focus(), nullptr);
    EXPECT_EQ(playBuilds, 0);
}

TEST_F(HomeStrip, TheStripPositionAnExitStoresIsWhereTheNextVisitStarts) {
    openWithSlotThreeFilled();
    touch(eng::Phase::Began, 250);
    touch(eng::Phase::Moved, 280);
    touch(eng::Phase::Moved, 255);
    touch(eng::Phase::Ended, 255);  // 5 from the press: a tap, with the strip 5 to the right
    // The wait lets the change to the puzzle finish before the way back is asked for.
    app->frames(40);
    ASSERT_EQ(playBuilds, 1);
    rt().scenes().change("title");
    app->frames(31);
    EXPECT_FLOAT_EQ(frame(1)->x, -145);
}

}  // namespace
}  // namespace hometest
