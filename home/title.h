#pragma once
// The home scene: the gallery strip of 20 puzzle slots and the way into play.
#include "engine/display.h"

namespace title {

// Builds the scene, registers its listeners and returns its group.
eng::GroupPtr new_();

}  // namespace title
