#pragma once
// The engine's own screens in the overlay (alerts, the photo picker) take
// touches and keys before the scene does. Each registers once per runtime with
// a rank; the highest rank is asked first and the first that takes an event
// ends it. This owns the runtime's overlayTouch and overlayKey hooks.
#include <functional>

#include "engine/display.h"
#include "engine/runtime.h"

namespace eng {

inline constexpr int kAlertInputRank = 100;
inline constexpr int kPickerInputRank = 10;

struct OverlayInput {
    int rank = 0;
    std::function<bool(const TouchEvent&)> touch;  // true when it took the touch
    std::function<bool(const KeyEvent&)> key;      // true when it took the key
};

void addOverlayInput(OverlayInput input);

}  // namespace eng
