#pragma once
// The delete scene: the 20 puzzle slots on a two-row strip, where a parent
// clears a slot after a confirmation.
#include "engine/display.h"
#include "engine/scope.h"

namespace deleteit {

// Builds the scene, registers its listeners through the scope and returns its group.
eng::GroupPtr new_(eng::Scope& scope);

}  // namespace deleteit
