#include "engine/fit.h"

#include <algorithm>

namespace eng {

Fit fitContent(int screenWidth, int screenHeight) {
    Fit f;
    const float w = static_cast<float>(std::max(screenWidth, 1));
    const float h = static_cast<float>(std::max(screenHeight, 1));
    f.factor = std::min(w / kContentWidth, h / kContentHeight);
    f.offsetX = (w - kContentWidth * f.factor) / 2;
    f.offsetY = (h - kContentHeight * f.factor) / 2;
    f.visibleWidth = w / f.factor;
    f.visibleHeight = h / f.factor;
    return f;
}

std::string insertSuffix(const std::string& file, const std::string& suffix) {
    const auto dot = file.rfind('.');
    const auto slash = file.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file;
    return file.substr(0, dot) + suffix + file.substr(dot);
}

std::string variantName(const std::string& file, float factor) {
    if (factor >= 3) return insertSuffix(file, "@4x");
    if (factor >= 1.5f) return insertSuffix(file, "@2x");
    return file;
}

}  // namespace eng
