#include "engine/framediff.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

bool sameDraw(const RecordedDraw& a, const RecordedDraw& b) {
    const DrawCommand &x = a.command, &y = b.command;
    return a.texture == b.texture && x.srcX == y.srcX && x.srcY == y.srcY && x.srcW == y.srcW && x.srcH == y.srcH &&
           x.dstX == y.dstX && x.dstY == y.dstY && x.dstW == y.dstW && x.dstH == y.dstH && x.angle == y.angle &&
           x.flipX == y.flipX && x.flipY == y.flipY && x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a &&
           x.blend == y.blend;
}

PixelRect joined(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect clipped(const PixelRect& r, int width, int height) {
    const int x0 = std::clamp(r.x, 0, width), y0 = std::clamp(r.y, 0, height);
    const int x1 = std::clamp(r.x + r.w, 0, width), y1 = std::clamp(r.y + r.h, 0, height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Which draws of each list belong to a longest run common to both, in order:
// a point that no other draw covers is drawn by the same draws in the same
// order in both frames, so its pixel is the same.
void markCommon(const std::vector<RecordedDraw>& a, const std::vector<RecordedDraw>& b, std::vector<bool>& inA,
                std::vector<bool>& inB) {
    inA.assign(a.size(), false);
    inB.assign(b.size(), false);
    const std::vector<int> match = matchedDraws(a, b);
    for (std::size_t j = 0; j < b.size(); ++j)
        if (match[j] >= 0) inA[static_cast<std::size_t>(match[j])] = inB[j] = true;
}

double pixels(const PixelRect& r) { return static_cast<double>(r.w) * r.h; }

// Each area drawn costs a clear and a pass over every draw it meets on top of
// its pixels; two areas are drawn as one when the pixels the one adds cost
// less than that, here taken as 1/128 of the output. More would redraw every
// layer of a busy board over wide stretches between far-apart sprites.
bool cheaperJoined(const PixelRect& a, const PixelRect& b, double outputPixels) {
    return pixels(joined(a, b)) - pixels(a) - pixels(b) <= outputPixels / 128;
}

// A copy of pixels one to one, which comes out the same however it is cut.
bool isPlainCopy(const DrawCommand& c) {
    return c.angle == 0 && !c.flipX && !c.flipY && c.srcW == c.dstW && c.srcH == c.dstH;
}

}  // namespace

std::vector<int> matchedDraws(const std::vector<RecordedDraw>& a, const std::vector<RecordedDraw>& b) {
    std::vector<int> match(b.size(), -1);
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && sameDraw(a[head], b[head])) match[head] = static_cast<int>(head), ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           sameDraw(a[a.size() - 1 - tail], b[b.size() - 1 - tail])) {
        match[b.size() - 1 - tail] = static_cast<int>(a.size() - 1 - tail);
        ++tail;
    }
    const std::size_t n = a.size() - head - tail, m = b.size() - head - tail;
    if (n == 0 || m == 0) return match;
    // Longest common subsequence of the middle parts.
    std::vector<int> length((n + 1) * (m + 1), 0);
    auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            length[at(i, j)] = sameDraw(a[head + i], b[head + j]) ? length[at(i + 1, j + 1)] + 1
                                                                   : std::max(length[at(i + 1, j)], length[at(i, j + 1)]);
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (sameDraw(a[head + i], b[head + j])) {
            match[head + j] = static_cast<int>(head + i);
            ++i, ++j;
        } else if (length[at(i + 1, j)] >= length[at(i, j + 1)]) {
            ++i;
        } else {
            ++j;
        }
    }
    return match;
}

bool intersects(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

PixelRect drawBounds(const DrawCommand& c) {
    const float rad = c.angle * 3.14159265358979f / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float xs[4] = {c.dstX, c.dstX + c.dstW * cs, c.dstX + c.dstW * cs - c.dstH * sn, c.dstX - c.dstH * sn};
    const float ys[4] = {c.dstY, c.dstY + c.dstW * sn, c.dstY + c.dstW * sn + c.dstH * cs, c.dstY + c.dstH * cs};
    const int x0 = static_cast<int>(std::floor(*std::min_element(xs, xs + 4))) - 1;
    const int y0 = static_cast<int>(std::floor(*std::min_element(ys, ys + 4))) - 1;
    const int x1 = static_cast<int>(std::ceil(*std::max_element(xs, xs + 4))) + 1;
    const int y1 = static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<PixelRect> changedAreas(const std::vector<RecordedDraw>& before, const std::vector<RecordedDraw>& now,
                                    int outputWidth, int outputHeight,
                                    const std::function<bool(const DrawCommand&)>& clipsExactly) {
    std::vector<bool> commonBefore, commonNow;
    markCommon(before, now, commonBefore, commonNow);
    std::vector<PixelRect> areas;
    auto add = [&](const DrawCommand& c) {
        const PixelRect r = clipped(drawBounds(c), outputWidth, outputHeight);
        if (r.w > 0 && r.h > 0) areas.push_back(r);
    };
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!commonBefore[i]) add(before[i].command);
    for (std::size_t i = 0; i < now.size(); ++i)
        if (!commonNow[i]) add(now[i].command);
    // Areas that meet or lie close become one, so no pixel is drawn twice. A draw that is
    // scaled, turned or mirrored may sample its picture a little differently
    // when cut short, so an area takes in the whole of every such draw it
    // meets, unless the backend clips it exactly.
    std::vector<const RecordedDraw*> inexact;
    for (const RecordedDraw& d : now)
        if (!isPlainCopy(d.command) && !(clipsExactly && clipsExactly(d.command))) inexact.push_back(&d);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < areas.size() && !changed; ++i)
            for (std::size_t j = i + 1; j < areas.size() && !changed; ++j)
                if (intersects(areas[i], areas[j]) ||
                    cheaperJoined(areas[i], areas[j], static_cast<double>(outputWidth) * outputHeight)) {
                    areas[i] = joined(areas[i], areas[j]);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    changed = true;
                }
        for (std::size_t i = 0; i < areas.size() && !changed; ++i)
            for (const RecordedDraw* d : inexact) {
                const PixelRect whole = clipped(drawBounds(d->command), outputWidth, outputHeight);
                if (!intersects(areas[i], whole)) continue;
                const PixelRect grown = joined(areas[i], whole);
                if (grown.w == areas[i].w && grown.h == areas[i].h) continue;
                areas[i] = grown;
                changed = true;
            }
    }
    return areas;
}

}  // namespace eng
