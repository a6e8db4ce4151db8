// Scene lifetimes: whatever a scene registers through its scope ends with the
// scene, however the change that replaced it was asked for.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/particles.h"
#include "engine/scenes.h"
#include "engine/scope.h"
#include "headless.h"

namespace {

// What a probe scene leaves behind, seen from outside it.
struct ProbeState {
    // Used twice: as the fixture's tally, which survives the scene, and as the state the probe
    // scene keeps in its scope, whose destruction is watched.
    int frames = 0, timerCalls = 0, keys = 0, overlayTouches = 0, touches = 0, tweenEnds = 0;
};

// The probe scene registers one of each kind of thing through its scope. The tests end that scene
// in different ways and then call expectProbeEnded to see that nothing still runs or answers.
class SceneScope : public ::testing::Test {
public:
    HeadlessApp app;
    eng::Runtime& rt() { return app.rt(); }
    eng::SceneManager& scenes() { return rt().scenes(); }

    ProbeState seen;
    // Weak, so that watching the state does not keep it alive; it expires once the scope lets go.
    std::weak_ptr<ProbeState> state;  // the probe scene's own state
    eng::Scope* probeScope = nullptr;
    int sound = 0;
    eng::Handle<eng::Emitter> emitter;
    eng::ObjectPtr outside;  // an object on the stage, outside the scene's group

    void SetUp() override {
        outside = eng::newRect(nullptr, 400, 300, 10, 10);
        scenes().registerScene("probe", [this](eng::Scope& scope) { return buildProbe(scope); });
        scenes().registerScene("other", [](eng::Scope&) { return eng::newGroup(); });
    }

    eng::GroupPtr buildProbe(eng::Scope& scope) {
        probeScope = &scope;
        // The scope takes shared ownership. The local pointer ends with this function, so the
        // state then lives as long as the scope holds it.
        auto mine = scope.keep(std::make_shared<ProbeState>());
        state = mine;
        ProbeState* s = mine.get();  // plain: the scope ends every callback before it drops the state
        auto group = eng::newGroup();
        // It writes both to the scene's own state and to the outside tally, so it must not run
        // once the scope has dropped that state.
        scope.addFrameListener([this, s] { ++s->frames, ++seen.frames; });
        // 3000 ms is 90 frames. The tests that leave the probe end it before that, so a single
        // call would mean the timer outlived the scene.
        scope.performWithDelay(3000, [this] { ++seen.timerCalls; });
        // Returns true for the release as well as the press, so neither goes on to become an exit
        // request, but counts presses only.
        scope.addKeyHandler([this](const eng::KeyEvent& k) {
            if (k.down) ++seen.keys;
            return true;
        });
        // Returns false after counting, so the same touch goes on to the objects below and one tap
        // can be counted both here and by the button.
        scope.addOverlayInput({5, [this](const eng::TouchEvent& e) {
                                   if (e.phase == eng::Phase::Began) ++seen.overlayTouches;
                                   return false;
                               },
                               nullptr});
        auto button = eng::newRect(group.get(), 240, 160, 100, 100);
        scope.setTouchListener(*button, [this](const eng::TouchEvent& e) {
            if (e.phase == eng::Phase::Began) ++seen.touches;
            return true;
        });
        // Touches reach the object outside the group only through its listener.
        scope.setTouchListener(*outside, [this](const eng::TouchEvent&) { return ++seen.touches, true; });
        // The tween moves an object that stays when the scene goes. Removing the scene's group
        // therefore would not stop it; the scope has to.
        eng::TweenSpec slow;
        slow.alpha = 0.0f;
        slow.time = 5000;
        slow.onComplete = [this] { ++seen.tweenEnds; };
        scope.tween(outside, slow);
        sound = scope.loadSound("button.wav");
        auto e = scope.createEmitter("probe", 100, 100, 0, false, true);
        // The group holds the emitter and the fixture keeps just a handle, which turns false when
        // the emitter goes.
        group->insert(e);
        emitter = e;
        return group;
    }

    // A fade takes 30 frames; one more leaves the new scene standing alone.
    void settle() { app.frames(31); }

    // Every trace of the probe is gone: nothing of it runs, answers or sounds.
    void expectProbeEnded() {
        EXPECT_TRUE(state.expired()) << "the probe's state outlived its scene";
        EXPECT_FALSE(emitter);
        // Earlier counts may be above zero, so the checks compare with this snapshot, not with 0.
        const ProbeState before = seen;
        // 200 frames are 6.7 seconds, beyond both the 3000 ms timer and the 5000 ms tween.
        app.frames(200);  // past the timer and the tween
        // The first tap falls on the probe's button, the second on the object outside its group.
        app.tap(240, 160);
        app.tap(400, 300);
        app.backKey();
        EXPECT_EQ(seen.frames, before.frames);
        EXPECT_EQ(seen.timerCalls, 0);
        EXPECT_EQ(seen.tweenEnds, 0);
        EXPECT_EQ(seen.touches, before.touches);
        EXPECT_EQ(seen.overlayTouches, before.overlayTouches);
        EXPECT_EQ(seen.keys, before.keys);
        EXPECT_TRUE(rt().exitRequested()) << "the back key went to a handler of the ended scene";
        // The counts must be exactly zero, so a test that calls this may not leave handlers or
        // frame listeners of its own registered.
        EXPECT_EQ(rt().keyHandlerCount(), 0u);
        EXPECT_EQ(rt().frameListenerCount(), 0u);
        const auto played = rt().playedSounds().size();
        // Playing a released sound id adds nothing to the list of played sounds.
        rt().playSound(sound);
        EXPECT_EQ(rt().playedSounds().size(), played) << "the probe's sound was not released";
    }
};

TEST_F(SceneScope, WhatTheSceneRegisteredRunsWhileItIsShown) {
    scenes().change("probe");
    settle();
    app.tap(240, 160);
    app.backKey();
    EXPECT_GT(seen.frames, 30);
    // One tap on the button counts once, because the listener looks at the press and not at the
    // release.
    EXPECT_EQ(seen.touches, 1);
    EXPECT_EQ(seen.overlayTouches, 1);
    EXPECT_EQ(seen.keys, 1);
    EXPECT_FALSE(rt().exitRequested());
    EXPECT_FALSE(state.expired());
    rt().playSound(sound);
    EXPECT_EQ(rt().playedSounds().back().file, "button.wav");
}

// However the change is asked for, the replaced scene ends with it.
struct Leaving {
    // Serves as the suffix of the generated test name too, so it must be letters and digits and
    // differ from row to row.
    const char* how;
    // Takes the fixture because the ways of leaving need its scene manager or the probe's scope.
    void (*leave)(SceneScope&);
};

const Leaving kLeavings[] = {
    {"ChangeAskedFromOutside", [](SceneScope& t) { t.scenes().change("other"); }},
    {"SceneReplacingItself", [](SceneScope& t) { t.scenes().change("probe"); }},
    {"SceneOwnTimer",
     [](SceneScope& t) { t.probeScope->performWithDelay(200, [] { eng::rt().scenes().change("other"); }); }},
};

// GoogleTest finds this by its name and argument type, and prints the row's name in place of its
// raw bytes.
void PrintTo(const Leaving& leaving, std::ostream* out) { *out << leaving.how; }

class SceneLeft : public SceneScope, public ::testing::WithParamInterface<Leaving> {};

TEST_P(SceneLeft, EndsEverythingItRegistered) {
    scenes().change("probe");
    settle();
    // Copied before leaving, because a probe that replaces itself builds a second one, and that
    // overwrites the fixture's pointer to the state.
    const std::weak_ptr<ProbeState> first = state;
    GetParam().leave(*this);
    // The scene's own timer needs 200 ms, which is 6 frames, before it asks for the change;
    // settling then covers the fade.
    app.frames(7);
    settle();
    if (scenes().current() == "probe") {
        // A new probe stands and runs: end it too, to look at the first alone.
        EXPECT_FALSE(state.expired());
        // Otherwise the second probe's listener and key handler would be counted as leftovers of
        // the first.
        probeScope->end();
    }
    // Points the final check back at the first probe's state.
    state = first;
    expectProbeEnded();
}

INSTANTIATE_TEST_SUITE_P(AnyChange, SceneLeft, ::testing::ValuesIn(kLeavings),
                         [](const auto& info) { return std::string(info.param.how); });

TEST_F(SceneScope, TheOldSceneGoesOnWhileItFadesOutAndEndsWithTheFade) {
    scenes().change("probe");
    settle();
    scenes().change("other");
    app.frames(15);
    // 31 frames of settling and 15 of fading make about 46 calls, so at least 45 means the old
    // scene did not pause when the change began.
    const int midFade = seen.frames;
    EXPECT_GE(midFade, 45);  // still moving, half faded
    EXPECT_FALSE(state.expired());
    app.frames(15);
    EXPECT_TRUE(state.expired());
    expectProbeEnded();
}

TEST_F(SceneScope, AnEarlyEndStopsEverythingAtOnceAndThenTheSceneStillFades) {
    scenes().change("probe");
    settle();
    auto group = scenes().currentGroup();
    // Called with no change under way: the registrations go at once, while the group stays on
    // show. A tap on the button then finds no listener.
    probeScope->end();
    EXPECT_TRUE(probeScope->ended());
    // Registering after the end does nothing.
    EXPECT_EQ(probeScope->addFrameListener([this] { ++seen.frames; }), 0);
    expectProbeEnded();
    EXPECT_FALSE(group->removed());  // the group stays until a change replaces it
}

TEST_F(SceneScope, ASceneRemovesItsOwnRegistrationsInItsOwnOrder) {
    std::vector<std::string> order;
    int a = 0, b = 0;
    eng::Scope* scope = nullptr;
    scenes().registerScene("ordered", [&](eng::Scope& s) {
        scope = &s;
        a = s.addFrameListener([&] { order.push_back("a"); });
        b = s.addFrameListener([&] { order.push_back("b"); });
        return eng::newGroup();
    });
    scenes().change("ordered");
    app.frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    // The later registration goes first, and the earlier one must go on running undisturbed.
    scope->removeFrameListener(b);
    order.clear();
    app.frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"a"}));
    scope->removeFrameListener(a);
    order.clear();
    app.frames(1);
    EXPECT_TRUE(order.empty());
    // Removing the last registration by hand does not end the scope; it can still take new ones.
    EXPECT_FALSE(scope->ended());
}

TEST_F(SceneScope, ASceneThatBuildsNothingEndsWhatItRegisteredAtOnce) {
    // Registers first and then returns no group, so the change fails with callbacks already in
    // place, and these must be taken back before the next frame.
    scenes().registerScene("broken", [this](eng::Scope& scope) {
        scope.addFrameListener([this] { ++seen.frames; });
        scope.addKeyHandler([this](const eng::KeyEvent&) { return ++seen.keys, true; });
        return eng::GroupPtr();
    });
    const int errors = rt().errorCount();
    EXPECT_FALSE(scenes().change("broken"));
    EXPECT_EQ(rt().errorCount(), errors + 1);
    app.frames(3);
    EXPECT_EQ(seen.frames, 0);
    EXPECT_EQ(rt().frameListenerCount(), 0u);
    EXPECT_EQ(rt().keyHandlerCount(), 0u);
}

// The back key: an alert first, then the newest scene's handler, then the
// app's own, and a scene's handler goes when the scene goes.
TEST_F(SceneScope, TheBackKeyGoesToTheNewestHandlerAndReturnsWhenItsSceneEnds) {
    std::vector<std::string> order;
    // Registered with the runtime and not with a scope, so it outlasts the scenes. It takes only
    // the press; the release goes unanswered and still must not request an exit.
    rt().addKeyHandler([&](const eng::KeyEvent& k) { return k.down && (order.push_back("app"), true); });
    scenes().registerScene("keyed", [&](eng::Scope& scope) {
        scope.addKeyHandler([&](const eng::KeyEvent& k) { return k.down && (order.push_back("scene"), true); });
        return eng::newGroup();
    });
    scenes().change("keyed");
    settle();
    app.backKey();
    scenes().change("other");
    settle();
    app.backKey();
    // One entry for each press: while its scene stands the scene's handler keeps the key from the
    // app, and after the change the app's handler gets it again.
    EXPECT_EQ(order, (std::vector<std::string>{"scene", "app"}));
    EXPECT_FALSE(rt().exitRequested());
}

TEST(GuardedCallbacks, DoNothingAndAnswerNothingOnceTheScopeHasEnded) {
    HeadlessApp app;
    int calls = 0;
    // Both outlive the scope in the block below, as a callback handed to something longer-lived
    // would.
    std::function<void()> plain;
    std::function<bool(int)> answer;
    {
        eng::Scope scope;
        plain = scope.guard([&] { ++calls; });
        answer = scope.guard([&](int n) { return n > 0; });
        plain();
        EXPECT_TRUE(answer(1));
    }
    plain();
    // The wrapped function would say true for 1; once the scope has ended it is not called and the
    // guard answers false.
    EXPECT_FALSE(answer(1));
    EXPECT_EQ(calls, 1);
}

}  // namespace
