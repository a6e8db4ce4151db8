#pragma once
// The composition root: the one place that knows every scene. The program
// starts the game through it, and so does the hand-over benchmark.
#include "engine/runtime.h"

namespace shell {

// Registers the scenes and runs start-up (the splash, then the home screen).
void startGame(eng::Runtime& rt);

}  // namespace shell
