#include "engine/turnedcopy.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// fmax takes NaN to 0, where clamp would keep it.
std::uint32_t toByte(float v) {
    return static_cast<std::uint32_t>(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f + 0.5f);
}

// A source coordinate rounded as the renderer rounds it, within [lo, hi];
// clamped before it becomes an int, so that a huge one cannot overflow.
int roundedWithin(float v, int lo, int hi) {
    return static_cast<int>(std::clamp(v + 0.5f, static_cast<float>(lo), static_cast<float>(hi)));
}

// The span [lo, hi) of offsets d where a + k * d lies in [0, length).
void narrowTo(float a, float k, float length, float& lo, float& hi) {
    if (std::fabs(k) < 1e-6f) {
        if (a < 0 || a >= length) hi = lo;
        return;
    }
    float from = -a / k, to = (length - a) / k;
    if (from > to) std::swap(from, to);
    lo = std::max(lo, from), hi = std::min(hi, to);
}

// What one source pixel, tinted, does to one target pixel; the arithmetic of
// SDL's software blits, so both paths come out alike.
template <Blend kBlend>
void blendPixel(const std::uint8_t* s, std::uint8_t* d, std::uint32_t mr, std::uint32_t mg, std::uint32_t mb,
                std::uint32_t ma) {
    const std::uint32_t a = s[3] * ma / 255;
    if (a == 0) return;  // changes nothing in any of the three
    std::uint32_t r = s[0] * mr / 255, g = s[1] * mg / 255, b = s[2] * mb / 255;
    if (kBlend == Blend::Multiply) {
        d[0] = static_cast<std::uint8_t>(std::min(255u, (r * d[0] + d[0] * (255 - a)) / 255));
        d[1] = static_cast<std::uint8_t>(std::min(255u, (g * d[1] + d[1] * (255 - a)) / 255));
        d[2] = static_cast<std::uint8_t>(std::min(255u, (b * d[2] + d[2] * (255 - a)) / 255));
        d[3] = static_cast<std::uint8_t>(std::min(255u, (a * d[3] + d[3] * (255 - a)) / 255));
        return;
    }
    if (kBlend == Blend::Normal && a == 255) {
        d[0] = static_cast<std::uint8_t>(r), d[1] = static_cast<std::uint8_t>(g), d[2] = static_cast<std::uint8_t>(b);
        d[3] = 255;
        return;
    }
    if (a < 255) r = r * a / 255, g = g * a / 255, b = b * a / 255;
    if (kBlend == Blend::Add) {
        d[0] = static_cast<std::uint8_t>(std::min(255u, r + d[0]));
        d[1] = static_cast<std::uint8_t>(std::min(255u, g + d[1]));
        d[2] = static_cast<std::uint8_t>(std::min(255u, b + d[2]));
        return;
    }
    d[0] = static_cast<std::uint8_t>(r + (255 - a) * d[0] / 255);
    d[1] = static_cast<std::uint8_t>(g + (255 - a) * d[1] / 255);
    d[2] = static_cast<std::uint8_t>(b + (255 - a) * d[2] / 255);
    d[3] = static_cast<std::uint8_t>(a + (255 - a) * d[3] / 255);
}

template <Blend kBlend>
void drawRows(const PixelTarget& target, const PixelRect& clip, const Bitmap& source, const DrawCommand& c) {
    const float rad = c.angle * 3.14159265358979f / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    // The source rectangle as the renderer rounds it, inside the picture.
    const int sx0 = roundedWithin(c.srcX, 0, source.width - 1), sy0 = roundedWithin(c.srcY, 0, source.height - 1);
    const int sw = roundedWithin(c.srcW, 1, source.width - sx0), sh = roundedWithin(c.srcH, 1, source.height - sy0);
    const double su = sw / static_cast<double>(c.dstW), sv = sh / static_cast<double>(c.dstH);
    // A draw many million times narrower than its source is a sliver that
    // covers no pixel, and its steps would overflow the source positions.
    constexpr double kMostShrunk = 1 << 24;
    if (su > kMostShrunk || sv > kMostShrunk) return;
    // Source positions in 1/65536 of a pixel, and their step along a row.
    constexpr double kOne = 65536;
    const std::int64_t uEnd = static_cast<std::int64_t>(sw) << 16, vEnd = static_cast<std::int64_t>(sh) << 16;
    const auto du = static_cast<std::int64_t>(std::llround(cs * su * kOne));
    const auto dv = static_cast<std::int64_t>(std::llround(-sn * sv * kOne));
    const std::uint32_t mr = toByte(c.r), mg = toByte(c.g), mb = toByte(c.b), ma = toByte(c.a);
    const int x0 = std::max(clip.x, 0), x1 = std::min(clip.x + clip.w, target.width);
    const int y0 = std::max(clip.y, 0), y1 = std::min(clip.y + clip.h, target.height);
    for (int y = y0; y < y1; ++y) {
        // Offsets from the draw's corner of this row's pixel centres: along
        // the row, the draw's own x is ax + cs * dx and its y is ay - sn * dx.
        const float dy = static_cast<float>(y) + 0.5f - c.dstY;
        const float ax = dy * sn, ay = dy * cs;
        float lo = -1e9f, hi = 1e9f;
        narrowTo(ax, cs, c.dstW, lo, hi);
        narrowTo(ay, -sn, c.dstH, lo, hi);
        // Far beyond the target the span is cut, before its ends overflow.
        constexpr float kFar = 1 << 20;
        lo = std::max(lo, -kFar - c.dstX), hi = std::min(hi, static_cast<float>(target.width) + kFar - c.dstX);
        if (lo >= hi) continue;
        // The row's span, widened by a pixel each way and then tested pixel
        // by pixel; where it starts depends on the draw alone, not the clip.
        const int spanStart = static_cast<int>(std::floor(c.dstX + lo - 0.5f)) - 1;
        const int spanEnd = static_cast<int>(std::ceil(c.dstX + hi - 0.5f)) + 2;
        const double dx = spanStart + 0.5 - c.dstX;
        const auto u0 = static_cast<std::int64_t>(std::llround((ax + cs * dx) * su * kOne));
        const auto v0 = static_cast<std::int64_t>(std::llround((ay - sn * dx) * sv * kOne));
        const int from = std::max(x0, spanStart), to = std::min(x1, spanEnd);
        std::uint8_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
        for (int x = from; x < to; ++x) {
            const std::int64_t k = x - spanStart;
            const std::int64_t u = u0 + k * du, v = v0 + k * dv;
            if (u < 0 || v < 0 || u >= uEnd || v >= vEnd) continue;
            int iu = static_cast<int>(u >> 16), iv = static_cast<int>(v >> 16);
            if (c.flipX) iu = sw - 1 - iu;
            if (c.flipY) iv = sh - 1 - iv;
            blendPixel<kBlend>(source.pixel(sx0 + iu, sy0 + iv), row + static_cast<std::ptrdiff_t>(x) * 4, mr, mg, mb,
                               ma);
        }
    }
}

}  // namespace

bool turnedCopyBlends(Blend blend) { return blend != Blend::Subtract; }

void drawTurnedCopy(const PixelTarget& target, const PixelRect& clip, const Bitmap& source, const DrawCommand& c) {
    if (!target.pixels || source.empty() || !(c.dstW > 0) || !(c.dstH > 0) || !std::isfinite(c.angle)) return;
    for (const float v : {c.dstX, c.dstY, c.srcX, c.srcY, c.srcW, c.srcH})
        if (!std::isfinite(v)) return;
    switch (c.blend) {
        case Blend::Normal: drawRows<Blend::Normal>(target, clip, source, c); break;
        case Blend::Add: drawRows<Blend::Add>(target, clip, source, c); break;
        case Blend::Multiply: drawRows<Blend::Multiply>(target, clip, source, c); break;
        case Blend::Subtract: break;
    }
}

}  // namespace eng
