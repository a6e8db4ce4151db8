// The delete scene: the two-row strip and its limits, the drags, the tap
// that asks before a slot is cleared, and the back arrow that saves.
#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "engine/alerts.h"
#include "tests/parents_fixture.h"

namespace parentstest {
namespace {

// A row of the backdrop that no slot covers.
constexpr float kFreeY = 312;

// Slot 1 stands for the whole strip here: its x is what the helpers read and steer by, since the
// parts of all slots shift by the same amount. A fresh scene has it at 80.
class DeleteScene : public ParentsFixture {
protected:
    // Tests with several cases call this once per case and count on slot 1 being back at 80 each
    // time.
    void openDelete(HomeOptions o = {}) { openScene("deleteit", Edition::google, o); }

    eng::Object& thumbnail(int n) { return must("thumbnail" + std::to_string(n)); }
    float slotOneX() { return thumbnail(1).x; }

    // A backdrop drag from x to x + dx, in one move.
    void drag(float x, float dx) {
        // Both later events carry the same x, so the release adds no scrolling of its own and the
        // strip gets dx as one single step.
        touch(eng::Phase::Began, x, kFreeY);
        touch(eng::Phase::Moved, x + dx, kFreeY);
        touch(eng::Phase::Ended, x + dx, kFreeY);
    }
    // Scrolls slot 1 from 80 to x by backdrop drags that stay on the screen.
    void scrollTo(float x) {
        // One drag covers at most 400 units, so from 80 to -1055 it takes steps of -400, -400 and
        // -335. The exact comparison ends the loop because the positions used are whole numbers.
        // The target must lie strictly between -1060 and 100: the scene drops a step that reaches
        // a limit, x would stay as it is and the loop would never end.
        while (slotOneX() != x) {
            const float step = std::clamp(x - slotOneX(), -400.0f, 400.0f);
            // A drag to the left starts at 440 and one to the right at 40, so even a full step of
            // 400 ends inside the 480 wide content.
            drag(step < 0 ? 440 : 40, step);
        }
        ASSERT_FLOAT_EQ(slotOneX(), x);
    }
    bool asking() { return !eng::openAlerts().empty(); }
};

// The key is the slot number, the value tells whether its photo is a sideways one. Slots left out
// of the map stay empty.
HomeOptions filled(std::map<int, bool> slots) {
    HomeOptions o;
    o.filled = std::move(slots);
    return o;
}

TEST_F(DeleteScene, TwentySlotsStandInTwoRowsFilledOnesShowingTheirPhotos) {
    openDelete(filled({{1, false}, {4, true}}));
    std::vector<std::string> order{"backdrop"};
    for (int n = 1; n <= 20; ++n) {
        const std::string s = std::to_string(n);
        order.push_back("shadow" + s);
        order.push_back("frame" + s);
        if (n == 1 || n == 4) order.push_back("placeholder" + s);
        order.push_back("thumbnail" + s);
    }
    order.push_back("title");
    order.push_back("backarrow");
    std::vector<std::string> names;
    for (const auto& c : scene().children()) names.push_back(c->name);
    EXPECT_EQ(names, order);

    const struct {
        int slot;
        float x, y;
    } places[] = {{1, 80, 105}, {2, 80, 240}, {3, 240, 105}, {4, 240, 240}, {19, 1520, 105}, {20, 1520, 240}};
    for (const auto& p : places) {
        SCOPED_TRACE(p.slot);
        const std::string s = std::to_string(p.slot);
        for (const std::string part : {"shadow", "frame", "thumbnail"}) {
            EXPECT_FLOAT_EQ(must(part + s).x, p.x) << part;
            EXPECT_FLOAT_EQ(must(part + s).y, p.y) << part;
        }
        const auto& shadow = static_cast<const eng::Rect&>(must("shadow" + s));
        EXPECT_FLOAT_EQ(shadow.xScale, 0.39f);
        EXPECT_FLOAT_EQ(shadow.alpha, 0.6f);
        EXPECT_FLOAT_EQ(shadow.fill.r, 0);
        EXPECT_FLOAT_EQ(shadow.cornerRadius, 10);
        const auto& frame = static_cast<const eng::Rect&>(must("frame" + s));
        EXPECT_FLOAT_EQ(frame.xScale, 0.38f);
        EXPECT_NEAR(frame.fill.g, 0.294f, 1e-6);
        EXPECT_FLOAT_EQ(frame.width, 385);
    }
    for (int n : {1, 4}) {
        SCOPED_TRACE(n);
        const auto& photo = static_cast<const eng::Image&>(thumbnail(n));
        EXPECT_EQ(photo.file, "photo" + std::to_string(n) + ".jpg");
        EXPECT_FLOAT_EQ(photo.width, 385);
        EXPECT_FLOAT_EQ(photo.xScale, 0.35f);
        EXPECT_FLOAT_EQ(photo.rotation, 0) << "a sideways photo is shown as stored";
        EXPECT_TRUE(photo.hasTouchListener());
        const auto& placeholder = static_cast<const eng::Image&>(must("placeholder" + std::to_string(n)));
        EXPECT_EQ(placeholder.file, "puz2.jpg");
        EXPECT_FLOAT_EQ(placeholder.alpha, 0);
    }
    const auto& empty = static_cast<const eng::Image&>(thumbnail(2));
    EXPECT_EQ(empty.file, "puz2.jpg");
    EXPECT_FLOAT_EQ(empty.width, 182);
    EXPECT_FLOAT_EQ(empty.xScale, 0.75f);
    EXPECT_FALSE(empty.hasTouchListener());
    EXPECT_EQ(named("placeholder2"), nullptr);

    EXPECT_EQ(static_cast<const eng::Image&>(must("backdrop")).file, "woodall.jpg");
    EXPECT_FLOAT_EQ(must("backdrop").x, -44);
    EXPECT_FLOAT_EQ(must("backdrop").width, 568);
    EXPECT_EQ(text("title").text, "Delete A Puzzle");
    EXPECT_FLOAT_EQ(text("title").size, 38);
    hometest::expectHeadingTeal(text("title"));
    EXPECT_FLOAT_EQ(must("backarrow").x, 460);
    EXPECT_FLOAT_EQ(must("backarrow").xScale, 0.6f);
    EXPECT_EQ(rt().errorCount(), 0);
}

// Slot 1's x stays strictly between -1060 and 100; a step that would reach
// either is dropped whole, not shortened.
TEST_F(DeleteScene, StepsThatWouldReachALimitAreDroppedWhole) {
    // Both limits are tried from 5 units away: 95 + 5 = 100 and -1055 - 5 = -1060 reach them and
    // are dropped, while 99 and -1059 still count as inside.
    const struct {
        float from, step;
        bool taken;
    } steps[] = {{95, 5, false}, {95, 4, true}, {-1055, -5, false}, {-1055, -4, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.from) + " by " + std::to_string(s.step));
        openDelete(filled({{3, false}}));
        scrollTo(s.from);
        drag(200, s.step);
        EXPECT_FLOAT_EQ(slotOneX(), s.taken ? s.from + s.step : s.from);
        // Every part of every slot moves together; the rest stays.
        const float moved = slotOneX() - 80;
        // The shift is measured from the opening position. With slot 1 at 99 it is 19, so slot 20
        // belongs at 1539; after a dropped step from 95 it is 15.
        EXPECT_FLOAT_EQ(must("shadow20").x, 1520 + moved);
        EXPECT_FLOAT_EQ(must("frame7").x, 560 + moved);
        EXPECT_FLOAT_EQ(must("placeholder3").x, 240 + moved);
        EXPECT_FLOAT_EQ(must("backdrop").x, -44);
        EXPECT_FLOAT_EQ(must("title").x, 240);
        EXPECT_FLOAT_EQ(must("backarrow").x, 460);
    }
}

// The limit is strict and looks at the sideways distance alone: 9.9 asks even with 60 units of
// height, 10 does not. The last case moves 0 sideways but ends at y 275, below the hit box that
// reaches 160 down from 105, and so asks nothing.
TEST_F(DeleteScene, OnlyAReleaseLessThanTenUnitsSidewaysFromThePressAsks) {
    const struct {
        float dx, dy;
        bool asks;
    } releases[] = {{9.9f, 0, true}, {-9.9f, 60, true}, {10, 0, false}, {-10, 0, false}, {0, 170, false}};
    for (const auto& r : releases) {
        SCOPED_TRACE(std::to_string(r.dx) + ", " + std::to_string(r.dy));
        openDelete(filled({{3, false}}));
        touch(eng::Phase::Began, 240, 105);
        // Half alpha marks the pressed thumbnail. The release has to restore it whether or not a
        // question follows.
        EXPECT_FLOAT_EQ(thumbnail(3).alpha, 0.5f);
        touch(eng::Phase::Ended, 240 + r.dx, 105 + r.dy);
        EXPECT_EQ(asking(), r.asks);
        EXPECT_FLOAT_EQ(thumbnail(3).alpha, 1);
        EXPECT_EQ(clicks(), 0) << "a thumbnail is no push button";
    }
}

// The strip follows a thumbnail's drag one to one while the finger is in its
// 385 x 320 hit box; outside, the thumbnail comes back and the strip waits.
TEST_F(DeleteScene, AThumbnailDragScrollsWithinItsHitBoxAndIsNoTap) {
    openDelete(filled({{3, false}}));
    touch(eng::Phase::Began, 240, 105);
    touch(eng::Phase::Moved, 200, 150);
    // The finger went 40 to the left, so slot 1 goes from 80 to 40 and slot 3 from 240 to 200,
    // taking its hit box along.
    EXPECT_FLOAT_EQ(slotOneX(), 40);
    touch(eng::Phase::Moved, 200 + 193, 150);  // past the hit box of the thumbnail now at 200
    // Half of 385 is 192.5, so a finger 193 from the centre is just outside.
    EXPECT_FLOAT_EQ(slotOneX(), 40);
    EXPECT_FLOAT_EQ(thumbnail(3).alpha, 1);
    touch(eng::Phase::Moved, 250, 150);  // back: the whole way since the last move inside
    // The last move inside was at 200, so coming back at 250 adds 50 to the 40 where the strip
    // waited.
    EXPECT_FLOAT_EQ(slotOneX(), 90);
    EXPECT_FLOAT_EQ(thumbnail(3).alpha, 0.5f);
    touch(eng::Phase::Ended, 250, 150);
    // The release is 10 units from the press at 240, which alone is too far for a tap.
    EXPECT_FALSE(asking());
    EXPECT_FLOAT_EQ(thumbnail(3).alpha, 1);
}

TEST_F(DeleteScene, ABackdropDragPassesOverThumbnailsAndEndingOnOneIsNoTap) {
    openDelete(filled({{3, false}, {5, false}}));
    touch(eng::Phase::Began, 320, kFreeY);
    touch(eng::Phase::Moved, 240, 105);  // onto slot 3
    touch(eng::Phase::Moved, 170, 105);  // and along with it
    // The two moves add up: 320 to 240 is -80 and 240 to 170 is -70, so slot 1 ends at 80 - 150 =
    // -70.
    EXPECT_FLOAT_EQ(slotOneX(), -70);
    EXPECT_FLOAT_EQ(thumbnail(3).x, 90);
    // The thumbnail under the finger does not dim, because the press belongs to the backdrop and
    // the drag stays with it.
    EXPECT_FLOAT_EQ(thumbnail(3).alpha, 1);
    // This is the very centre of slot 3 by now, so only the place of the press keeps it from being
    // a tap.
    touch(eng::Phase::Ended, 90, 105);
    EXPECT_FALSE(asking());
}

// Saved at "Yes", so that no way of leaving the game loses the delete; the
// photo file stays until a later photo for the slot writes over it.
TEST_F(DeleteScene, YesClearsTheSlotAndSavesTheBoxAtOnce) {
    openDelete(filled({{3, true}, {4, false}, {11, false}}));
    for (int n : {3, 4}) {
        SCOPED_TRACE(n);
        const eng::Object& t = thumbnail(n);
        tap(t.x, t.y);
        const auto alerts = eng::openAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Delete A Puzzle");
        EXPECT_EQ(alerts[0].message, "Delete this puzzle?");
        EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"Yes", "No, Thanks"}));
        ASSERT_TRUE(eng::clickAlert(1));
        EXPECT_FALSE(thumbnail(n).visible);
        app->frames(9);
        EXPECT_NEAR(must("placeholder" + std::to_string(n)).alpha, 0.5f, 0.06f);
        app->frames(9);
        EXPECT_FLOAT_EQ(must("placeholder" + std::to_string(n)).alpha, 1);
        EXPECT_EQ(inMemory("puzzleactive" + std::to_string(n)), false);
        EXPECT_EQ(inMemory("puzzlerotate" + std::to_string(n)), false);
        EXPECT_EQ(savedBox()["puzzleactive" + std::to_string(n)], false) << "saved before the arrow";
        EXPECT_EQ(savedBox()["puzzlerotate" + std::to_string(n)], false);
        EXPECT_TRUE(std::filesystem::exists(eng::pathFor(shell::slotPhotoName(n), eng::Dir::Documents)));
    }
    EXPECT_EQ(savedBox()["puzzleactive11"], true);
    // A deleted slot takes no more taps.
    tap(thumbnail(3).x, thumbnail(3).y);
    EXPECT_FALSE(asking());

    tap(460, 20);
    const nlohmann::json box = savedBox();
    EXPECT_EQ(box["puzzleactive3"], false);
    EXPECT_EQ(box["puzzlerotate3"], false);
    EXPECT_EQ(box["puzzleactive4"], false);
    EXPECT_EQ(box["puzzleactive11"], true);
    for (int n : {3, 4, 11})
        EXPECT_TRUE(std::filesystem::exists(eng::pathFor(shell::slotPhotoName(n), eng::Dir::Documents))) << n;

    // The home screen built next shows them empty.
    app->frames(6 + 31);
    EXPECT_EQ(rt().scenes().current(), "title");
    EXPECT_EQ(picture(3)->file, "puz2.jpg");
    EXPECT_EQ(picture(4)->file, "puz2.jpg");
    EXPECT_EQ(picture(11)->file, "photo11.jpg");
}

TEST_F(DeleteScene, NoThanksOrNoAnswerChangesNothing) {
    for (bool click : {true, false}) {
        SCOPED_TRACE(click ? "No, Thanks" : "dismissed");
        openDelete(filled({{2, false}}));
        tap(80, 240);
        ASSERT_TRUE(click ? eng::clickAlert(2) : eng::dismissAlert());
        // Longer than the 18 frames of the fade, so a placeholder that had wrongly begun to appear
        // would be in full view.
        app->frames(20);
        EXPECT_TRUE(thumbnail(2).visible);
        EXPECT_FLOAT_EQ(must("placeholder2").alpha, 0);
        EXPECT_EQ(inMemory("puzzleactive2"), true);
        tap(80, 240);
        EXPECT_TRUE(asking()) << "the slot no longer asks";
    }
}

// An empty slot has no listener: a touch there reaches the backdrop and drags.
TEST_F(DeleteScene, AnEmptySlotAsksNothingAndADragBegunThereScrolls) {
    openDelete(filled({{1, false}}));
    // The spot is slot 3, which is empty because only slot 1 is filled here.
    tap(240, 105);
    EXPECT_FALSE(asking());
    touch(eng::Phase::Began, 240, 105);
    touch(eng::Phase::Moved, 200, 105);
    touch(eng::Phase::Ended, 200, 105);
    EXPECT_FLOAT_EQ(slotOneX(), 40);
}

TEST_F(DeleteScene, AFilledSlotWhosePhotoCannotBeLoadedCanStillBeCleared) {
    HomeOptions o;
    // Only the flag is set, with no photo behind it. The slot shows the picture of an empty one
    // but still has to listen, or it could never be cleared.
    o.extra = {{"puzzleactive6", true}};
    openDelete(o);
    const auto& shown = static_cast<const eng::Image&>(thumbnail(6));
    EXPECT_EQ(shown.file, "puz2.jpg");
    EXPECT_FLOAT_EQ(shown.xScale, 0.75f);
    tap(shown.x, shown.y);
    ASSERT_TRUE(eng::clickAlert(1));
    EXPECT_EQ(inMemory("puzzleactive6"), false);
    EXPECT_FALSE(thumbnail(6).visible);
}

// The arrow leaves on a release over it, also of a backdrop drag, and on a
// cancel of its own touch; then nothing reacts until the change.
TEST_F(DeleteScene, TheBackArrowLeavesOnAnyReleaseOverIt) {
    // Each row gives the press, the phase that ends the touch with its place, and whether the
    // scene should be left.
    const TouchPath cases[] = {
        {"a tap", 460, 20, eng::Phase::Ended, 460, 20, true},
        {"a backdrop drag lifted over it", 300, kFreeY, eng::Phase::Ended, 460, 20, true},
        {"its own touch cancelled on it", 460, 20, eng::Phase::Cancelled, 470, 30, true},
        {"its own touch lifted past its hit box", 460, 20, eng::Phase::Ended, 460, 53, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openDelete(filled({{1, false}}));
        // Read after the scene has opened, so that only a title screen built by this touch is
        // counted.
        const int titles = titleBuilds;
        run(c);
        if (!c.acts) {
            EXPECT_FLOAT_EQ(must("backarrow").alpha, 1);
            // Well past the delay of a real departure, so a late change would be noticed.
            app->frames(10);
            EXPECT_EQ(titleBuilds, titles);
            continue;
        }
        // The sounds are dropped on the release itself, before the scene changes.
        EXPECT_EQ(rt().loadedSoundCount(), 0u);
        tap(80, 105);  // slot 1, within the 200 ms
        EXPECT_FALSE(asking());
        // The click belongs to a press on the arrow. A drag begun on the backdrop at 300 leaves
        // the scene without one.
        EXPECT_EQ(clicks(), c.pressX == 460 ? 1 : 0);
        // The tap on slot 1 has already used up part of the delay. After three more frames the
        // title is still not built, and the fourth builds it.
        app->frames(3);
        EXPECT_EQ(titleBuilds, titles);
        app->frames(1);
        EXPECT_EQ(titleBuilds, titles + 1);
    }
}

TEST_F(DeleteScene, EveryVisitStartsWithSlotOneAtEighty) {
    openDelete();
    drag(300, -200);
    // 80 - 200 = -120, a place the next visit must not take over.
    EXPECT_FLOAT_EQ(slotOneX(), -120);
    tap(460, 20);
    // Time for the delay and the change to the title to finish before the next change is asked
    // for.
    app->frames(40);
    ASSERT_TRUE(rt().scenes().change("deleteit"));
    app->frames(31);
    EXPECT_FLOAT_EQ(slotOneX(), 80);
}

}  // namespace
}  // namespace parentstest
