#pragma once
// The play scene: the chosen slot's photo cut into pieces, the tray, drag and
// snap, and the reward when the picture is done.
#include "engine/display.h"
#include "engine/scope.h"

namespace puzzle1 {

// Builds the scene, registers its listeners through the scope and returns its group.
eng::GroupPtr new_(eng::Scope& scope);

// Has the scene's largest pictures and the masks of the piece count the
// settings ask for decoded on a worker thread from now on, so that the first
// visit need not stall on them; for a screen that shows before play.
void decodeAhead();
// Has the picked slot's photo decoded on the worker from now on, for a visit
// about to begin; the visit takes it, or drops it at its build.
void decodePhotoAhead();

// The colour (1 to 6) drawn for the last bubble burst's splats.
extern int chosencolor;

}  // namespace puzzle1
