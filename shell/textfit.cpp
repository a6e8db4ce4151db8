#include "shell/textfit.h"

#include <algorithm>
#include <vector>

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

float leftEdge(const eng::Text& t) { return t.x - t.anchorX * t.width; }
float rightEdge(const eng::Text& t) { return t.x + (1 - t.anchorX) * t.width; }
bool tooClose(const eng::Text& a, const eng::Text& b, float gap) { return leftEdge(b) - rightEdge(a) < gap; }

}  // namespace

void keepApart(const std::vector<eng::Text*>& line, float gap) {
    std::vector<eng::Text*> byPlace = line;
    for (eng::Text* t : byPlace) t->measure();
    std::sort(byPlace.begin(), byPlace.end(), [](const eng::Text* a, const eng::Text* b) { return leftEdge(*a) < leftEdge(*b); });
    // Left to right: a pair's shrinking only widens the gaps to its left.
    for (std::size_t i = 0; i + 1 < byPlace.size(); ++i) {
        eng::Text& a = *byPlace[i];
        eng::Text& b = *byPlace[i + 1];
        if (!tooClose(a, b, gap)) continue;
        // The largest common scale that keeps them apart, found by halving:
        // widths do not follow the size exactly (hinting, rounding).
        const float sizeA = a.size, sizeB = b.size;
        const auto scaleTo = [&](float k) {
            a.size = std::max(smallestSize, sizeA * k);
            b.size = std::max(smallestSize, sizeB * k);
            a.measure();
            b.measure();
        };
        float apart = 0, meets = 1;
        for (int step = 0; step < 12; ++step) {
            const float k = (apart + meets) / 2;
            scaleTo(k);
            (tooClose(a, b, gap) ? meets : apart) = k;
        }
        scaleTo(apart);
    }
}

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
