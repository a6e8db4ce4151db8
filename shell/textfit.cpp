#include "shell/textfit.h"

#include <algorithm>

namespace shell {

namespace {

// Text widths do not follow the size exactly (hinting, rounding), so the
// size comes down in small steps after the first estimate.
constexpr float sizeStep = 0.5f;
constexpr float smallestSize = 4;

// How far the text may grow about its place and still lie within the room.
float roomFactor(const eng::Text& text, float left, float right) {
    const float width = text.width;
    if (width <= 0) return 1;
    float factor = 1;
    if (text.anchorX > 0) factor = std::min(factor, (text.x - left) / (text.anchorX * width));
    if (text.anchorX < 1) factor = std::min(factor, (right - text.x) / ((1 - text.anchorX) * width));
    return std::max(factor, 0.0f);
}

}  // namespace

void fitBetween(eng::Text& text, float left, float right) {
    text.measure();
    const float factor = roomFactor(text, left, right);
    if (factor >= 1) return;
    text.size = std::max(smallestSize, text.size * factor);
    text.measure();
    while (roomFactor(text, left, right) < 1 && text.size > smallestSize) {
        text.size = std::max(smallestSize, text.size - sizeStep);
        text.measure();
    }
}

}  // namespace shell
