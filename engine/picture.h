#pragma once
// What a reader asks of a picture file, and the rules every decode follows,
// whoever reads it: the home strip, the play scene, camera and library
// imports, the picker's thumbnails. A JPEG or PNG (told by its bytes, not its
// name) is decoded honouring its EXIF orientation, in its true colours
// whatever its colour space (CMYK and YCCK included), and no larger than its
// reader needs. A file that is cut short, damaged, or claims more pixels than
// any camera makes is refused whole: half a grey photo never becomes a puzzle.
// The decoder itself lies in engine/sdl; Runtime::loadPicture reaches it.
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/bitmap.h"

namespace eng {

// Far beyond any camera's picture; a file claiming more is refused unread.
inline constexpr long long kMostPicturePixels = 120LL * 1000 * 1000;

// How large the reader needs the upright picture, in pixels. The decode
// covers width x height wherever the file has that many pixels, keeping the
// picture's shape, and is smaller than the file by the largest reduction the
// decoder makes that still covers it. 0 asks for the file's full size. No
// side is ever longer than largest (0: no bound), the largest texture; a
// picture that would be is scaled down to it. Once *stop is true (when
// given), a decode gives up between rows: its result is no longer wanted.
struct PictureRequest {
    int width = 0, height = 0;
    int largest = 0;
    const std::atomic<bool>* stop = nullptr;
};

// The reductions a decoder makes on its way: by halves (1/2, 1/4, ... as far
// as 1/mostStep), or by eighths (7/8, 6/8, ... 1/8: libjpeg's DCT scaling).
struct Reductions {
    bool eighths = false;
    int mostStep = 1;
};

// The size a picture is decoded to, and the reduction a decoder takes on the
// way there: each side times num / denom, rounded up.
struct DecodeSize {
    int width = 0, height = 0;
    int num = 1, denom = 1;
    bool operator==(const DecodeSize&) const = default;
};
// sourceWidth x sourceHeight as stored; request in the same orientation.
DecodeSize decodeSize(int sourceWidth, int sourceHeight, const PictureRequest& request, Reductions reductions);

// Shrinks a picture as its rows come, top to bottom, averaging each new
// pixel over the block of old pixels it covers; only one row of sums is held.
class RowShrinker {
public:
    // width <= sourceWidth and height <= sourceHeight.
    RowShrinker(int sourceWidth, int sourceHeight, int width, int height);
    void addRow(const std::uint8_t* rgba);  // sourceWidth RGBA pixels
    Bitmap take() { return std::move(out_); }

private:
    int sourceWidth_, sourceHeight_;
    int row_ = 0;        // the next source row
    int outRow_ = 0;     // the output row it adds to
    int outRowEnd_ = 0;  // the first source row of the next output row
    std::vector<int> columnEnd_;            // per output column, its first source column past it
    std::vector<std::uint64_t> sums_;       // per output pixel and channel
    Bitmap out_;
};

// The largest size inside maxWidth x maxHeight with the shape of width x
// height (to the whole pixel below); the size itself when it fits already.
std::pair<int, int> sizeInside(int width, int height, int maxWidth, int maxHeight);
// A smaller copy (by averaging) that fits inside maxWidth x maxHeight, keeping
// its shape; the picture itself when it fits already.
Bitmap shrinkToFit(const Bitmap& picture, int maxWidth, int maxHeight);

// 1 to 8; 5 to 8 turn the picture a quarter, swapping its sides.
bool orientationSwapsSides(int orientation);
// The pixels as stored turned upright, as an EXIF orientation says.
Bitmap applyOrientation(const Bitmap& stored, int orientation);

}  // namespace eng
