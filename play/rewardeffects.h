#pragma once
// The particle types of the play scene: the sparkle at each placement and
// the bursts of a tapped star or bubble, with the colours a splat can take.
#include "engine/display.h"
#include "engine/particles.h"

namespace play {

// The sparkle, emitted where a piece snaps into place.
eng::ParticleProperties fairyDust();
// The confetti of a tapped star.
eng::ParticleProperties confettiBurst();
// The large splat of a tapped bubble.
eng::ParticleProperties splatBurst();
// The small splats thrown out around it.
eng::ParticleProperties smallSplats();

inline constexpr int kSplatColours = 6;
// Colour index 1 to 6; any other index gives the first colour.
eng::Color splatColour(int index);

}  // namespace play
