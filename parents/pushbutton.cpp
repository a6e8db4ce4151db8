/*
 * Carries a press from touch to release. touch sorts events by phase, and finish ends the press
 * for both Ended and Cancelled. The active flag links the calls: Began sets it, and finish clears
 * it and gives back the focus.
 */
#include "parents/pushbutton.h"

#include "engine/runtime.h"
#include "shell/hitbox.h"

namespace parents {

namespace {

constexpr float dimmed = 0.5f;

}  // namespace

bool PushButton::touch(eng::Object& control, int clickSound, const eng::TouchEvent& event,
                       const std::function<void()>& act) {
    const bool inside = shell::withinHitBox(control, event.x, event.y);
    switch (event.phase) {
        case eng::Phase::Began:
            active = true;
            if (dims) control.alpha = dimmed;
            eng::rt().setFocus(&control);
            eng::rt().playSound(clickSound);
            return true;
        case eng::Phase::Moved:
            if (!active) return false;
            if (dims) control.alpha = inside ? dimmed : 1.0f;
            return true;
        case eng::Phase::Ended:
            if (!active && !releaseOverActs) return false;
            finish(control, inside, act);
            return true;
        case eng::Phase::Cancelled:
            if (!active) return false;
            // A cancel without releaseOverActs counts as an end outside, so act is skipped.
            finish(control, releaseOverActs && inside, act);
            return true;
    }
    return false;
}

void PushButton::finish(eng::Object& control, bool acts, const std::function<void()>& act) {
    // The press is over before act runs, so act finds the button idle and the focus free.
    active = false;
    eng::rt().setFocus(nullptr);
    if (acts) {
        act();
    } else if (dims) {
        control.alpha = 1;
    }
}

}  // namespace parents
