/*
 * Supplies the play scene's particle presets as plain values, plus a lookup for splat colours.
 * Each preset call builds a fresh struct and keeps no state, so a caller may adjust its copy
 * without affecting later bursts. No preset picks a base colour; that comes separately from the
 * lookup, and both splat presets only darken over time. The designated initialisers must follow
 * the declaration order of the struct's fields, and a field left out takes its default there.
 */
#include "play/rewardeffects.h"

#include <array>

namespace play {

eng::ParticleProperties fairyDust() {
    // The start alpha is 0 before variation, so the sparkle relies on fadeInSpeed to show; the
    // other presets start at 0.85 and set it to 0.
    return {
        .image = "colored_stars.png",
        .imageSize = {128, 128},
        .startSpeed = 100,
        .speedVariation = 25,
        .directionSpread = 360,
        .startAlpha = 0,
        .alphaVariation = 0.25f,
        .fadeInSpeed = 2,
        .fadeOutDelay = 500,
        .fadeOutSpeed = -1,
        .startScale = 0.01f,
        .scaleVariation = 0.25f,
        .scaleGrowth = 0.25f,
        .maximumScale = std::nullopt,
        .weight = 0,
        .rotationVariation = 360,
        .rotationSpeed = 90,
        .emissionShape = eng::kEmitFromPoint,
        .usesTheEmitterRotation = false,
        .bouncesAtTheScreensEdges = {},
        .removedOutsideTheScreen = false,
        .lifeTime = 4000,
        .blending = eng::Blend::Add,
    };
}

eng::ParticleProperties confettiBurst() {
    // Growth is fast and then capped: from scale 0.1 to 2.5 at rate 10 takes 0.24 of the rate's
    // time unit, and a 32-pixel image ends 80 pixels wide.
    return {
        .image = "confetti.png",
        .imageSize = {32, 32},
        .startSpeed = 70,
        .speedVariation = 3,
        .speedChange = -1,
        .directionSpread = 360,
        .startAlpha = 0.85f,
        .fadeInSpeed = 0,
        .fadeOutDelay = 1000,
        .fadeOutSpeed = -0.2f,
        .startScale = 0.1f,
        .scaleVariation = 0,
        .scaleGrowth = 10,
        .maximumScale = 2.5f,
        .weight = 0.03f,
        .rotationVariation = 360,
        .rotationSpeed = 10,
        .emissionShape = eng::kEmitFromPoint,
        .emissionRadius = 140,
        .turnsWithItsMotion = false,
        .usesTheEmitterRotation = false,
        .bouncesAtTheScreensEdges = {false, false},
        .bounciness = 0.75f,
        .removedOutsideTheScreen = false,
        .lifeTime = 8000,
        .blending = eng::Blend::Subtract,
    };
}

eng::ParticleProperties splatBurst() {
    // The start speed is 0 and the weight 0, so the splat stays where it was emitted. The colour
    // change leaves alpha at 0, so fading is left to fadeOutSpeed alone.
    return {
        .image = "splat.png",
        .imageSize = {128, 128},
        .startSpeed = 0,
        .startAlpha = 0.85f,
        .fadeInSpeed = 0,
        .fadeOutDelay = 2000,
        .fadeOutSpeed = -0.2f,
        .startScale = 0.1f,
        .scaleVariation = 0,
        .scaleGrowth = 10,
        .maximumScale = 2.5f,
        .weight = 0,
        .rotationVariation = 360,
        .rotationSpeed = 0,
        .emissionShape = eng::kEmitFromPoint,
        .emissionRadius = 140,
        .turnsWithItsMotion = false,
        .usesTheEmitterRotation = false,
        .bouncesAtTheScreensEdges = {false, false},
        .bounciness = 0.75f,
        .removedOutsideTheScreen = false,
        .lifeTime = 8000,
        .blending = eng::Blend::Subtract,
        .colourChange = {-0.039f, -0.039f, -0.039f, 0},
    };
}

eng::ParticleProperties smallSplats() {
    // Unlike the other presets, this one uses the emitter's rotation, with a spread of just 1, so
    // the caller's rotation matters. The scale cap of 1 keeps the image at 128 pixels, against 320
    // for the large splat.
    return {
        .image = "splat1.png",
        .imageSize = {128, 128},
        .startSpeed = -300,
        .speedChange = -7,
        .directionSpread = 1,
        .startAlpha = 0.85f,
        .fadeInSpeed = 0,
        .fadeOutDelay = 2000,
        .fadeOutSpeed = -0.2f,
        .startScale = 0.1f,
        .scaleVariation = 2,
        .scaleGrowth = 10,
        .maximumScale = 1,
        .weight = 0,
        .rotationVariation = 360,
        .emissionShape = eng::kEmitFromRing,
        .emissionRadius = 50,
        .facesTheEmitter = true,
        .turnsWithItsMotion = false,
        .usesTheEmitterRotation = true,
        .bouncesAtTheScreensEdges = {false, false},
        .bounciness = 0.75f,
        .removedOutsideTheScreen = false,
        .lifeTime = 8000,
        .blending = eng::Blend::Subtract,
        .colourChange = {-0.039f, -0.039f, -0.039f, 0},
    };
}

eng::Color splatColour(int index) {
    // Keep the rows in step with kSplatColours: too many fail to compile, but too few silently
    // leave default colours at the end.
    static constexpr std::array<eng::Color, kSplatColours> kColours{{
        {1, 0.847f, 0, 1},
        {0.298f, 1, 0, 1},
        {0, 1, 1, 1},
        {1, 0.416f, 0, 1},
        {1, 0.498f, 0.498f, 1},
        {0.282f, 0, 1, 1},
    }};
    // Must run before the subtraction: index 0 would otherwise become -1 and wrap to a huge
    // unsigned offset. Index 6 reads element 5, while 0 and 7 both read element 0.
    if (index < 1 || index > kSplatColours) index = 1;
    return kColours[static_cast<std::size_t>(index - 1)];
}

}  // namespace play
