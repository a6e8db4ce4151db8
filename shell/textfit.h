#pragma once
// Translations run longer than the English they replace, and the screens
// place each text at a fixed place. A text that would run past the room it
// has there (the screen's edge, or a neighbouring control) takes a smaller
// font size and keeps its place, never below the smallest readable size; a
// text that may move (a hint) moves only as far as it must.
#include <vector>

#include "engine/display.h"

namespace shell {

// The smallest font size a text is drawn at, in content units.
inline constexpr float smallestTextSize = 9;

// Lowers the text's font size, never raises it and never below
// smallestTextSize, until the text lies between left and right; measures it again.
void fitBetween(eng::Text& text, float left, float right);

// Texts standing in one line: wherever two neighbours would come closer than
// gap, both take the smaller size at which they keep it, each keeping its
// place. Sizes only come down, never below smallestTextSize; the texts are
// measured again.
void keepApart(const std::vector<eng::Text*>& line, float gap);

// Moves the text (standing in an unscaled group at the scene's origin) only as
// far as needed for its letters to lie within the rectangle, after lowering
// its size as fitBetween would when it is wider than the rectangle.
void moveInside(eng::Text& text, float left, float top, float right, float bottom);

// Lines standing one below the other in one group, top first: each line whose
// letters would come closer than gap to the line above moves down only as far
// as it must. The texts are measured again.
void keepLinesApart(const std::vector<eng::Text*>& lines, float gap);

// Where the text's letters begin and end down the screen, in its group.
float inkTopOf(const eng::Text& text);
float inkBottomOf(const eng::Text& text);

}  // namespace shell
