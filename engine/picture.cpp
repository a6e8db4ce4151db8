/*
 * Works out how far a stored picture may be reduced while it is decoded, shrinks pixels by
 * averaging blocks, and turns stored pixels upright. Sizing touches no pixels: decodeSize picks a
 * reduction and, where a side is still over the limit, takes an exact size from sizeInside.
 * Shrinking is streamed: a RowShrinker is built for one pair of sizes, fed the source rows in
 * order from the top, then emptied with take, as shrinkToFit does.
 */
#include "engine/picture.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace eng {

namespace {

struct Fraction {
    int num, denom;
};

// Rounds up, in 64 bits so that the product cannot overflow: 101 pixels at 1/2 give (101 + 1) / 2
// = 51.
int reduced(int size, Fraction f) {
    return static_cast<int>((static_cast<long long>(size) * f.num + f.denom - 1) / f.denom);
}

// Every reduction the decoder makes, largest first.
std::vector<Fraction> fractionsOf(Reductions reductions) {
    std::vector<Fraction> out;
    if (reductions.eighths) {
        for (int num = 8; num >= 1; --num) out.push_back({num, 8});
    } else {
        // A mostStep below 1 counts as 1, so the list holds at least the full size.
        for (int step = 1; step >= 1 && step <= std::max(reductions.mostStep, 1); step *= 2) out.push_back({1, step});
    }
    return out;
}

// The smallest reduction that leaves at least width x height pixels.
Fraction coveringFraction(int sourceWidth, int sourceHeight, int width, int height, Reductions reductions) {
    Fraction best{1, 1};
    for (const Fraction f : fractionsOf(reductions)) {
        // Sizes only fall along the list, so the first one too small ends the search. For 900 x
        // 600 from 4000 x 3000 by halves, 1/4 leaves 1000 x 750 and 1/8 only 500 x 375, so 1/4 is
        // chosen.
        if (reduced(sourceWidth, f) < width || reduced(sourceHeight, f) < height) break;
        best = f;
    }
    return best;
}

// Output row or column k of n over a source of size spans [k * size / n, ...).
int spanStart(int k, int size, int n) { return static_cast<int>(static_cast<long long>(k) * size / n); }
// Neighbouring spans meet without gap or overlap: 5 pixels over 2 outputs give [0, 2) and [2, 5).
// The maximum keeps a span from being empty.
int spanEnd(int k, int size, int n) { return std::max(spanStart(k, size, n) + 1, spanStart(k + 1, size, n)); }

}  // namespace

DecodeSize decodeSize(int sourceWidth, int sourceHeight, const PictureRequest& request, Reductions reductions) {
    DecodeSize size{sourceWidth, sourceHeight, 1, 1};
    if (sourceWidth <= 0 || sourceHeight <= 0) return size;
    auto reduceTo = [&](Fraction f) {
        size.num = f.num, size.denom = f.denom;
        size.width = reduced(sourceWidth, f);
        size.height = reduced(sourceHeight, f);
    };
    if (request.width > 0 || request.height > 0) {
        // Only what the file has can be covered.
        const int width = std::min(std::max(request.width, 1), sourceWidth);
        // A side left at 0 becomes 1, so only the side that was given limits the reduction.
        const int height = std::min(std::max(request.height, 1), sourceHeight);
        reduceTo(coveringFraction(sourceWidth, sourceHeight, width, height, reductions));
    }
    const int largest = request.largest;
    if (largest > 0 && (size.width > largest || size.height > largest)) {
        // The size is now exact, and num / denom is only the step on the way to it. 5000 x 4000
        // with largest 2000 gives 2000 x 1600; by halves the covering step is 1/2 (2500 x 2000),
        // which leaves the rest to be shrunk after decoding.
        std::tie(size.width, size.height) = sizeInside(sourceWidth, sourceHeight, largest, largest);
        const Fraction covering = coveringFraction(sourceWidth, sourceHeight, size.width, size.height, reductions);
        size.num = covering.num, size.denom = covering.denom;
    }
    return size;
}

std::pair<int, int> sizeInside(int width, int height, int maxWidth, int maxHeight) {
    if (width <= maxWidth && height <= maxHeight) return {width, height};
    const double scale = std::min(static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height);
    return {std::clamp(static_cast<int>(width * scale), 1, maxWidth),
            std::clamp(static_cast<int>(height * scale), 1, maxHeight)};
}

Bitmap shrinkToFit(const Bitmap& picture, int maxWidth, int maxHeight) {
    if (picture.empty() || maxWidth <= 0 || maxHeight <= 0) return Bitmap();
    if (picture.width <= maxWidth && picture.height <= maxHeight) return picture;
    const auto [w, h] = sizeInside(picture.width, picture.height, maxWidth, maxHeight);
    RowShrinker shrinker(picture.width, picture.height, w, h);
    for (int y = 0; y < picture.height; ++y) shrinker.addRow(picture.pixel(0, y));
    return shrinker.take();
}

// Column ends are worked out once here, since they are the same for each row; row ends are found
// as the output advances.
RowShrinker::RowShrinker(int sourceWidth, int sourceHeight, int width, int height)
    : sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight),
      outRowEnd_(spanEnd(0, sourceHeight, height)),
      columnEnd_(static_cast<std::size_t>(width)),
      sums_(static_cast<std::size_t>(width) * 4, 0),
      out_(width, height) {
    for (int x = 0; x < width; ++x) columnEnd_[static_cast<std::size_t>(x)] = spanEnd(x, sourceWidth, width);
}

void RowShrinker::addRow(const std::uint8_t* rgba) {
    if (outRow_ >= out_.height) return;
    // Carries on from column to column, so each source pixel is added to exactly one sum.
    int sx = 0;
    for (int x = 0; x < out_.width; ++x) {
        std::uint64_t* sum = &sums_[static_cast<std::size_t>(x) * 4];
        const int end = columnEnd_[static_cast<std::size_t>(x)];
        for (; sx < end; ++sx) {
            const std::uint8_t* p = rgba + static_cast<std::size_t>(sx) * 4;
            sum[0] += p[0], sum[1] += p[1], sum[2] += p[2], sum[3] += p[3];
        }
    }
    // Until the block's last source row has come, the sums just grow.
    if (++row_ < outRowEnd_) return;
    // The output row is whole: each pixel the rounded mean of its block.
    const std::uint64_t rows = static_cast<std::uint64_t>(outRowEnd_ - spanStart(outRow_, sourceHeight_, out_.height));
    int columnStart = 0;
    for (int x = 0; x < out_.width; ++x) {
        const int end = columnEnd_[static_cast<std::size_t>(x)];
        const std::uint64_t n = rows * static_cast<std::uint64_t>(end - columnStart);
        std::uint64_t* sum = &sums_[static_cast<std::size_t>(x) * 4];
        std::uint8_t* q = out_.pixel(x, outRow_);
        // Adding n / 2 before dividing rounds to nearest: a sum of 7 over 2 pixels gives (7 + 1) /
        // 2 = 4.
        for (int c = 0; c < 4; ++c) q[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        // The same sums serve the next output row, so they must start from zero.
        std::fill(sum, sum + 4, 0);
        columnStart = end;
    }
    ++outRow_;
    if (outRow_ < out_.height) outRowEnd_ = spanEnd(outRow_, sourceHeight_, out_.height);
}

bool orientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

Bitmap applyOrientation(const Bitmap& stored, int orientation) {
    // Upright pictures and codes outside 1 to 8 come back unchanged.
    if (orientation <= 1 || orientation > 8) return stored;
    const bool swap = orientationSwapsSides(orientation);
    const int W = stored.width, H = stored.height;
    Bitmap out(swap ? H : W, swap ? W : H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            int dx = x, dy = y;
            switch (orientation) {
                case 2: dx = W - 1 - x; break;
                case 3: dx = W - 1 - x; dy = H - 1 - y; break;
                case 4: dy = H - 1 - y; break;
                case 5: dx = y; dy = x; break;
                // A quarter turn clockwise: in a 4 x 3 picture the stored pixel (0, 0) lands at
                // (2, 0), the top right of the 3 x 4 result. Code 8 turns the other way, sending
                // it to (0, 3).
                case 6: dx = H - 1 - y; dy = x; break;
                case 7: dx = H - 1 - y; dy = W - 1 - x; break;
                case 8: dx = y; dy = W - 1 - x; break;
                default: break;
            }
            std::memcpy(out.pixel(dx, dy), stored.pixel(x, y), 4);
        }
    }
    return out;
}

}  // namespace eng
