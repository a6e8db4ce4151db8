#pragma once
// A turned draw done on the CPU: a picture's source rectangle, scaled and
// turned as a draw command says, sampled at the nearest pixel, tinted and
// blended into an RGBA picture, only inside a clip. Each pixel depends on
// the draw alone, so a draw cut by any clip comes out as it does whole.
#include <cstdint>

#include "engine/backend.h"
#include "engine/bitmap.h"

namespace eng {

// Pixels to draw on: R, G, B, A bytes, `pitch` bytes a row.
struct PixelTarget {
    std::uint8_t* pixels = nullptr;
    int width = 0, height = 0, pitch = 0;
};

// Blends as a software renderer does, with the tint and opacity applied to
// the source: Normal (over), Add, and Multiply. Subtract is not done here.
bool turnedCopyBlends(Blend blend);

void drawTurnedCopy(const PixelTarget& target, const PixelRect& clip, const Bitmap& source, const DrawCommand& c);
// The same, looking only at the source's pixels inside `visible`: those
// outside must be clear (visibleBox), so the draw comes out the same, sooner.
void drawTurnedCopy(const PixelTarget& target, const PixelRect& clip, const Bitmap& source, const PixelRect& visible,
                    const DrawCommand& c);

// The smallest rectangle holding every pixel of the picture that is not
// clear; empty for a clear picture.
PixelRect visibleBox(const Bitmap& picture);

}  // namespace eng
