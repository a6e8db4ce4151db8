#pragma once
// The home scene: the gallery strip of 20 puzzle slots and the way into play.
#include "engine/display.h"
#include "engine/scope.h"

namespace title {

// Builds the scene, registers its listeners through the scope and returns its group.
eng::GroupPtr new_(eng::Scope& scope);

}  // namespace title
