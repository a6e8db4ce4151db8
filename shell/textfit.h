#pragma once
// Translations run longer than the English they replace, and the screens
// place each text on one line at a fixed place. A text that would
// run past the room it has there (the screen's edge, or a neighbouring
// control) takes a smaller font size, and keeps its place.
#include "engine/display.h"

namespace shell {

// Lowers the text's font size, never raises it, until the text lies between
// left and right; measures it again.
void fitBetween(eng::Text& text, float left, float right);

}  // namespace shell
