#pragma once
// The push button of the parents' section: a press dims the control (unless
// it never dims), takes the touch focus and plays the click; moving off its
// hit box restores it and moving back dims it again; the end of the touch
// acts when it lies inside the hit box, the control's unscaled size around
// its place.
#include <functional>

#include "engine/display.h"

namespace parents {

struct PushButton {
    bool dims = true;
    // A release over the control acts also when the touch began elsewhere,
    // and a system cancel of its own touch acts like a release where it lies.
    bool releaseOverActs = false;
    bool active = false;  // its own touch is under way

    // One touch event. act runs on an end inside the hit box and sets the
    // control's look itself; an end outside restores it. Returns whether the
    // event was the button's: others go on to the objects beneath.
    bool touch(eng::Object& control, int clickSound, const eng::TouchEvent& event, const std::function<void()>& act);

private:
    void finish(eng::Object& control, bool acts, const std::function<void()>& act);
};

}  // namespace parents
