#pragma once
// Translations run longer than the English they replace, and the screens
// place each text on one line at a fixed place. A text that would
// run past the room it has there (the screen's edge, or a neighbouring
// control) takes a smaller font size, and keeps its place.
#include <vector>

#include "engine/display.h"

namespace shell {

// Lowers the text's font size, never raises it, until the text lies between
// left and right; measures it again.
void fitBetween(eng::Text& text, float left, float right);

// Texts standing in one line: wherever two neighbours would come closer than
// gap, both take the smaller size at which they keep it, each keeping its
// place. Sizes only come down; the texts are measured again.
void keepApart(const std::vector<eng::Text*>& line, float gap);

}  // namespace shell
