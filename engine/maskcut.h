#pragma once
// The masked piece cut: the part of a picture that an image's mask lets
// through, composed into a picture of its own with each pixel's opacity
// scaled by the mask, so that a masked image draws like any other.
#include <optional>
#include <vector>

#include "engine/bitmap.h"
#include "engine/display.h"

namespace eng {

// A cut and where it lies in the image's own units. The pixels are the
// runtime's scratch picture, good until the next cut.
struct MaskedPicture {
    const Bitmap& pixels;
    float shownX, shownY, shownWidth, shownHeight;
};

// Cuts the frame (fx0, fy0, fw, fh), in pixels of `source`, of the image
// under its mask m, trimmed to what the mask shows. With `beneath`, every
// pixel that m and their masks cover wholly between them is shown whole.
// Nothing when the mask shows nothing or the frame cannot be cut.
std::optional<MaskedPicture> cutPictureUnderMask(const Image& image, const Mask& m, const Bitmap& source, float fx0,
                                                 float fy0, float fw, float fh,
                                                 const std::vector<const Image*>& beneath);

}  // namespace eng
