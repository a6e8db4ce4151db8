// The activity indicator: drawn above scenes and scene changes, turning while
// shown, gone when hidden, and no obstacle to touches.
#include <gtest/gtest.h>

#include "engine/activity.h"
#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/scenes.h"
#include "headless.h"

namespace {

// Puts the activity indicator up in the middle of a scene change and follows it until it is
// hidden, checking the overlay's tree, the rendered pixels and the touch count in turn. The order
// matters: the second change must still be running when the picture is taken, and the tap has to
// come before the hiding. The search walks the whole overlay and gives null when no object has the
// name, which the closing check relies on.
eng::Object* findNamed(eng::Group& root, const std::string& name) {
    eng::Object* found = nullptr;
    eng::forEachObject(root, [&](eng::Object& o) {
        if (o.name == name) found = &o;
    });
    return found;
}

TEST(ActivityIndicator, SpinsAboveASceneChangeUntilHidden) {
    HeadlessApp app;
    auto& scenes = app.rt().scenes();
    scenes.registerScene("white", [](eng::Scope&) {
        auto g = eng::newGroup();
        eng::newRect(g.get(), 240, 160, 480, 320)->fill = eng::Color{1, 1, 1, 1};
        return g;
    });
    scenes.change("white");
    app.frames(40);
    scenes.change("white");
    eng::setActivityIndicator(true);
    eng::setActivityIndicator(true);  // a second show changes nothing
    app.frames(2);
    ASSERT_TRUE(scenes.changing());
    EXPECT_TRUE(eng::activityIndicatorShown());

    auto* indicator = static_cast<eng::Group*>(findNamed(app.rt().overlay(), "activity indicator"));
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(app.rt().overlay().numChildren(), 1u);
    const eng::Bitmap shot = app.shot();
    // The scene behind is pure white, so a red value below 140 here has to come from something
    // drawn over it.
    EXPECT_LT(shot.pixel(240 + 26, 160 + 26)[0], 140) << "a corner of its dark plate";

    auto* wheel = indicator->children().back().get();
    const float before = wheel->rotation;
    app.frames(5);
    EXPECT_NE(wheel->rotation, before) << "it turns";

    int touches = 0;
    auto button = eng::newRect(nullptr, 240, 160, 100, 100);
    button->setTouchListener([&](const eng::TouchEvent&) {
        ++touches;
        return true;
    });
    app.frames(30);
    app.tap(240, 160);
    // One tap counts twice, since the listener hears both the press and the release.
    EXPECT_EQ(touches, 2) << "the indicator does not take touches";

    eng::setActivityIndicator(false);
    EXPECT_FALSE(eng::activityIndicatorShown());
    EXPECT_EQ(findNamed(app.rt().overlay(), "activity indicator"), nullptr);
}

}  // namespace
