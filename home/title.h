#pragma once
// The home scene: the gallery strip of 20 puzzle slots and the way into play.
#include "engine/display.h"
#include "engine/scope.h"

namespace title {

// Builds the scene, registers its listeners through the scope and returns its group.
eng::GroupPtr new_(eng::Scope& scope);

// Asks the worker for the pictures the scene's build shows, at the size
// they are shown, so that the build (after the splash) need not decode them.
void decodeAhead();

}  // namespace title
