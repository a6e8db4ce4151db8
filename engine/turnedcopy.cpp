#include "engine/turnedcopy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return -floorDiv(-a, b); }

// Narrows the steps [from, to) to those k where start + k * step lies in [lo, hi).
void stepsInside(std::int64_t start, std::int64_t step, std::int64_t lo, std::int64_t hi, std::int64_t& from,
                 std::int64_t& to) {
    if (step == 0) {
        if (start < lo || start >= hi) to = from;
        return;
    }
    const std::int64_t a = step > 0 ? ceilDiv(lo - start, step) : ceilDiv(hi - 1 - start, step);
    const std::int64_t b = step > 0 ? floorDiv(hi - 1 - start, step) : floorDiv(lo - start, step);
    from = std::max(from, a), to = std::min(to, b + 1);
}

// x / 255, exactly for any product of two bytes.
constexpr std::uint32_t div255(std::uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// A pixel's four channels as four 16-bit lanes of one word, worked on at
// once: each lane holds a product of two bytes without touching the next.
constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull, kLaneOnes = 0x0001000100010001ull;
constexpr std::uint64_t lanes(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | (std::uint64_t{g} << 16) | (std::uint64_t{b} << 32) | (std::uint64_t{a} << 48);
}
constexpr std::uint64_t div255Lanes(std::uint64_t v) { return ((v + kLaneOnes + ((v >> 8) & kLanes)) >> 8) & kLanes; }
constexpr std::uint8_t lane(std::uint64_t v, int k) { return static_cast<std::uint8_t>(v >> (16 * k)); }

// What one source pixel, tinted, does to one target pixel; the arithmetic of
// SDL's software blits, so both paths come out alike. Each is read and
// written whole, once.
template <Blend kBlend, bool kTinted>
void blendPixel(const std::uint8_t* from, std::uint8_t* to, std::uint32_t mr, std::uint32_t mg, std::uint32_t mb,
                std::uint32_t ma) {
    std::uint8_t s[4], d[4];
    std::memcpy(s, from, 4);
    const std::uint32_t a = div255(s[3] * ma);
    if (a == 0) return;  // changes nothing in any of the three
    const std::uint32_t r = kTinted ? div255(s[0] * mr) : s[0], g = kTinted ? div255(s[1] * mg) : s[1],
                        b = kTinted ? div255(s[2] * mb) : s[2];
    std::memcpy(d, to, 4);
    if (kBlend == Blend::Multiply) {
        d[0] = static_cast<std::uint8_t>(std::min(255u, (r * d[0] + d[0] * (255 - a)) / 255));
        d[1] = static_cast<std::uint8_t>(std::min(255u, (g * d[1] + d[1] * (255 - a)) / 255));
        d[2] = static_cast<std::uint8_t>(std::min(255u, (b * d[2] + d[2] * (255 - a)) / 255));
        d[3] = static_cast<std::uint8_t>(std::min(255u, (a * d[3] + d[3] * (255 - a)) / 255));
    } else {
        std::uint64_t source = lanes(r, g, b, 0);
        if (a < 255) source = div255Lanes(source * a);
        if (kBlend == Blend::Add) {
            // At most 510 a lane; a ninth bit saturates the lane to 255.
            std::uint64_t sum = source + lanes(d[0], d[1], d[2], 0);
            sum = (sum | (((sum >> 8) & kLaneOnes) * 0xFF)) & kLanes;
            d[0] = lane(sum, 0), d[1] = lane(sum, 1), d[2] = lane(sum, 2);
        } else {
            // Premultiplied, a colour lane is at most a, and what shows through at most 255 - a.
            const std::uint64_t over =
                (source | std::uint64_t{a} << 48) + div255Lanes(lanes(d[0], d[1], d[2], d[3]) * (255 - a));
            d[0] = lane(over, 0), d[1] = lane(over, 1), d[2] = lane(over, 2), d[3] = lane(over, 3);
        }
    }
    std::memcpy(to, d, 4);
}

#if defined(__SSE2__)
// Four pixels side by side blended at once, with the arithmetic of
// blendPixel lane for lane, so that they come out the same either way.
class FourPixelBlend {
public:
    FourPixelBlend(std::uint32_t mr, std::uint32_t mg, std::uint32_t mb, std::uint32_t ma)
        : tint_(_mm_setr_epi16(short(mr), short(mg), short(mb), 255, short(mr), short(mg), short(mb), 255)),
          opacity_(_mm_set1_epi16(short(ma))) {}

    template <Blend kBlend, bool kTinted>
    void blend(const std::uint8_t* s0, const std::uint8_t* s1, const std::uint8_t* s2, const std::uint8_t* s3,
               std::uint8_t* to) const {
        const __m128i source = _mm_setr_epi32(load(s0), load(s1), load(s2), load(s3));
        const __m128i target = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
        const __m128i zero = _mm_setzero_si128();
        __m128i lo = blendHalf<kBlend, kTinted>(_mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(target, zero));
        __m128i hi = blendHalf<kBlend, kTinted>(_mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(target, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(lo, hi));
    }

private:
    static int load(const std::uint8_t* p) {
        int v;
        std::memcpy(&v, p, 4);
        return v;
    }
    // x / 255 in each 16-bit lane, exactly for any product of two bytes.
    static __m128i div255(__m128i x) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
    }
    // Two pixels, R G B A as 16-bit lanes each.
    template <Blend kBlend, bool kTinted>
    __m128i blendHalf(__m128i s, __m128i d) const {
        // Each pixel's opacity (its alpha, scaled by the draw's) in all four of its lanes.
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        const __m128i a = div255(_mm_mullo_epi16(alpha, opacity_));
        if (kTinted) s = div255(_mm_mullo_epi16(s, tint_));
        const __m128i colourMask = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
        if (kBlend == Blend::Multiply) {
            // (s d + d (255 - a)) / 255 at most 255: the product d q, q = s + 255 - a, is taken
            // to 65025 wherever it is more (above 16 bits too), so the division stays exact.
            const __m128i q = _mm_sub_epi16(_mm_add_epi16(s, _mm_set1_epi16(255)), a);
            const __m128i low = _mm_mullo_epi16(d, q), high = _mm_mulhi_epu16(d, q);
            const __m128i most = _mm_set1_epi16(static_cast<short>(65025));
            const __m128i lowAtMost = _mm_sub_epi16(low, _mm_subs_epu16(low, most));
            const __m128i fits = _mm_cmpeq_epi16(high, _mm_setzero_si128());
            const __m128i product = _mm_or_si128(_mm_and_si128(fits, lowAtMost), _mm_andnot_si128(fits, most));
            // Alpha stays as it was, and so does a pixel the source does not cover.
            const __m128i keep = _mm_or_si128(_mm_cmpeq_epi16(a, _mm_setzero_si128()), _mm_xor_si128(colourMask, _mm_set1_epi16(-1)));
            return _mm_or_si128(_mm_andnot_si128(keep, div255(product)), _mm_and_si128(keep, d));
        }
        // The colour premultiplied by the opacity (a < 255 only; at 255 it stays, as x * 255 / 255 = x).
        const __m128i premultiplied = _mm_and_si128(div255(_mm_mullo_epi16(s, a)), colourMask);
        if (kBlend == Blend::Add) return _mm_min_epi16(_mm_add_epi16(premultiplied, d), _mm_set1_epi16(255)) ;
        // Over: the colour, and the opacity as alpha, plus what shows through.
        const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), a);
        return _mm_add_epi16(_mm_or_si128(premultiplied, _mm_andnot_si128(colourMask, a)),
                             div255(_mm_mullo_epi16(d, inverse)));
    }

    __m128i tint_, opacity_;
};
#endif

template <Blend kBlend, bool kTinted>
void drawRows(const PixelTarget& target, const PixelRect& clip, const Bitmap& source, const PixelRect& visible,
              const DrawCommand& c) {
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
    // Only source pixels inside the visible box are looked at: the others are clear, and change nothing.
    int ux0 = std::clamp(visible.x - sx0, 0, sw), ux1 = std::clamp(visible.x + visible.w - sx0, 0, sw);
    int vy0 = std::clamp(visible.y - sy0, 0, sh), vy1 = std::clamp(visible.y + visible.h - sy0, 0, sh);
    if (ux0 >= ux1 || vy0 >= vy1) return;
    if (c.flipX) std::tie(ux0, ux1) = std::pair(sw - ux1, sw - ux0);
    if (c.flipY) std::tie(vy0, vy1) = std::pair(sh - vy1, sh - vy0);
    const std::int64_t uLo = std::int64_t{ux0} << 16, uHi = std::int64_t{ux1} << 16;
    const std::int64_t vLo = std::int64_t{vy0} << 16, vHi = std::int64_t{vy1} << 16;
    const auto du = static_cast<std::int64_t>(std::llround(cs * su * kOne));
    const auto dv = static_cast<std::int64_t>(std::llround(-sn * sv * kOne));
    const std::uint32_t mr = toByte(c.r), mg = toByte(c.g), mb = toByte(c.b), ma = toByte(c.a);
    // Kept in locals: the target's bytes could alias anything the loop reads.
    const bool flipX = c.flipX, flipY = c.flipY;
    const std::int64_t uWidth = std::int64_t{sw} << 16, vHeight = std::int64_t{sh} << 16;
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(source.width) * 4;
    const std::uint8_t* corner = source.pixel(sx0, sy0);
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
        std::uint8_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
        // The steps k from the span's start whose source lies inside the
        // source rectangle, in whole steps, so that a pixel's source is the
        // same however the clip cuts the row.
        std::int64_t kFrom = 0, kTo = spanEnd - spanStart;
        stepsInside(u0, du, uLo, uHi, kFrom, kTo);
        stepsInside(v0, dv, vLo, vHi, kFrom, kTo);
        const int from = static_cast<int>(std::max<std::int64_t>(x0, spanStart + kFrom));
        const int to = static_cast<int>(std::min<std::int64_t>(x1, spanStart + kTo));
        std::int64_t u = u0 + (from - spanStart) * du, v = v0 + (from - spanStart) * dv;
        // A mirrored source is walked from its far side: whole pixel sw - 1 - i
        // of position p is whole pixel i of (sw << 16) - 1 - p.
        std::int64_t stepU = du, stepV = dv;
        if (flipX) u = uWidth - 1 - u, stepU = -du;
        if (flipY) v = vHeight - 1 - v, stepV = -dv;
        auto texel = [&] {
            const std::uint8_t* p = corner + (v >> 16) * stride + (u >> 16) * 4;
            u += stepU, v += stepV;
            return p;
        };
        int x = from;
#if defined(__SSE2__)
        {
            const FourPixelBlend four(mr, mg, mb, ma);
            for (; x + 4 <= to; x += 4) {
                const std::uint8_t* t0 = texel();
                const std::uint8_t* t1 = texel();
                const std::uint8_t* t2 = texel();
                const std::uint8_t* t3 = texel();
                four.blend<kBlend, kTinted>(t0, t1, t2, t3, row + static_cast<std::ptrdiff_t>(x) * 4);
            }
        }
#endif
        for (; x < to; ++x)
            blendPixel<kBlend, kTinted>(texel(), row + static_cast<std::ptrdiff_t>(x) * 4, mr, mg, mb, ma);
    }
}

template <Blend kBlend>
void drawRowsOf(bool tinted, const PixelTarget& target, const PixelRect& clip, const Bitmap& source,
                const PixelRect& visible, const DrawCommand& c) {
    if (tinted)
        drawRows<kBlend, true>(target, clip, source, visible, c);
    else
        drawRows<kBlend, false>(target, clip, source, visible, c);
}

}  // namespace

bool turnedCopyBlends(Blend blend) { return blend != Blend::Subtract; }

PixelRect visibleBox(const Bitmap& picture) {
    int x0 = picture.width, y0 = picture.height, x1 = 0, y1 = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.pixel(x, y)[3] != 0) x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = y + 1;
    return x0 < x1 ? PixelRect{x0, y0, x1 - x0, y1 - y0} : PixelRect{};
}

void drawTurnedCopy(const PixelTarget& target, const PixelRect& clip, const Bitmap& source, const DrawCommand& c) {
    drawTurnedCopy(target, clip, source, PixelRect{0, 0, source.width, source.height}, c);
}

void drawTurnedCopy(const PixelTarget& target, const PixelRect& clip, const Bitmap& source, const PixelRect& visible,
                    const DrawCommand& c) {
    if (!target.pixels || source.empty() || !(c.dstW > 0) || !(c.dstH > 0) || !std::isfinite(c.angle)) return;
    for (const float v : {c.dstX, c.dstY, c.srcX, c.srcY, c.srcW, c.srcH})
        if (!std::isfinite(v)) return;
    // Untinted (white), a draw skips a multiply a channel.
    const bool tinted = toByte(c.r) != 255 || toByte(c.g) != 255 || toByte(c.b) != 255;
    switch (c.blend) {
        case Blend::Normal: drawRowsOf<Blend::Normal>(tinted, target, clip, source, visible, c); break;
        case Blend::Add: drawRowsOf<Blend::Add>(tinted, target, clip, source, visible, c); break;
        case Blend::Multiply: drawRowsOf<Blend::Multiply>(tinted, target, clip, source, visible, c); break;
        case Blend::Subtract: break;
    }
}

}  // namespace eng
