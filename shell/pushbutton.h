#pragma once
// A push button: a press dims the control (when it dims), takes the touch
// focus and plays the click; the release acts when it lies inside. With a
// hit box (the control's unscaled size around its place) moving off the
// control restores it, moving back dims it again, and only a release inside
// acts; without one every release counts as inside and the control stays
// dimmed for the act to restore. The scenes differ only in the rules.
#include "engine/display.h"
#include "engine/runtime.h"
#include "shell/game.h"
#include "shell/hitbox.h"

namespace shell {

struct ButtonRules {
    bool dims = true;
    bool hitBox = true;
    // A release over the control acts also when its touch began elsewhere,
    // and a system cancel of its own touch acts like a release where it lies.
    bool releaseOverActs = false;
    // A release that acts leaves the control dimmed (it leaves the scene, or
    // sets the look itself); otherwise a button with a hit box is back at
    // alpha 1 before it acts.
    bool actStaysDimmed = false;
    // Takes every touch and does nothing, as while its controls fade.
    bool busy = false;
};

// One touch event for `control`; `pressed` is the control the touch under way
// began on (a scene may share one among its buttons). Returns whether the
// event was the button's: others go on to the objects beneath.
template <class Act>
bool pushButton(eng::Object& control, const ButtonRules& rules, eng::Object*& pressed, int clickSound,
                const eng::TouchEvent& e, Act&& act) {
    if (rules.busy) return true;
    const bool inside = !rules.hitBox || withinHitBox(control, e.x, e.y);
    auto release = [&](bool acts) {
        pressed = nullptr;
        eng::rt().setFocus(nullptr);
        if (rules.dims && rules.hitBox && !(acts && rules.actStaysDimmed)) control.alpha = 1;
        if (acts) act();
    };
    switch (e.phase) {
        case eng::Phase::Began:
            pressed = &control;
            if (rules.dims) control.alpha = dimmedAlpha;
            eng::rt().setFocus(&control);
            eng::rt().playSound(clickSound);
            return true;
        case eng::Phase::Moved:
            if (pressed != &control) return false;
            if (rules.dims && rules.hitBox) control.alpha = inside ? dimmedAlpha : 1.0f;
            return true;
        case eng::Phase::Ended:
            if (pressed != &control && !rules.releaseOverActs) return false;
            release(inside);
            return true;
        case eng::Phase::Cancelled:
            if (pressed != &control) return false;
            release(rules.releaseOverActs && inside);
            return true;
    }
    return false;
}

// A button that keeps its own rules and state.
struct PushButton {
    ButtonRules rules;
    eng::Object* pressed = nullptr;

    template <class Act>
    bool touch(eng::Object& control, int clickSound, const eng::TouchEvent& e, Act&& act) {
        return pushButton(control, rules, pressed, clickSound, e, act);
    }
};

}  // namespace shell
