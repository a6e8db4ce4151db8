// Touch dispatch: who gets a touch, in which order, and when nobody does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display.h"
#include "headless.h"

namespace {

// One state of the upper of two overlapping rectangles. The lower one always listens and handles,
// so it shows whether the touch was passed on.
struct DispatchCase {
    const char* name;
    bool topHandles;
    bool topVisible;
    float topAlpha;
    bool topMasked;  // the mask hides the touched point
    const char* expected;  // listeners called, in order
};

class DispatchTest : public ::testing::TestWithParam<DispatchCase> {};

// The letters in calls record who was asked: TB means that the top listener ran, returned false
// and so let the touch go on to the bottom one.
TEST_P(DispatchTest, TouchGoesToTopmostListenerThatShowsThePoint) {
    const DispatchCase& c = GetParam();
    HeadlessApp app;
    std::string calls;
    // Created first, so it lies under the top rectangle, which has the same place and size.
    auto bottom = eng::newRect(nullptr, 100, 100, 80, 80);
    bottom->setTouchListener([&](const eng::TouchEvent&) { calls += "B"; return true; });
    auto top = eng::newRect(nullptr, 100, 100, 80, 80);
    top->visible = c.topVisible;
    top->alpha = c.topAlpha;
    top->setTouchListener([&](const eng::TouchEvent&) { calls += "T"; return c.topHandles; });
    if (c.topMasked) {
        // The mask shows only the right half of the top rectangle.
        auto m = std::make_shared<eng::Mask>();
        // One value for each unit of the rectangle, so column 40 falls on its centre at x 100.
        m->width = 80, m->height = 80;
        m->values.assign(80 * 80, 0);
        for (int y = 0; y < 80; ++y)
            for (int x = 40; x < 80; ++x) m->values[y * 80 + x] = 255;
        top->setMask(m);
    }
    // A picture above both without a listener never stops a touch.
    eng::newRect(nullptr, 100, 100, 200, 200);
    // x 80 is in the left half of the rectangles, which reach from 60 to 140, and so in the part
    // that the mask hides.
    app.rt().queueTouch(eng::Phase::Began, 80, 100);
    app.frames(1);
    EXPECT_EQ(calls, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, DispatchTest,
                         ::testing::Values(DispatchCase{"topmost", true, true, 1, false, "T"},
                                           DispatchCase{"notHandled", false, true, 1, false, "TB"},
                                           DispatchCase{"hidden", true, false, 1, false, "B"},
                                           DispatchCase{"alphaZero", true, true, 0, false, "B"},
                                           DispatchCase{"faintStillTouches", true, true, 0.01f, false, "T"},
                                           DispatchCase{"maskedOut", true, true, 1, true, "B"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dispatch, MaskedObjectTakesTouchWhereItsMaskShows) {
    HeadlessApp app;
    std::vector<float> hits;
    auto r = eng::newRect(nullptr, 100, 100, 80, 80);
    auto m = std::make_shared<eng::Mask>();
    m->width = 40, m->height = 40;  // smaller than the object, centred and moved right by 20
    m->values.assign(40 * 40, 255);
    // The shift moves the mask alone. The rectangle stays centred at 100.
    r->setMask(m, 20, 0);
    r->setTouchListener([&](const eng::TouchEvent& e) { hits.push_back(e.x); return true; });
    // The rectangle covers all four points, but 70 and 95 lie left of the shown part. The other
    // two each give a press and a release, hence four hits.
    for (float x : {70.0f, 95.0f, 110.0f, 135.0f}) {
        app.tap(x, 100);
    }
    // Shown part: x 100..140 of content (object centre 100, mask centre 120, 40 wide).
    EXPECT_EQ(hits, (std::vector<float>{110, 110, 135, 135}));
}

TEST(Dispatch, FocusHolderGetsEveryLaterEventAlone) {
    HeadlessApp app;
    std::vector<std::string> a, b;
    auto left = eng::newRect(nullptr, 100, 100, 80, 80);
    auto right = eng::newRect(nullptr, 300, 100, 80, 80);
    // A plain pointer, so that the listener does not hold a share in the object that owns it.
    eng::Object* leftRaw = left.get();
    left->setTouchListener([&](const eng::TouchEvent& e) {
        a.push_back(eng::phaseName(e.phase));
        // Focus is taken during the press, so the moves and the release that follow come here
        // although they lie over the right rectangle.
        if (e.phase == eng::Phase::Began) eng::rt().setFocus(leftRaw);
        return true;
    });
    right->setTouchListener([&](const eng::TouchEvent& e) { b.push_back(eng::phaseName(e.phase)); return true; });
    app.rt().queueTouch(eng::Phase::Began, 100, 100);
    // The three events are queued together and handled in order within one frame, so focus has to
    // work from one event to the next and not only from the next frame.
    app.rt().queueTouch(eng::Phase::Moved, 300, 100);
    app.rt().queueTouch(eng::Phase::Ended, 300, 100);
    app.frames(1);
    EXPECT_EQ(a, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_TRUE(b.empty());
    // Focus ends with the touch: the next one goes by position again.
    app.tap(300, 100);
    EXPECT_EQ(b, (std::vector<std::string>{"began", "ended"}));
}

// A child keeps its own visible and alpha at their defaults here, so only the state of its group
// can keep the touches away.
TEST(Dispatch, HiddenGroupHidesItsChildrenFromTouches) {
    HeadlessApp app;
    int calls = 0;
    auto g = eng::newGroup();
    auto r = eng::newRect(g.get(), 100, 100, 50, 50);
    r->setTouchListener([&](const eng::TouchEvent&) { ++calls; return true; });
    g->visible = false;
    app.tap(100, 100);
    g->visible = true;
    g->alpha = 0;
    app.tap(100, 100);
    EXPECT_EQ(calls, 0);
    g->alpha = 1;
    // The child's own x of 100 is counted from the group, so it is now found at 150.
    g->x = 50;  // children move with the group
    app.tap(150, 100);
    // The one tap that arrives gives a press and a release.
    EXPECT_EQ(calls, 2);
}

// The rectangle is large enough to hold every point, so what is missing from the list was dropped
// by the dispatch and not by position.
TEST(Dispatch, SingleTouchIgnoresASecondPress) {
    HeadlessApp app;
    std::vector<std::string> seen;
    auto r = eng::newRect(nullptr, 100, 100, 400, 400);
    r->setTouchListener([&](const eng::TouchEvent& e) { seen.push_back(eng::phaseName(e.phase)); return true; });
    app.rt().queueTouch(eng::Phase::Began, 100, 100);
    app.rt().queueTouch(eng::Phase::Began, 120, 100);
    // This release ends the one touch there is, although it comes at the place of the ignored
    // press.
    app.rt().queueTouch(eng::Phase::Ended, 120, 100);
    app.rt().queueTouch(eng::Phase::Moved, 130, 100);  // no touch under way any more
    app.frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "ended"}));
}

TEST(Dispatch, LosingWindowFocusCancelsTheTouch) {
    HeadlessApp app;
    std::vector<std::string> seen;
    auto r = eng::newRect(nullptr, 100, 100, 100, 100);
    r->setTouchListener([&](const eng::TouchEvent& e) { seen.push_back(eng::phaseName(e.phase)); return true; });
    app.rt().queueTouch(eng::Phase::Began, 100, 100);
    // The press has to be delivered first, so that a touch is under way when the window loses
    // focus.
    app.frames(1);
    eng::InputEvent lost;
    lost.type = eng::InputEvent::Type::FocusLost;
    // No release is queued: the cancelled phase is all the listener gets to end its touch, so it
    // must undo there what the press began.
    app.rt().queueInput(lost);
    app.frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "cancelled"}));
}

TEST(Dispatch, RemovedObjectGetsNoMoreEvents) {
    HeadlessApp app;
    int calls = 0;
    auto r = eng::newRect(nullptr, 100, 100, 100, 100);
    eng::Object* raw = r.get();
    r->setTouchListener([&](const eng::TouchEvent& e) {
        ++calls;
        // With focus the later events would arrive wherever they lie, so this is the case where a
        // removed object could most easily still be called.
        if (e.phase == eng::Phase::Began) eng::rt().setFocus(raw);
        return true;
    });
    app.rt().queueTouch(eng::Phase::Began, 100, 100);
    app.frames(1);
    // The test's own pointer keeps the object and its listener alive. The events must stop because
    // it was removed, not because it is gone.
    r->removeSelf();
    app.rt().queueTouch(eng::Phase::Moved, 110, 100);
    app.rt().queueTouch(eng::Phase::Ended, 110, 100);
    app.frames(1);
    EXPECT_EQ(calls, 1);
}

TEST(Keys, HandledBackPressKeepsTheAppAndUnhandledOneLeaves) {
    HeadlessApp app;
    std::vector<std::string> seen;
    bool handle = true;
    app.rt().addKeyHandler([&](const eng::KeyEvent& k) {
        seen.push_back(k.keyName + (k.down ? " down" : " up"));
        // Only presses are claimed, and only while handle is set, so the release always comes back
        // as not handled.
        return handle && k.down;
    });
    eng::InputEvent e;
    e.type = eng::InputEvent::Type::Key;
    e.key = "back";
    e.down = true;
    app.rt().queueInput(e);
    app.frames(1);
    // A handled press stops at the handler. Leaving is what happens when no handler claims it.
    EXPECT_FALSE(app.rt().exitRequested());
    e.down = false;
    app.rt().queueInput(e);  // the release is never handled, and does nothing
    app.frames(1);
    EXPECT_FALSE(app.rt().exitRequested());
    // The handler captured this by reference, so the change takes effect without adding it again.
    handle = false;
    e.down = true;
    app.rt().queueInput(e);
    app.frames(1);
    // The handler is asked about the last press too; the exit comes after it has declined.
    EXPECT_EQ(seen, (std::vector<std::string>{"back down", "back up", "back down"}));
    EXPECT_TRUE(app.rt().exitRequested());
}

}  // namespace
