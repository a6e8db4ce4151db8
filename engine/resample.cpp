/*
 * Shrinks a picture by exact area averaging, where a source pixel on a boundary is split between
 * the outputs it touches. Shares are worked out once for each axis; source rows are then shrunk
 * across, and the results are blended down into output rows. Colours stay multiplied by opacity
 * through both passes and are divided out only when the bytes are written.
 */
#include "engine/resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng {

namespace {

// For each output position along one axis, the source pixels it covers and
// their shares (summing to one).
struct Taps {
    std::vector<int> first, count, offset;
    std::vector<float> weights;  // count[i] shares from offset[i]
};

// For 5 pixels to 2 the scale is 2.5: output 0 takes pixels 0 to 2 with shares 0.4, 0.4 and 0.2,
// and output 1 takes pixels 2 to 4 with 0.2, 0.4 and 0.4.
Taps tapsFor(int from, int to) {
    Taps t;
    const double scale = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double lo = i * scale, hi = (i + 1) * scale;
        // The bound at from keeps a rounding error in hi from reaching past the last pixel.
        const int a = static_cast<int>(std::floor(lo)), b = std::min(from, static_cast<int>(std::ceil(hi)));
        t.first.push_back(a);
        t.count.push_back(b - a);
        t.offset.push_back(static_cast<int>(t.weights.size()));
        for (int s = a; s < b; ++s)
            t.weights.push_back(static_cast<float>((std::min<double>(hi, s + 1) - std::max<double>(lo, s)) / scale));
    }
    return t;
}

}  // namespace

// One source row shrunk across, in premultiplied floats.
void shrinkRow(const std::uint8_t* src, const Taps& across, float* out) {
    const int width = static_cast<int>(across.first.size());
    for (int x = 0; x < width; ++x) {
        float r = 0, g = 0, b = 0, a = 0;
        const float* w = &across.weights[static_cast<std::size_t>(across.offset[x])];
        const std::uint8_t* p = src + static_cast<std::ptrdiff_t>(across.first[x]) * 4;
        for (int j = 0; j < across.count[x]; ++j, p += 4) {
            // Colour sums carry a factor of alpha, so they run up to 255 * 255, while the alpha
            // sum stays within about 255.
            const float share = w[j] * p[3];
            r += share * p[0], g += share * p[1], b += share * p[2], a += share;
        }
        out[x * 4] = r, out[x * 4 + 1] = g, out[x * 4 + 2] = b, out[x * 4 + 3] = a;
    }
}

Bitmap shrunk(const Bitmap& picture, int width, int height, const std::atomic<bool>* stop) {
    width = std::clamp(width, 1, std::max(1, picture.width));
    height = std::clamp(height, 1, std::max(1, picture.height));
    if (width == picture.width && height == picture.height) return picture;
    const Taps across = tapsFor(picture.width, width), down = tapsFor(picture.height, height);
    // One output row at a time, from the source rows it covers; each source
    // row is shrunk across once and kept while later output rows still need it.
    const std::size_t rowFloats = static_cast<std::size_t>(width) * 4;
    int mostRows = 1;
    for (int c : down.count) mostRows = std::max(mostRows, c);
    // A ring of rows indexed by source row modulo its length. One output row needs at most
    // mostRows consecutive rows, so they never share a slot. In the 5 to 2 case, row 2 stays in
    // its slot for the second output row while row 4 replaces row 0.
    std::vector<float> rows(rowFloats * static_cast<std::size_t>(mostRows + 1));
    // No source row is -1, so each slot's first use computes its row.
    std::vector<int> held(static_cast<std::size_t>(mostRows + 1), -1);  // source row in each slot
    auto shrunkRow = [&](int sourceRow) -> const float* {
        const std::size_t slot = static_cast<std::size_t>(sourceRow) % held.size();
        float* out = &rows[slot * rowFloats];
        if (held[slot] != sourceRow) {
            shrinkRow(picture.pixel(0, sourceRow), across, out);
            held[slot] = sourceRow;
        }
        return out;
    };
    std::vector<float> sum(rowFloats);
    Bitmap result(width, height);
    for (int y = 0; y < height; ++y) {
        if (stop && stop->load(std::memory_order_relaxed)) return Bitmap();
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int k = 0; k < down.count[y]; ++k) {
            const float* row = shrunkRow(down.first[y] + k);
            const float share = down.weights[static_cast<std::size_t>(down.offset[y] + k)];
            for (std::size_t i = 0; i < rowFloats; ++i) sum[i] += share * row[i];
        }
        std::uint8_t* dst = result.pixel(0, y);
        for (int x = 0; x < width; ++x) {
            const float* p = &sum[static_cast<std::size_t>(x) * 4];
            std::uint8_t* o = dst + x * 4;
            // Without any opacity there is no colour to recover, and the division below would be
            // by zero.
            if (p[3] <= 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            // Undoes the weighting: opaque red averaged evenly with a clear pixel has alpha 127.5
            // and a red sum of 32512.5, giving red 255 and alpha 128. The cap at 255 stops float
            // error from overflowing the byte.
            const float unit = 1 / p[3];
            for (int ch = 0; ch < 3; ++ch) o[ch] = static_cast<std::uint8_t>(std::min(255.0f, p[ch] * unit + 0.5f));
            o[3] = static_cast<std::uint8_t>(std::min(255.0f, p[3] + 0.5f));
        }
    }
    return result;
}

}  // namespace eng
