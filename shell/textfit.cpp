#include "shell/textfit.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace shell {

namespace {

// Text widths do not follow the size exactly (hinting, rounding), so the
// size comes down in small steps after the first estimate.
constexpr float sizeStep = 0.5f;
// A text already smaller than the smallest readable size is never raised.
float floorFor(float size) { return std::min(smallestTextSize, size); }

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
            a.size = std::max(floorFor(sizeA), sizeA * k);
            b.size = std::max(floorFor(sizeB), sizeB * k);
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
    const float smallest = floorFor(text.size);
    text.size = std::max(smallest, text.size * factor);
    text.measure();
    while (roomFactor(text, left, right) < 1 && text.size > smallest) {
        text.size = std::max(smallest, text.size - sizeStep);
        text.measure();
    }
}

float inkTopOf(const eng::Text& t) { return t.y + (t.inkTop - t.anchorY * t.height) * t.yScale; }
float inkBottomOf(const eng::Text& t) { return t.y + (t.inkBottom - t.anchorY * t.height) * t.yScale; }

namespace {

// How far the lower line's letters stand below the upper's, the least over
// every place where the two come within gap of each other across.
float clearanceBetween(const eng::Text& upper, const eng::Text& lower, float gap) {
    const auto lineLeft = [](const eng::Text& t) { return t.x - t.anchorX * t.width * t.xScale; };
    const auto lineTop = [](const eng::Text& t) { return t.y - t.anchorY * t.height * t.yScale; };
    const std::size_t upperColumns = upper.inkColumnTop.size(), lowerColumns = lower.inkColumnTop.size();
    if (upperColumns == 0 || lowerColumns == 0) return gap;
    const float upperStep = upper.width * upper.xScale / static_cast<float>(upperColumns);
    const float lowerStep = lower.width * lower.xScale / static_cast<float>(lowerColumns);
    float least = std::numeric_limits<float>::infinity();
    for (std::size_t j = 0; j < lowerColumns; ++j) {
        if (lower.inkColumnTop[j] >= lower.inkColumnBottom[j]) continue;
        const float x = lineLeft(lower) + (static_cast<float>(j) + 0.5f) * lowerStep;
        const float top = lineTop(lower) + lower.inkColumnTop[j] * lower.yScale;
        const float from = std::max(0.0f, (x - gap - lineLeft(upper)) / upperStep);
        const float to = std::min(static_cast<float>(upperColumns), (x + gap - lineLeft(upper)) / upperStep);
        for (auto i = static_cast<std::size_t>(from); static_cast<float>(i) < to; ++i) {
            if (upper.inkColumnTop[i] >= upper.inkColumnBottom[i]) continue;
            least = std::min(least, top - (lineTop(upper) + upper.inkColumnBottom[i] * upper.yScale));
        }
    }
    return least;
}

}  // namespace

void keepLinesApart(const std::vector<eng::Text*>& lines, float gap) {
    for (eng::Text* t : lines) t->measure();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const float clearance = clearanceBetween(*lines[i - 1], *lines[i], gap);
        if (clearance < gap) lines[i]->y += gap - clearance;
    }
}

void moveInside(eng::Text& text, float left, float top, float right, float bottom) {
    text.measure();
    const auto inkWidth = [&text] { return (text.inkRight - text.inkLeft) * text.xScale; };
    if (inkWidth() > right - left && inkWidth() > 0) {
        // The largest size that fits, found by halving: ink widths do not
        // follow the size exactly (hinting, rounding).
        float fits = floorFor(text.size), tooWide = text.size;
        for (int step = 0; step < 10; ++step) {
            text.size = (fits + tooWide) / 2;
            text.measure();
            (inkWidth() > right - left ? tooWide : fits) = text.size;
        }
        text.size = fits;
        text.measure();
    }
    const float lineLeft = text.x - text.anchorX * text.width * text.xScale;
    const float inkLeft = lineLeft + text.inkLeft * text.xScale, inkRight = lineLeft + text.inkRight * text.xScale;
    const float inkTop = inkTopOf(text), inkBottom = inkBottomOf(text);
    if (inkLeft < left) text.x += left - inkLeft;
    else if (inkRight > right) text.x -= inkRight - right;
    if (inkTop < top) text.y += top - inkTop;
    else if (inkBottom > bottom) text.y -= inkBottom - bottom;
}

}  // namespace shell
