#pragma once
// A control's hit box: a width and height of content units centred on its
// place, edges included. Push buttons and hold gates use their unscaled
// size, so the box does not shrink with the drawn picture.
#include "engine/display.h"

namespace shell {

inline bool withinBox(float centreX, float centreY, float width, float height, float x, float y) {
    return x >= centreX - width / 2 && x <= centreX + width / 2 && y >= centreY - height / 2 &&
           y <= centreY + height / 2;
}

// The object's unscaled width and height around its place.
inline bool withinHitBox(const eng::Object& control, float x, float y) {
    return withinBox(control.x, control.y, control.width, control.height, x, y);
}

}  // namespace shell
