#pragma once
// Shrinking a picture to the size it is shown at, once, so that it is drawn
// as a plain copy rather than filtered again on every frame.
#include <atomic>

#include "engine/bitmap.h"

namespace eng {

// The picture at width x height (each at most its own), every output pixel
// the average of the source area it covers; colours are weighted by their
// opacity, so clear pixels lend no colour to an edge. Once *stop is true
// (when given) it gives up between rows and gives an empty picture.
Bitmap shrunk(const Bitmap& picture, int width, int height, const std::atomic<bool>* stop = nullptr);

}  // namespace eng
