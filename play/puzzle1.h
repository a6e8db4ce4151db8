#pragma once
// The play scene: the chosen slot's photo cut into pieces, the tray, drag and
// snap, and the reward when the picture is done.
#include "engine/display.h"
#include "engine/scope.h"

namespace puzzle1 {

// Builds the scene, registers its listeners through the scope and returns its group.
eng::GroupPtr new_(eng::Scope& scope);

// The colour (1 to 6) drawn for the last bubble burst's splats.
extern int chosencolor;

}  // namespace puzzle1
