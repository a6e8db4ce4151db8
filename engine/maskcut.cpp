#include "engine/maskcut.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/runtime.h"

namespace eng {

namespace {

// A source pixel's opacity under a mask value, rounded: a * m / 255.
inline std::uint32_t maskedAlpha(std::uint32_t a, std::uint32_t m) {
    const std::uint32_t t = a * m + 128;
    return (t + (t >> 8)) >> 8;
}

// The rectangle of the picture a masked image shows, in picture pixels; it
// may reach beyond the picture, whose missing part stays transparent.
struct Cut {
    int x0, y0, width, height;
};

// Reads and writes one RGBA pixel as a word, alpha in the top byte.
inline std::uint32_t loadPixel(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void storePixel(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Copies n pixels with each one's opacity scaled by its mask value.
void maskSpan(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* mask, int n) {
    int i = 0;
#if defined(__SSE2__)
    // Eight pixels at a time, their opacities in 16-bit lanes: with
    // t = a * m + 128, (t + (t >> 8)) >> 8 is (t * 257) >> 16, the high half
    // of one multiply.
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF), half = _mm_set1_epi16(128), by257 = _mm_set1_epi16(257),
                  zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
        const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4 + 16));
        const __m128i a = _mm_packs_epi32(_mm_srli_epi32(s0, 24), _mm_srli_epi32(s1, 24));
        const __m128i m = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + i)), zero);
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, m), half);
        const __m128i high = _mm_slli_epi16(_mm_mulhi_epu16(t, by257), 8);  // the opacity in each lane's top byte
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4),
                         _mm_or_si128(_mm_and_si128(s0, colour), _mm_unpacklo_epi16(zero, high)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4 + 16),
                         _mm_or_si128(_mm_and_si128(s1, colour), _mm_unpackhi_epi16(zero, high)));
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t s = loadPixel(src + i * 4);
        storePixel(dst + i * 4, (s & 0x00FFFFFFu) | (maskedAlpha(s >> 24, mask[i]) << 24));
    }
}

inline void prefetch(const std::uint8_t* p, int bytes) {
#if defined(__GNUC__)
    for (int at = 0; at < bytes; at += 64) __builtin_prefetch(p + at);
#else
    (void)p, (void)bytes;
#endif
}

// One mask pixel per picture pixel, on whole pixels: each row is copied with
// its opacity scaled by the mask row it lies under, in one pass. Mask pixel
// (px + maskX0, py + maskY0) lies over cut pixel (px, py).
void cutOnePixelPerMaskPixel(const Bitmap& source, const Cut& cut, const Mask& m, int maskX0, int maskY0,
                             Bitmap& out) {
    static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");
    const int lo = std::clamp(-cut.x0, 0, cut.width);
    const int hi = std::clamp(source.width - cut.x0, lo, cut.width);
    const int maskLo = std::clamp(-maskX0, lo, hi);
    const int maskHi = std::clamp(m.width - maskX0, maskLo, hi);
    constexpr std::uint32_t kColour = 0x00FFFFFFu;
    for (int py = 0; py < cut.height; ++py) {
        std::uint8_t* dst = out.pixel(0, py);
        const int sy = cut.y0 + py;
        if (sy < 0 || sy >= source.height || hi <= lo) {
            std::memset(dst, 0, static_cast<std::size_t>(cut.width) * 4);
            continue;
        }
        std::memset(dst, 0, static_cast<std::size_t>(lo) * 4);
        std::memset(dst + hi * 4, 0, static_cast<std::size_t>(cut.width - hi) * 4);
        const std::uint8_t* row = source.pixel(0, sy);
        auto src = [row, x0 = static_cast<std::ptrdiff_t>(cut.x0)](int px) { return row + (x0 + px) * 4; };
        const int my = py + maskY0;
        const bool maskRow = my >= 0 && my < m.height;
        const int from = maskRow ? maskLo : hi, to = maskRow ? maskHi : hi;
        for (int px = lo; px < from; ++px) storePixel(dst + px * 4, loadPixel(src(px)) & kColour);
        // Rows of a cut lie far apart in the photo and the mask; asking for
        // the row after next ahead of time keeps the copy from waiting on memory.
        constexpr int kRowsAhead = 2;
        if (sy + kRowsAhead < source.height)
            prefetch(source.pixel(0, sy + kRowsAhead) + (static_cast<std::ptrdiff_t>(cut.x0) + lo) * 4, (hi - lo) * 4);
        if (my >= 0 && my + kRowsAhead < m.height)
            prefetch(m.values.data() + static_cast<std::size_t>(my + kRowsAhead) * m.width + maskX0 + maskLo,
                     maskHi - maskLo);
        if (maskRow)
            maskSpan(dst + from * 4, src(from),
                     m.values.data() + static_cast<std::size_t>(my) * m.width + maskX0 + from, to - from);
        for (int px = to; px < hi; ++px) storePixel(dst + px * 4, loadPixel(src(px)) & kColour);
    }
}

// Any other scale: the mask is sampled bilinearly, so edges stay smooth at any
// photo resolution. Cut pixel (px, py) samples the mask at
// ((px + 0.5) unitsX + maskX0 - 0.5, (py + 0.5) unitsY + maskY0 - 0.5): each
// row of the mask is blended down once, then sampled across at columns
// worked out once for the whole cut.
void cutSampled(const Bitmap& source, const Cut& cut, const Mask& m, float maskX0, float maskY0, float unitsX,
                float unitsY, Bitmap& out) {
    std::fill(out.rgba.begin(), out.rgba.end(), std::uint8_t{0});
    std::vector<int> column(static_cast<std::size_t>(cut.width));
    std::vector<float> across(static_cast<std::size_t>(cut.width));
    for (int px = 0; px < cut.width; ++px) {
        const float mx = (static_cast<float>(px) + 0.5f) * unitsX + maskX0 - 0.5f;
        column[static_cast<std::size_t>(px)] = static_cast<int>(std::floor(mx));
        across[static_cast<std::size_t>(px)] = mx - std::floor(mx);
    }
    // The mask row between two mask rows, over the columns the cut reads.
    const int firstColumn = cut.width ? column.front() : 0, lastColumn = cut.width ? column.back() + 1 : 0;
    std::vector<float> blended(static_cast<std::size_t>(lastColumn - firstColumn + 1));
    for (int py = 0; py < cut.height; ++py) {
        const int sy = cut.y0 + py;
        if (sy < 0 || sy >= source.height) continue;
        const float my = (static_cast<float>(py) + 0.5f) * unitsY + maskY0 - 0.5f;
        const int myi = static_cast<int>(std::floor(my));
        const float fy = my - static_cast<float>(myi);
        const auto maskRow = [&m](int y) {
            return y >= 0 && y < m.height ? m.values.data() + static_cast<std::size_t>(y) * m.width : nullptr;
        };
        const std::uint8_t *upper = maskRow(myi), *lower = maskRow(myi + 1);
        for (int mx = firstColumn; mx <= lastColumn; ++mx) {
            const bool inside = mx >= 0 && mx < m.width;
            const float a = inside && upper ? upper[mx] : 0.0f, b = inside && lower ? lower[mx] : 0.0f;
            blended[static_cast<std::size_t>(mx - firstColumn)] = a * (1 - fy) + b * fy;
        }
        auto maskAt = [&](int mx) { return blended[static_cast<std::size_t>(mx - firstColumn)]; };
        const std::uint8_t* row = source.pixel(0, sy);
        std::uint8_t* dst = out.pixel(0, py);
        for (int px = 0; px < cut.width; ++px) {
            const int sx = cut.x0 + px;
            if (sx < 0 || sx >= source.width) continue;
            const int mxi = column[static_cast<std::size_t>(px)];
            const float fx = across[static_cast<std::size_t>(px)];
            const float cover = maskAt(mxi) * (1 - fx) + maskAt(mxi + 1) * fx;
            if (cover <= 0) continue;
            const std::uint8_t* src = row + static_cast<std::ptrdiff_t>(sx) * 4;
            std::uint8_t* d = dst + static_cast<std::ptrdiff_t>(px) * 4;
            d[0] = src[0], d[1] = src[1], d[2] = src[2];
            d[3] = static_cast<std::uint8_t>(src[3] * cover / 255.0f + 0.5f);
        }
    }
}

bool isWhole(float v) { return v == std::floor(v); }

}  // namespace

// The mask pixels that let anything through; empty (x1 <= x0) when none do.
Mask::Bounds shownMaskBounds(const Mask& m) {
    Mask::Bounds b{m.width, m.height, 0, 0};
    for (int y = 0; y < m.height; ++y) {
        const std::uint8_t* row = m.values.data() + static_cast<std::size_t>(y) * m.width;
        // Eight mask pixels at a time over the empty margins.
        auto clear8 = [row](int at) {
            std::uint64_t v;
            std::memcpy(&v, row + at, 8);
            return v == 0;
        };
        int left = 0;
        while (left + 8 <= m.width && clear8(left)) left += 8;
        while (left < m.width && row[left] == 0) ++left;
        if (left == m.width) continue;
        int right = m.width;
        while (right - 8 >= left && clear8(right - 8)) right -= 8;
        while (row[right - 1] == 0) --right;
        b.x0 = std::min(b.x0, left), b.x1 = std::max(b.x1, right);
        b.y0 = std::min(b.y0, y), b.y1 = y + 1;
    }
    return b;
}

namespace {

// The pixels [p0, p1) of a row of n frame pixels, `units` image units each,
// that hold the image units [u0, u1). The ends are moved out to a grid of 16
// image units (or to the frame's own ends) so that a trimmed cut is drawn on
// the same whole device pixels as the whole frame would be at the usual
// scales; where the grid misses whole pixels, the whole row is kept.
std::pair<int, int> trimmedSpan(float u0, float u1, float units, int n) {
    constexpr float kGrid = 16;
    const float frameUnits = n * units;
    const float g0 = std::max(0.0f, std::floor(u0 / kGrid) * kGrid);
    const float g1 = std::min(frameUnits, std::ceil(u1 / kGrid) * kGrid);
    const float p0 = g0 / units, p1 = g1 >= frameUnits ? static_cast<float>(n) : g1 / units;
    if (g1 <= g0) return {0, 0};
    if (!isWhole(p0) || !isWhole(p1)) return {0, n};
    return {static_cast<int>(p0), static_cast<int>(p1)};
}

// The scratch picture a cut is composed in before it becomes a texture; kept
// by the runtime so each cut writes into memory already in use.
struct CutScratch {
    Bitmap bitmap;
    Bitmap& sized(int w, int h) {
        bitmap.width = w, bitmap.height = h;
        bitmap.rgba.resize(static_cast<std::size_t>(w) * h * 4);
        return bitmap;
    }
};


// A masked image as a seam sees it: where its mask lies in its own units.
struct MaskedCut {
    const Image& image;
    const Mask& mask;
    float mx0, my0;  // mask coordinate of the image's own unit (0, 0)
};

MaskedCut maskedCut(const Image& o) {
    const Mask& m = *o.mask();
    return {o, m, -(o.width / 2 + o.maskX) + m.width / 2.0f, -(o.height / 2 + o.maskY) + m.height / 2.0f};
}

// The mask's coverage, 0 to 255, at a point in its pixels, read bilinearly
// between pixel centres; a point on a pixel centre reads that pixel.
float coverageAt(const Mask& m, float mx, float my) {
    const float x = mx - 0.5f, y = my - 0.5f;
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
    const float top = m.at(xi, yi) * (1 - fx) + m.at(xi + 1, yi) * fx;
    const float bottom = m.at(xi, yi + 1) * (1 - fx) + m.at(xi + 1, yi + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// Coverages of neighbouring masks are rounded to whole levels each, so a
// seam covered wholly may add up a level or two short of 255.
constexpr float kWholeCover = 252.5f;

// Gives every pixel of the cut that `self` shows in part its picture's own
// opacity where `self` and the images beneath cover it wholly between them.
// A picture that is drawn filtered (at another scale than one of its pixels
// per screen pixel) blends its edge pixels with the clear ones beside them,
// so there the pixels just outside its shape are shown whole as well.
void showWholeWhereCovered(const Bitmap& source, const Cut& cut, const MaskedCut& self,
                           const std::vector<MaskedCut>& beneath, bool filtered, int px0, int py0, float ux, float uy,
                           Bitmap& out) {
    const Affine world = worldTransform(self.image);
    struct Other {
        const MaskedCut* cut;
        Affine fromContent;  // content units to its own units
    };
    std::vector<Other> others;
    for (const MaskedCut& o : beneath) {
        Affine inverse;
        if (worldTransform(o.image).invert(inverse)) others.push_back({&o, inverse});
    }
    for (int py = 0; py < cut.height; ++py) {
        const int sy = cut.y0 + py;
        if (sy < 0 || sy >= source.height) continue;
        const float v = (static_cast<float>(py0 + py) + 0.5f) * uy;
        for (int px = 0; px < cut.width; ++px) {
            const int sx = cut.x0 + px;
            std::uint8_t* dst = out.pixel(px, py);
            if (sx < 0 || sx >= source.width) continue;
            const std::uint8_t whole = source.pixel(sx, sy)[3];
            if (dst[3] == whole) continue;
            const float u = (static_cast<float>(px0 + px) + 0.5f) * ux;
            const float mx = u + self.mx0, my = v + self.my0;
            float covered = coverageAt(self.mask, mx, my);
            if (covered <= 0 && (!filtered || std::max({coverageAt(self.mask, mx - ux, my), coverageAt(self.mask, mx + ux, my),
                                     coverageAt(self.mask, mx, my - uy), coverageAt(self.mask, mx, my + uy)}) <= 0))
                continue;
            float cx, cy;
            world.apply(u, v, cx, cy);
            for (std::size_t i = 0; i < others.size() && covered < kWholeCover; ++i) {
                float lx, ly;
                others[i].fromContent.apply(cx, cy, lx, ly);
                const MaskedCut& o = *others[i].cut;
                covered += coverageAt(o.mask, lx + o.mx0, ly + o.my0);
            }
            if (covered >= kWholeCover) dst[3] = whole;
        }
    }
}

}  // namespace

std::optional<MaskedPicture> cutPictureUnderMask(const Image& image, const Mask& m, const Bitmap& source, float fx0,
                                                 float fy0, float fw, float fh,
                                                 const std::vector<const Image*>& beneath) {
    auto& r = Runtime::current();
    // The frame's pixels, also where it reaches beyond the picture (that part
    // stays transparent), so the cut keeps the frame's shape and scale.
    constexpr float kLargestCut = 16384;
    if (!(fw >= 1 && fh >= 1 && fw <= kLargestCut && fh <= kLargestCut && image.width > 0 && image.height > 0))
        return std::nullopt;
    const Cut frameCut{static_cast<int>(std::lround(fx0)), static_cast<int>(std::lround(fy0)),
                       static_cast<int>(std::lround(fw)), static_cast<int>(std::lround(fh))};
    const float ux = image.width / static_cast<float>(frameCut.width);  // object units per pixel
    const float uy = image.height / static_cast<float>(frameCut.height);
    // Mask coordinate of the image's own unit (0, 0).
    const float mx0 = -(image.width / 2 + image.maskX) + m.width / 2.0f;
    const float my0 = -(image.height / 2 + image.maskY) + m.height / 2.0f;
    const bool exact = ux == 1 && uy == 1 && isWhole(mx0) && isWhole(my0);
    const Mask::Bounds shown = m.shown ? *m.shown : shownMaskBounds(m);
    if (shown.x1 <= shown.x0 || shown.y1 <= shown.y0) return std::nullopt;
    // The shown units, widened by the reach of a bilinear sample.
    const float reach = exact ? 0.0f : 1.0f;
    const auto [px0, px1] = trimmedSpan(shown.x0 - mx0 - reach, shown.x1 - mx0 + reach, ux, frameCut.width);
    const auto [py0, py1] = trimmedSpan(shown.y0 - my0 - reach, shown.y1 - my0 + reach, uy, frameCut.height);
    if (px1 <= px0 || py1 <= py0) return std::nullopt;
    const Cut cut{frameCut.x0 + px0, frameCut.y0 + py0, px1 - px0, py1 - py0};
    Bitmap& out = r.service<CutScratch>().sized(cut.width, cut.height);
    if (exact)
        cutOnePixelPerMaskPixel(source, cut, m, static_cast<int>(mx0) + px0, static_cast<int>(my0) + py0, out);
    else
        cutSampled(source, cut, m, mx0 + px0 * ux, my0 + py0 * uy, ux, uy, out);
    if (!beneath.empty()) {
        std::vector<MaskedCut> others;
        for (const Image* o : beneath)
            if (o && o != &image && o->mask()) others.push_back(maskedCut(*o));
        // Screen pixels per picture pixel, as the image lies now.
        const Affine world = worldTransform(image);
        const float onScreen =
            std::hypot(world.a, world.b) * r.fit().factor / (static_cast<float>(frameCut.width) / image.width);
        const bool filtered = std::fabs(onScreen - 1) > 1e-4f;
        showWholeWhereCovered(source, cut, maskedCut(image), others, filtered, px0, py0, ux, uy, out);
    }
    return MaskedPicture{out, px0 * ux, py0 * uy, cut.width * ux, cut.height * uy};
}

}  // namespace eng
