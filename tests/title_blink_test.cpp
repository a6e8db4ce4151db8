// The home screen's idle animations: the face's blink and the camera eyes
// of the empty slots, driven by counters with random steps.
#include "home/cameraeyes.h"

#include <algorithm>
#include <random>

#include "tests/home_fixture.h"

namespace hometest {
namespace {

TEST(CameraEyesSheet, ElevenTrimmedPicturesInNameOrder) {
    const eng::ImageSheetData& sheet = cameraeyes::getSheet();
    ASSERT_EQ(sheet.frames.size(), 11u);
    EXPECT_FLOAT_EQ(sheet.sheetContentWidth, 256);
    EXPECT_FLOAT_EQ(sheet.sheetContentHeight, 256);
    for (const eng::SheetFrame& f : sheet.frames) {
        EXPECT_FLOAT_EQ(f.width, 109);
        EXPECT_FLOAT_EQ(f.height, 27);
        EXPECT_TRUE(f.trimmed);
        EXPECT_FLOAT_EQ(f.sourceX, 2);
        EXPECT_FLOAT_EQ(f.sourceY, 1);
        EXPECT_FLOAT_EQ(f.sourceWidth, 112);
        EXPECT_FLOAT_EQ(f.sourceHeight, 29);
    }
    struct Case {
        const char* name;
        std::optional<int> frame;
        float x, y;
    };
    const Case cases[] = {
        {"cameraeyes10@4x", 1, 2, 147}, {"cameraeyes1@4x", 3, 2, 118}, {"cameraeyes5@4x", 7, 2, 60},
        {"cameraeyes9@4x", 11, 2, 2},   {"cameraeyes8@4x", 10, 113, 2}, {"cameraeyes12@4x", std::nullopt, 0, 0},
        {"cameraeyes1", std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cameraeyes::getFrameIndex(c.name), c.frame);
        if (!c.frame) continue;
        const eng::SheetFrame& f = sheet.frames[static_cast<std::size_t>(*c.frame - 1)];
        EXPECT_FLOAT_EQ(f.x, c.x);
        EXPECT_FLOAT_EQ(f.y, c.y);
    }
}

class HomeBlink : public HomeFixture {
protected:
    // A fresh visit whose every frame the test sees from the build on.
    void newVisit() { rt().scenes().change("title"); }
    // The same, with the visit before it already swept by a tap on an empty
    // slot, so that only the new visit draws from the generator.
    void soleVisit() {
        tap(300, kStripY);
        ASSERT_EQ(rt().frameListenerCount(), 0u);
        ASSERT_TRUE(rt().scenes().change("title"));
    }
    eng::Sprite* eyes(int slot) { return dynamic_cast<eng::Sprite*>(named("cameraeyes" + std::to_string(slot))); }
};

TEST_F(HomeBlink, SlotsFifteenToTwentyBlinkOnTheFirstFrameAndSlotFourteenNotBeforeTheThird) {
    HomeOptions o;
    o.filled = {{16, false}};
    openHome(o);
    newVisit();
    for (int slot = 1; slot <= 20; ++slot) {
        if (slot == 16) continue;
        ASSERT_NE(eyes(slot), nullptr);
        EXPECT_FALSE(eyes(slot)->playing);
        EXPECT_EQ(eyes(slot)->frame(), 3) << "the eyes rest on picture 1";
    }
    EXPECT_EQ(eyes(16), nullptr) << "a filled slot has no eyes";
    app->frames(1);
    for (int slot = 15; slot <= 20; ++slot) {
        if (slot == 16) continue;
        EXPECT_TRUE(eyes(slot)->playing) << slot;
    }
    app->frames(1);
    EXPECT_FALSE(eyes(14)->playing) << "3900 and two steps of at most 50 stay below 4031";
    for (int slot = 1; slot <= 13; ++slot) EXPECT_FALSE(eyes(slot)->playing) << slot;
}

// Pictures 1, 2, 3, 4, 5, 4, 3, 2, 1 over 400 ms, once; then at rest.
TEST_F(HomeBlink, ABlinkRunsThroughItsPicturesOnceAndRestsOnTheFirst) {
    openHome();
    newVisit();
    app->frames(1);
    eng::Sprite* e = eyes(20);
    ASSERT_TRUE(e->playing);
    std::vector<int> shown;
    for (int i = 0; i < 16; ++i) {
        app->frames(1);
        if (shown.empty() || shown.back() != e->frame()) shown.push_back(e->frame());
    }
    EXPECT_EQ(shown, (std::vector<int>{3, 4, 5, 6, 7, 6, 5, 4, 3}));
    EXPECT_FALSE(e->playing);
}

// Over a long run: closed for 5 to 31 frames each time, first closed 34 to
// 200 frames after the build, then 84 to 500 frames after it last opened;
// one slot's eyes start a blink at most once every 81 frames.
TEST_F(HomeBlink, TheFaceAndTheEyesBlinkWithinTheirCountersBounds) {
    openHome();
    newVisit();
    eng::Object& faceEyes = must("eyes1");
    std::vector<std::pair<int, int>> closed;  // first and last frame of each closing
    std::array<std::vector<int>, 21> starts;
    std::array<bool, 21> wasPlaying{};
    for (int frame = 1; frame <= 6000; ++frame) {
        app->frames(1);
        if (!faceEyes.visible) {
            if (closed.empty() || closed.back().second != frame - 1) {
                closed.push_back({frame, frame});
            } else {
                closed.back().second = frame;
            }
        }
        for (int slot = 1; slot <= 20; ++slot) {
            const bool playing = eyes(slot)->playing;
            if (playing && !wasPlaying[static_cast<std::size_t>(slot)]) starts[static_cast<std::size_t>(slot)].push_back(frame);
            wasPlaying[static_cast<std::size_t>(slot)] = playing;
        }
    }
    EXPECT_TRUE(must("smile").visible);
    EXPECT_TRUE(must("eyes2").visible);
    ASSERT_GT(closed.size(), 10u);
    EXPECT_GE(closed.front().first, 34);
    EXPECT_LE(closed.front().first, 200);
    for (std::size_t i = 0; i + 1 < closed.size(); ++i) {
        const int length = closed[i].second - closed[i].first + 1;
        EXPECT_GE(length, 5);
        EXPECT_LE(length, 31);
        const int openFor = closed[i + 1].first - closed[i].second - 1;
        EXPECT_GE(openFor, 84);
        EXPECT_LE(openFor, 500);
    }
    for (int slot = 1; slot <= 20; ++slot) {
        const auto& s = starts[static_cast<std::size_t>(slot)];
        ASSERT_GT(s.size(), 20u) << slot;
        for (std::size_t i = 0; i + 1 < s.size(); ++i) EXPECT_GE(s[i + 1] - s[i], 81) << "slot " << slot;
    }
}

// Draw for draw: a copy of the game's generator, taken before each frame,
// tells what the counters must do under the rules, frame by frame.
TEST_F(HomeBlink, TheCountersFollowTheirRulesDrawForDraw) {
    HomeOptions o;
    o.filled = {{3, false}, {17, true}};
    openHome(o);
    soleVisit();
    int face = 300;
    std::array<int, 21> counter{};
    for (int slot = 1; slot <= 20; ++slot) counter[static_cast<std::size_t>(slot)] = 300 * (slot - 1);
    bool open = true;
    for (int frame = 1; frame <= 3000; ++frame) {
        std::mt19937 draws = shell::random();
        const auto draw = [&draws](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(draws); };
        std::array<bool, 21> wasPlaying{};
        for (int slot = 1; slot <= 20; ++slot)
            if (eyes(slot)) wasPlaying[static_cast<std::size_t>(slot)] = eyes(slot)->playing;
        face += draw(1, 6);
        if (face >= 500 && face <= 530) {
            open = false;
        } else if (face > 530) {
            open = true;
            face = 0;
        }
        std::array<bool, 21> blinks{};
        for (int slot = 1; slot <= 20; ++slot) {
            int& c = counter[static_cast<std::size_t>(slot)];
            c += draw(1, 50);
            if (c > 4030) {
                blinks[static_cast<std::size_t>(slot)] = true;
                c = 0;
            }
        }
        app->frames(1);
        ASSERT_EQ(must("eyes1").visible, open) << "frame " << frame;
        for (int slot = 1; slot <= 20; ++slot) {
            eng::Sprite* e = eyes(slot);
            if (!e) continue;
            const bool started = e->playing && (!wasPlaying[static_cast<std::size_t>(slot)] || e->frameIndex == 1);
            if (blinks[static_cast<std::size_t>(slot)]) {
                ASSERT_TRUE(started) << "slot " << slot << " frame " << frame;
            } else {
                ASSERT_FALSE(started && !wasPlaying[static_cast<std::size_t>(slot)]) << "slot " << slot << " frame " << frame;
            }
        }
    }
}

// The listener sweep stops the step: the face stays as it was and no new blink starts.
TEST_F(HomeBlink, NoBlinkStartsOnceTheSceneIsLeaving) {
    openHome();
    newVisit();
    app->frames(31);
    touch(eng::Phase::Began, 300);
    touch(eng::Phase::Ended, 300);  // an empty slot: the listeners are swept
    const bool faceOpen = must("eyes1").visible;
    bool anyStarted = false;
    for (int i = 0; i < 5; ++i) {
        std::array<bool, 21> before{};
        for (int slot = 1; slot <= 20; ++slot) before[static_cast<std::size_t>(slot)] = eyes(slot)->playing;
        app->frames(1);
        for (int slot = 1; slot <= 20; ++slot)
            anyStarted |= eyes(slot)->playing && !before[static_cast<std::size_t>(slot)];
        EXPECT_EQ(must("eyes1").visible, faceOpen);
    }
    EXPECT_FALSE(anyStarted);
}

}  // namespace
}  // namespace hometest
