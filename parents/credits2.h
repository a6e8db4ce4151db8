#pragma once
// The parents' section: the credits, the photo-access switch, the links of
// the build's store edition and the ways to the delete scene and back home.
#include "engine/display.h"
#include "engine/scope.h"

namespace credits2 {

// Builds the scene, registers its listeners through the scope and returns its group.
eng::GroupPtr new_(eng::Scope& scope);

}  // namespace credits2
