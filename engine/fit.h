#pragma once
// Letterbox fitting of the content area onto a screen, and the picture variant for a fit.
#include <string>
#include <vector>

#include "engine/content.h"

namespace eng {

struct Fit {
    float factor = 1;        // device pixels per content unit
    float offsetX = 0;       // device pixels from the screen's left edge to content x 0
    float offsetY = 0;       // ... top edge to content y 0
    float visibleWidth = 0;  // content units visible across, bands included
    float visibleHeight = 0;
    float contentScale() const { return 1.0f / factor; }  // content units per device pixel
};

Fit fitContent(int screenWidth, int screenHeight, float contentWidth, float contentHeight);

// The files to try for an image at this factor, best first: the variant the
// factor reaches, then each smaller variant; the plain name is not listed.
// Names without an extension give nothing.
std::vector<std::string> variantNames(const std::string& file, float factor, const std::vector<ImageVariant>& variants);
std::string insertSuffix(const std::string& file, const std::string& suffix);

}  // namespace eng
