// Frame loop: timers and tweens counted in frames, and safety against removed objects.
#include <gtest/gtest.h>

#include <vector>

#include "engine/display.h"
#include "headless.h"

namespace {

// Frame at which each delay fires, 30 frames a second from frame 0.
TEST(Timers, FireOnTheFirstFrameAtOrAfterTheirTime) {
    HeadlessApp app;
    struct Case {
        double ms;
        int frame;
    };
    // A frame lasts 1000 / 30 = 33.3 ms, so 33 ms falls due by frame 1 (33.3) while 34 ms has to
    // wait for frame 2 (66.7). A delay of 0 still waits for the first frame instead of firing
    // inside the call.
    const std::vector<Case> cases{{0, 1}, {1, 1}, {33, 1}, {34, 2}, {100, 3}, {500, 15}, {4500, 135}};
    // -1 is no frame number, so a timer that does not fire shows up as a mismatch.
    std::vector<int> fired(cases.size(), -1);
    // The loop index is captured by value because the callbacks run after this loop has ended; the
    // vector already has its final size, so writing through the reference is sound.
    for (std::size_t i = 0; i < cases.size(); ++i)
        app.rt().performWithDelay(cases[i].ms, [&, i] { fired[i] = app.rt().frame(); });
    app.frames(140);
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(fired[i], cases[i].frame) << cases[i].ms << " ms";
}

TEST(Timers, CancelledTimerNeverFiresAndATimerMayStartAnother) {
    HeadlessApp app;
    int fired = 0, chained = -1;
    const int id = app.rt().performWithDelay(100, [&] { ++fired; });
    // The inner delay counts from the frame that starts it: the outer timer fires on frame 3, and
    // 100 ms later is frame 6.
    app.rt().performWithDelay(100, [&] { app.rt().performWithDelay(100, [&] { chained = app.rt().frame(); }); });
    app.rt().cancelTimer(id);
    app.frames(10);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(chained, 6);
}

// At 30 frames a second the delay takes 15 frames and the movement 45, so the tween is over at
// frame 60.
TEST(Tweens, AlphaAndRotationMoveLinearlyAndComplete) {
    HeadlessApp app;
    auto r = eng::newRect(nullptr, 0, 0, 10, 10);
    r->alpha = 0;
    bool done = false;
    eng::TweenSpec spec;
    spec.alpha = 1;
    spec.rotation = 90;
    spec.time = 1500;
    spec.delay = 500;
    spec.onComplete = [&] { done = true; };
    app.rt().tween(r, spec);
    app.frames(15);  // the delay has just run out
    EXPECT_NEAR(r->alpha, 0, 1e-6);
    app.frames(15);  // half way
    // Half of the 60 frames have passed, but only 15 of the 45 moving ones: a third of the way, so
    // alpha is 1/3 and rotation 90 / 3 = 30.
    EXPECT_NEAR(r->alpha, 1.0 / 3, 1e-4);
    EXPECT_NEAR(r->rotation, 30, 1e-3);
    // Frame 59 is at 1966.7 ms, one frame short of the end, so completion must not have been
    // reported yet.
    app.frames(29);
    EXPECT_FALSE(done);
    app.frames(1);  // 2000 ms
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(r->alpha, 1);
    EXPECT_FLOAT_EQ(r->rotation, 90);
    EXPECT_EQ(app.rt().tweenCount(), 0u);
}

TEST(Tweens, EndWithTheirObjectWithoutCompleting) {
    HeadlessApp app;
    auto g = eng::newGroup();
    auto r = eng::newRect(g.get(), 0, 0, 10, 10);
    bool done = false;
    eng::TweenSpec spec;
    spec.alpha = 0;
    spec.time = 300;
    spec.onComplete = [&] { done = true; };
    // 300 ms is 9 frames; the group goes after 3 of them, and the 20 frames that follow run well
    // past the time the tween would have ended.
    app.rt().tween(r, spec);
    app.frames(3);
    g->removeSelf();  // the whole subtree goes, tween and all
    app.frames(20);
    EXPECT_FALSE(done);
    EXPECT_EQ(app.rt().tweenCount(), 0u);
    // The local pointer keeps the rect alive, so its removed state can still be read after it has
    // left the tree.
    EXPECT_TRUE(r->removed());
}

TEST(FrameListeners, RunEveryFrameAndMayRemoveThemselves) {
    HeadlessApp app;
    int a = 0, b = 0;
    // Declared before the listener so that the lambda can refer to it; the id is assigned before
    // the first frame runs.
    int idA = 0;
    idA = app.rt().addFrameListener([&] {
        // The removal happens while the listeners are being called. The second listener must still
        // get its call in that frame, which is why its count has to reach the full 10.
        if (++a == 3) app.rt().removeFrameListener(idA);
    });
    app.rt().addFrameListener([&] { ++b; });
    app.frames(10);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(app.rt().frameListenerCount(), 1u);
}

TEST(Display, RemovingAGroupRemovesItsSubtreeAndHandlesSeeIt) {
    HeadlessApp app;
    auto g = eng::newGroup();
    auto inner = eng::newGroup(g.get());
    auto r = eng::newRect(inner.get(), 0, 0, 1, 1);
    eng::Handle<eng::Rect> h = r;
    EXPECT_TRUE(h);
    g->removeSelf();
    // The local pointer still owns the rect, so the handle turns false because the object was
    // removed, not because it was destroyed.
    EXPECT_FALSE(h);
    EXPECT_TRUE(inner->removed());
    EXPECT_EQ(g->numChildren(), 0u);
}

TEST(Display, StackingOrderFollowsInsertAndToFront) {
    HeadlessApp app;
    auto g = eng::newGroup();
    auto a = eng::newRect(g.get(), 0, 0, 1, 1);
    auto b = eng::newRect(g.get(), 0, 0, 1, 1);
    auto c = eng::newRect(g.get(), 0, 0, 1, 1);
    // From a, b, c this gives b, c, a, and sending c to the back gives c, b, a. Index 0 is the
    // back of the stack.
    a->toFront();
    c->toBack();
    ASSERT_EQ(g->numChildren(), 3u);
    EXPECT_EQ(g->children()[0], c);
    EXPECT_EQ(g->children()[1], b);
    EXPECT_EQ(g->children()[2], a);
    auto other = eng::newGroup();
    other->insert(b);  // inserting elsewhere takes it out of its old group
    EXPECT_EQ(g->numChildren(), 2u);
    EXPECT_EQ(b->parent(), other.get());
}

}  // namespace

namespace {

// A group dropped without being removed leaves no child pointing at it.
TEST(Groups, AGroupDestroyedOffTheStageLeavesNoChildWithAParent) {
    HeadlessApp app;
    // Declared outside the block, so these two outlive the groups that held them.
    std::shared_ptr<eng::Rect> child, grandchild;
    {
        auto group = eng::newGroup();
        group->removeSelf();  // off the stage, never removed again
        auto fresh = std::make_shared<eng::Group>();
        // The offset makes a stale parent visible: under this group the child would lie around x =
        // 60 and miss the point (10, 10) tested below, while without a parent it lies around 10
        // and contains it.
        fresh->x = 50;
        child = eng::newRect(fresh.get(), 10, 10, 20, 20);
        auto inner = eng::newGroup(fresh.get());
        grandchild = eng::newRect(inner.get(), 0, 0, 5, 5);
    }
    EXPECT_EQ(child->parent(), nullptr);
    // Reading where it lies walks its parents: nothing freed may be touched.
    EXPECT_TRUE(child->contains(10, 10));
    // Losing its parent this way does not count as removal, so the child can be put on the stage
    // again.
    EXPECT_FALSE(child->removed());
    app.rt().stage().insert(child);
    EXPECT_EQ(child->parent(), &app.rt().stage());
}

// Registrations that change while their list is called: frame listeners and late updates alike.
struct ListKind {
    const char* name;
    // The id returned here is the one the matching remove takes. Plain function pointers are
    // enough because the lambdas in the table capture nothing and look up the current runtime when
    // called.
    int (*add)(std::function<void()>);
    void (*remove)(int);
};

const ListKind kLists[] = {
    {"frame listeners", [](std::function<void()> fn) { return eng::rt().addFrameListener(std::move(fn)); },
     [](int id) { eng::rt().removeFrameListener(id); }},
    {"late updates", [](std::function<void()> fn) { return eng::rt().addLateUpdate(std::move(fn)); },
     [](int id) { eng::rt().removeLateUpdate(id); }},
};

TEST(Registrations, OneAddedWhileTheListRunsWaitsAFrameAndOneRemovingItselfRunsOnce) {
    for (const ListKind& list : kLists) {
        SCOPED_TRACE(list.name);
        // A fresh app for each kind of list, so registrations left by one pass cannot show up in
        // the next.
        HeadlessApp app;
        std::vector<std::string> calls;
        // Both callbacks remove themselves by id, so the ids must exist before the lambdas that
        // refer to them.
        int self = 0, adder = 0;
        adder = list.add([&] {
            calls.push_back("adder");
            // Adds many, so a list that grows while it is walked would move in memory.
            for (int i = 0; i < 64; ++i) list.add([&calls, i] { if (i == 0) calls.push_back("added"); });
            list.remove(adder);
        });
        self = list.add([&] {
            calls.push_back("self");
            list.remove(self);
        });
        int later = 0;
        list.add([&] { calls.push_back("last"); });
        later = list.add([&] { calls.push_back("removed before its turn"); });
        list.add([&] { list.remove(later); });  // runs after `later` in the first frame
        app.frames(1);
        // None of the entries added in this frame ran in it, and the self-removals made nobody
        // after them miss a turn.
        EXPECT_EQ(calls, (std::vector<std::string>{"adder", "self", "last", "removed before its turn"}));
        calls.clear();
        app.frames(1);
        // The adder, the self-remover and the entry removed by its neighbour are gone. What was
        // added last frame now runs, behind the older entries.
        EXPECT_EQ(calls, (std::vector<std::string>{"last", "added"}));
    }
}

TEST(Registrations, AnOverlayInputRemovedNoLongerTakesTouchesOrKeys) {
    HeadlessApp app;
    int touches = 0, keys = 0;
    // Both callbacks return true, which takes the event: the back key then stops here and does not
    // ask the app to exit.
    const int id = app.rt().addOverlayInput({1, [&](const eng::TouchEvent&) { return ++touches, true; },
                                             [&](const eng::KeyEvent&) { return ++keys, true; }});
    app.tap(10, 10);
    app.backKey();
    // A tap is two touch events, press and release, and the back key likewise arrives as two key
    // events.
    EXPECT_EQ(touches, 2);
    EXPECT_EQ(keys, 2);
    EXPECT_FALSE(app.rt().exitRequested());
    app.rt().removeOverlayInput(id);
    app.tap(10, 10);
    app.backKey();
    EXPECT_EQ(touches, 2);
    EXPECT_EQ(keys, 2);
    // With the overlay input gone nobody takes the back key, so it becomes a request to exit.
    EXPECT_TRUE(app.rt().exitRequested());
}

}  // namespace
