#pragma once
// Letterbox fitting of the 480 x 320 content area onto a screen.
#include <string>

namespace eng {

inline constexpr float kContentWidth = 480;
inline constexpr float kContentHeight = 320;

struct Fit {
    float factor = 1;        // device pixels per content unit
    float offsetX = 0;       // device pixels from the screen's left edge to content x 0
    float offsetY = 0;       // ... top edge to content y 0
    float visibleWidth = 0;  // content units visible across, bands included
    float visibleHeight = 0;
    float contentScale() const { return 1.0f / factor; }  // content units per device pixel
};

Fit fitContent(int screenWidth, int screenHeight);

// The file to load for an image at this factor: "@4x" from 3, "@2x" from 1.5,
// else the plain name. Names without an extension are returned unchanged.
std::string variantName(const std::string& file, float factor);
std::string insertSuffix(const std::string& file, const std::string& suffix);

}  // namespace eng
