// The home scene's first slice: the backdrop, the gallery strip's slot frames
// and filled slots, slot drags and the tap that opens a puzzle.
#include "home/title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/box.h"
#include "engine/files.h"
#include "engine/scenes.h"
#include "headless.h"
#include "shell/main.h"

namespace {

constexpr float kStripY = 161;

class HomeScene : public ::testing::Test {
protected:
    HeadlessApp app;
    int playBuilds = 0;

    void SetUp() override {
        app.rt().scenes().registerScene("title", title::new_);
        app.rt().scenes().registerScene("puzzle1", [this](eng::Scope&) {
            ++playBuilds;
            return eng::newGroup();
        });
    }

    // A slot photo of the crop view's 385:320 shape, one colour.
    void writePhoto(int slot) {
        eng::Bitmap photo(154, 128);
        for (int y = 0; y < photo.height; ++y)
            for (int x = 0; x < photo.width; ++x) {
                std::uint8_t* p = photo.pixel(x, y);
                p[0] = static_cast<std::uint8_t>(40 * slot % 256);
                p[1] = static_cast<std::uint8_t>(x * 255 / photo.width);
                p[2] = static_cast<std::uint8_t>(y * 255 / photo.height);
                p[3] = 255;
            }
        const auto path = eng::pathFor("photo" + std::to_string(slot) + ".jpg", eng::Dir::Documents);
        ASSERT_TRUE(app.rt().backend().saveJpeg(photo, path.string(), 90));
    }

    // Builds the home scene over a box holding start-up's defaults and these values.
    void openHome(float place, const std::map<int, bool>& filledSideways, const std::vector<int>& sidewaysEmpty = {}) {
        {
            auto box = eng::Box::open("settings");
            shell::storeSettingsDefaults(*box);
            box->store("puzzleplace", place);
            for (const auto& [slot, sideways] : filledSideways) {
                writePhoto(slot);
                box->store("puzzleactive" + std::to_string(slot), true);
                box->store("puzzlerotate" + std::to_string(slot), sideways);
            }
            for (int slot : sidewaysEmpty) box->store("puzzlerotate" + std::to_string(slot), true);
            box->save();
        }
        ASSERT_TRUE(app.rt().scenes().change("title"));
        app.frames(31);  // the cross-fade blocks input until it ends
        ASSERT_FALSE(app.rt().scenes().changing());
    }

    eng::Object* named(const std::string& name) {
        eng::Object* found = nullptr;
        if (auto scene = app.rt().scenes().currentGroup())
            eng::forEachObject(*scene, [&](eng::Object& o) {
                if (!found && o.name == name) found = &o;
            });
        return found;
    }
    eng::Object* picture(int slot) { return named("slot" + std::to_string(slot)); }
    eng::Object* frame(int slot) { return named("slotframe" + std::to_string(slot)); }

    void touch(eng::Phase phase, float x, float y = kStripY) {
        app.rt().queueTouch(phase, x, y);
        app.frames(1);
    }

    nlohmann::json savedBox() {
        const auto text = eng::readFile(eng::Box::filePath("settings"));
        return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    }
    double inMemory(const std::string& key) { return eng::Box::open("settings")->retrieve(key)->number(); }

    std::size_t soundsPlayed() { return app.rt().playedSounds().size(); }
};

TEST_F(HomeScene, AChangeAskedFromElsewhereEndsTheSceneWithItsListeners) {
    openHome(100, {{1, false}, {2, true}});
    std::weak_ptr<eng::Group> group = app.rt().scenes().currentGroup();
    touch(eng::Phase::Began, 100);  // a drag under way on slot 1
    ASSERT_TRUE(app.rt().scenes().change("puzzle1"));
    app.frames(31);
    EXPECT_TRUE(group.expired());
    EXPECT_EQ(app.rt().frameListenerCount(), 0u);
    EXPECT_EQ(app.rt().timerCount(), 0u);
    EXPECT_EQ(app.rt().loadedSoundCount(), 0u) << "the click sound outlived the scene";
    EXPECT_EQ(playBuilds, 1);
}

TEST_F(HomeScene, BackdropCoversTheScreenBehindEverything) {
    openHome(100, {});
    auto scene = app.rt().scenes().currentGroup();
    ASSERT_TRUE(scene && scene->numChildren() > 0);
    const auto& backdrop = static_cast<const eng::Image&>(*scene->children().front());
    EXPECT_EQ(backdrop.file, "titlepage.jpg");
    EXPECT_FLOAT_EQ(backdrop.width, 693);
    EXPECT_FLOAT_EQ(backdrop.height, 360);
    EXPECT_FLOAT_EQ(backdrop.anchorX, 0);
    EXPECT_FLOAT_EQ(backdrop.anchorY, 0);
    EXPECT_FLOAT_EQ(backdrop.x, -106.5f);
    EXPECT_FLOAT_EQ(backdrop.y, -20);
    EXPECT_TRUE(backdrop.texture);
    EXPECT_EQ(app.rt().errorCount(), 0);
}

struct SlotPlace {
    int slot;
    float x;
    bool sideways;
    bool filled;
};

TEST_F(HomeScene, SlotsStandWhereTheGapsOfTheirPhotosPutThem) {
    struct Layout {
        const char* name;
        float place;
        std::map<int, bool> filled;  // slot -> sideways
        std::vector<int> sidewaysEmpty;
        std::vector<SlotPlace> expected;
    };
    const Layout layouts[] = {
        {"two upright at the default place",
         100,
         {{1, false}, {2, false}},
         {},
         {{1, 100, false, true}, {2, 300, false, true}, {3, 500, false, false}, {20, 3900, false, false}}},
        {"sideways neighbours stand closer",
         100,
         {{2, true}, {3, false}},
         {4},
         {{1, 100, false, false}, {2, 275, true, true}, {3, 450, false, true}, {4, 625, true, false},
          {5, 800, false, false}}},
        {"scrolled to the far end",
         -250.5f,
         {{20, true}},
         {19},
         {{1, -250.5f, false, false}, {18, 3149.5f, false, false}, {19, 3324.5f, true, false},
          {20, 3474.5f, true, true}}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // Each layout over a fresh box and documents folder, once the last visit is gone.
        if (app.rt().scenes().currentGroup()) {
            ASSERT_TRUE(app.rt().scenes().change("puzzle1"));
            app.frames(31);
        }
        for (int n = 1; n <= 20; ++n)
            std::filesystem::remove(eng::pathFor("photo" + std::to_string(n) + ".jpg", eng::Dir::Documents));
        std::filesystem::remove(eng::Box::filePath("settings"));
        openHome(layout.place, layout.filled, layout.sidewaysEmpty);
        for (const SlotPlace& e : layout.expected) {
            SCOPED_TRACE("slot " + std::to_string(e.slot));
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
            EXPECT_FLOAT_EQ(f->xScale, e.sideways ? 0.374f : 0.45f);
            EXPECT_FLOAT_EQ(f->yScale, f->xScale);
            EXPECT_FLOAT_EQ(f->rotation, e.sideways ? 90 : 0);

            auto* p = static_cast<eng::Image*>(picture(e.slot));
            ASSERT_EQ(p != nullptr, e.filled);
            if (!p) continue;
            EXPECT_EQ(p->file, "photo" + std::to_string(e.slot) + ".jpg");
            EXPECT_EQ(p->dir, eng::Dir::Documents);
            EXPECT_TRUE(p->texture);
            EXPECT_FLOAT_EQ(p->x, e.x);
            EXPECT_FLOAT_EQ(p->y, kStripY);
            EXPECT_FLOAT_EQ(p->width, 385);
            EXPECT_FLOAT_EQ(p->height, 320);
            EXPECT_FLOAT_EQ(p->xScale, e.sideways ? 0.349f : 0.42f);
            EXPECT_FLOAT_EQ(p->yScale, p->xScale);
            EXPECT_FLOAT_EQ(p->rotation, e.sideways ? 90 : 0);
            // The picture lies right above its own frame.
            const auto& kids = p->parent()->children();
            const auto at = std::find_if(kids.begin(), kids.end(), [p](const eng::ObjectPtr& o) { return o.get() == p; });
            ASSERT_NE(at, kids.begin()) << "nothing lies below the picture";
            EXPECT_EQ(std::prev(at)->get(), f);
        }
        EXPECT_EQ(app.rt().errorCount(), 0);
    }
}

TEST_F(HomeScene, FilledSlotWhosePhotoCannotBeReadShowsNoPictureAndKeepsItsFile) {
    openHome(100, {});
    {
        auto box = eng::Box::open("settings");
        box->store("puzzleactive2", true);  // photo missing
        box->store("puzzleactive3", true);  // photo not a picture
        box->save();
    }
    const auto broken = eng::pathFor("photo3.jpg", eng::Dir::Documents);
    std::ofstream(broken, std::ios::binary) << "not a picture at all";
    ASSERT_TRUE(app.rt().scenes().change("puzzle1"));
    app.frames(31);
    ASSERT_TRUE(app.rt().scenes().change("title"));
    app.frames(31);
    EXPECT_EQ(picture(2), nullptr);
    EXPECT_EQ(picture(3), nullptr);
    ASSERT_NE(frame(3), nullptr);
    EXPECT_TRUE(std::filesystem::exists(broken));
    EXPECT_EQ(savedBox()["puzzleactive3"], true);
    EXPECT_EQ(app.rt().errorCount(), 0);
}

TEST_F(HomeScene, TapOnAFilledSlotSavesPickAndPlaceAndOpensThePuzzleAfterAHundredMs) {
    openHome(-150, {{1, false}, {3, false}});
    auto* slot3 = picture(3);
    ASSERT_NE(slot3, nullptr);
    ASSERT_FLOAT_EQ(slot3->x, 250);
    const std::size_t soundsBefore = soundsPlayed();

    touch(eng::Phase::Began, 250);
    EXPECT_FLOAT_EQ(slot3->alpha, 0.5f);
    touch(eng::Phase::Ended, 259.5f);
    EXPECT_FLOAT_EQ(slot3->alpha, 1);
    const nlohmann::json box = savedBox();
    EXPECT_EQ(box["puzzlepick"], 3);
    EXPECT_EQ(box["puzzleplace"], -150);
    EXPECT_FALSE(slot3->hasTouchListener()) << "the listeners go before the change";
    EXPECT_EQ(soundsPlayed(), soundsBefore) << "slots make no sound";

    app.frames(2);
    EXPECT_EQ(playBuilds, 0);
    app.frames(1);  // 100 ms after the release
    EXPECT_EQ(playBuilds, 1);
    EXPECT_EQ(app.rt().scenes().current(), "puzzle1");
}

TEST_F(HomeScene, ReleaseTenOrMoreSidewaysIsNoTapButStillMarksThePick) {
    struct Case {
        float dx, dy;
        bool tap;
    };
    const Case cases[] = {
        {10, 0, false}, {-10, 0, false}, {-35, 0, false}, {9.9f, 0, true}, {-9.9f, 0, true}, {0, 90, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dx " + std::to_string(c.dx) + " dy " + std::to_string(c.dy));
        openHome(-150, {{3, false}});
        auto* slot3 = picture(3);
        ASSERT_NE(slot3, nullptr);
        touch(eng::Phase::Began, 250);
        touch(eng::Phase::Moved, 250 + c.dx, kStripY + c.dy);
        touch(eng::Phase::Ended, 250 + c.dx, kStripY + c.dy);
        // The strip followed the finger one to one.
        EXPECT_FLOAT_EQ(slot3->x, 250 + c.dx);
        EXPECT_FLOAT_EQ(frame(1)->x, -150 + c.dx);
        EXPECT_FLOAT_EQ(slot3->alpha, 1);
        EXPECT_EQ(inMemory("puzzlepick"), 3);
        app.frames(10);
        EXPECT_EQ(playBuilds, c.tap ? 1 : 0);
        if (c.tap) {
            EXPECT_EQ(savedBox()["puzzleplace"], -150 + c.dx);
        } else {
            EXPECT_EQ(savedBox()["puzzlepick"], 0) << "marked, not saved";
            EXPECT_TRUE(slot3->hasTouchListener());
        }
        ASSERT_TRUE(app.rt().scenes().change("puzzle1") || c.tap);
        app.frames(31);
        playBuilds = 0;
    }
}

TEST_F(HomeScene, DragAwayAndBackWithinTheToleranceIsATapAndTheStripStaysWhereItWent) {
    openHome(-150, {{3, false}});
    touch(eng::Phase::Began, 250);
    touch(eng::Phase::Moved, 280, 300);  // far off the slot: it still drags
    EXPECT_FLOAT_EQ(picture(3)->x, 280);
    touch(eng::Phase::Moved, 255, 300);
    touch(eng::Phase::Ended, 255, 300);
    app.frames(3);
    EXPECT_EQ(playBuilds, 1);
    EXPECT_EQ(savedBox()["puzzleplace"], -145);
}

TEST_F(HomeScene, ScrollStepsThatWouldReachALimitAreDroppedWhole) {
    openHome(100, {{1, false}});
    auto* slot1 = picture(1);
    touch(eng::Phase::Began, 100);
    touch(eng::Phase::Moved, 101);  // right of 100 is past the limit
    EXPECT_FLOAT_EQ(slot1->x, 100);
    touch(eng::Phase::Moved, 81);  // 20 to the left of the last move
    EXPECT_FLOAT_EQ(slot1->x, 80);
    touch(eng::Phase::Moved, 101);  // back to exactly 100: still past
    EXPECT_FLOAT_EQ(slot1->x, 80);
    touch(eng::Phase::Moved, 120.5f);
    EXPECT_FLOAT_EQ(slot1->x, 99.5f);
    EXPECT_FLOAT_EQ(frame(20)->x, 99.5f + 3800);
}

TEST_F(HomeScene, CancelledTouchLeavesTheSlotPressedUntilItsNextRelease) {
    openHome(-150, {{3, false}});
    auto* slot3 = picture(3);
    touch(eng::Phase::Began, 250);
    touch(eng::Phase::Cancelled, 250);
    EXPECT_FLOAT_EQ(slot3->alpha, 0.5f);
    app.frames(10);
    EXPECT_EQ(playBuilds, 0);
    touch(eng::Phase::Began, 250);
    touch(eng::Phase::Ended, 250);
    app.frames(3);
    EXPECT_EQ(playBuilds, 1);
}

}  // namespace
