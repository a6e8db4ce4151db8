#pragma once
// How a push button of the home scene takes a touch. A press dims it (when
// it dims), takes the focus and clicks; the release acts, also one of a touch
// that began elsewhere, and a system cancel of a touch that began on it acts
// like a release where it lies. A button with a hit box acts only on a
// release inside that box (its unscaled size around its centre), undims while
// the finger is off it and is back at alpha 1 after every release; one
// without a hit box stays dimmed and counts every release as inside.
// While busy it takes every touch and does nothing.
#include <cmath>

#include "engine/display.h"
#include "engine/runtime.h"
#include "home/homescene.h"

namespace title {

inline constexpr float pressedAlpha = 0.5f;

// Within the control's unscaled width and height around its centre.
inline bool insideHitBox(const eng::Object& control, float x, float y) {
    return std::fabs(x - control.x) <= control.width / 2 && std::fabs(y - control.y) <= control.height / 2;
}

struct ButtonRules {
    bool dims = true;
    bool hitBox = false;
    bool busy = false;
};

template <class Act>
bool homeButton(eng::Object& control, ButtonRules rules, eng::Object*& pressed, const eng::TouchEvent& e, Act act) {
    if (rules.busy) return true;
    const bool inside = !rules.hitBox || insideHitBox(control, e.x, e.y);
    switch (e.phase) {
        case eng::Phase::Began:
            pressed = &control;
            if (rules.dims) control.alpha = pressedAlpha;
            eng::rt().setFocus(&control);
            eng::rt().playSound(buttonclick);
            return true;
        case eng::Phase::Moved:
            if (pressed != &control) return false;
            if (rules.dims && rules.hitBox) control.alpha = inside ? pressedAlpha : 1.0f;
            return true;
        case eng::Phase::Cancelled:
            if (pressed != &control) return false;
            [[fallthrough]];
        case eng::Phase::Ended:
            pressed = nullptr;
            eng::rt().setFocus(nullptr);
            if (rules.hitBox) control.alpha = 1;
            if (inside) act();
            return true;
    }
    return false;
}

}  // namespace title
