// Scene changes: the cross-fade, blocked input, ignored second change, sweeping and removal.
#include <gtest/gtest.h>

#include "engine/display.h"
#include "engine/scenes.h"
#include "headless.h"

namespace {

class SceneTest : public ::testing::Test {
protected:
    HeadlessApp app;
    eng::SceneManager& scenes() { return app.rt().scenes(); }
    int builtA = 0, builtB = 0;
    eng::ObjectPtr strayFromBuild;

    void SetUp() override {
        scenes().registerScene("a", [this](eng::Scope&) {
            ++builtA;
            auto g = eng::newGroup();
            g->name = std::string("a");  // a literal assigned trips GCC 12's -Wrestrict
            return g;
        });
        scenes().registerScene("b", [this](eng::Scope&) {
            ++builtB;
            auto g = eng::newGroup();
            g->name = std::string("b");  // a literal assigned trips GCC 12's -Wrestrict
            strayFromBuild = eng::newRect(nullptr, 0, 0, 5, 5);  // left on the stage while building
            return g;
        });
    }
};

TEST_F(SceneTest, CrossFadeTakesAThousandMillisecondsAndRemovesTheOldScene) {
    ASSERT_TRUE(scenes().change("a"));
    // 30 frames are the 1000 ms of a fade, so the first change is over.
    app.frames(30);
    EXPECT_FALSE(scenes().changing());
    // A handle, because it turns false when the group is removed; that is what the test looks for
    // at the end.
    eng::Handle<eng::Group> oldGroup = scenes().currentGroup();
    ASSERT_TRUE(scenes().change("b"));
    auto b = scenes().currentGroup();
    // 15 of 30 frames: both groups stand at alpha 0.5, one rising and one falling.
    app.frames(15);
    EXPECT_NEAR(b->alpha, 0.5, 1e-4);
    EXPECT_NEAR(oldGroup.get()->alpha, 0.5, 1e-4);
    EXPECT_TRUE(scenes().changing());
    app.frames(15);
    EXPECT_FALSE(scenes().changing());
    EXPECT_FLOAT_EQ(b->alpha, 1);
    EXPECT_FALSE(oldGroup);
    EXPECT_EQ(scenes().current(), "b");
}

TEST_F(SceneTest, ChangeAskedDuringAChangeIsIgnored) {
    scenes().change("a");
    app.frames(5);
    EXPECT_FALSE(scenes().change("b"));
    // Long enough for the first fade to finish, and for a queued second change to have started.
    // The count of 0 shows that the request was dropped, not postponed.
    app.frames(30);
    EXPECT_EQ(builtB, 0);
    EXPECT_EQ(scenes().current(), "a");
    EXPECT_TRUE(scenes().change("b"));
}

TEST_F(SceneTest, InputIsBlockedDuringTheFade) {
    int touches = 0;
    // It hangs in the root view, not in a scene, so only the blocking can keep the tap from it.
    auto target = eng::newRect(&scenes().rootView(), 100, 100, 400, 400);
    target->setTouchListener([&](const eng::TouchEvent&) { ++touches; return true; });
    scenes().change("a");
    app.tap(100, 100);
    EXPECT_EQ(touches, 0);
    app.frames(30);
    app.tap(100, 100);
    // Press and release of the second tap; nothing from the first was held back and delivered
    // late.
    EXPECT_EQ(touches, 2);
}

TEST_F(SceneTest, StrayStageObjectsAreSweptIntoTheirScene) {
    auto before = eng::newRect(nullptr, 0, 0, 5, 5);  // on the stage before any scene: never swept
    scenes().change("a");
    app.frames(30);
    auto a = scenes().currentGroup();
    auto later = eng::newRect(nullptr, 0, 0, 5, 5);  // made by scene a after it was built
    // Asking for b moves what a left on the stage into a's group, and what b's builder left there
    // into b's group, so each goes when its own scene goes.
    scenes().change("b");
    EXPECT_EQ(later->parent(), a.get());
    EXPECT_EQ(strayFromBuild->parent(), scenes().currentGroup().get());
    EXPECT_EQ(before->parent(), &app.rt().stage());
    app.frames(30);
    EXPECT_TRUE(later->removed());  // went with scene a
    EXPECT_FALSE(before->removed());
}

}  // namespace
