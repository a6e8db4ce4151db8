/*
 * Fits content whole and centred on a screen, then uses the resulting factor to choose which
 * suffixed picture files to try.
 */
#include "engine/fit.h"

#include <algorithm>

namespace eng {

Fit fitContent(int screenWidth, int screenHeight, float contentWidth, float contentHeight) {
    Fit f;
    // At least 1, so a zero-sized screen cannot make factor 0 and break the divisions by it below.
    const float w = static_cast<float>(std::max(screenWidth, 1));
    const float h = static_cast<float>(std::max(screenHeight, 1));
    // The smaller ratio wins: 400x300 content on a 1000x600 screen gives min(2.5, 2) = 2, offsetX
    // 100, offsetY 0 and visibleWidth 500.
    f.factor = std::min(w / contentWidth, h / contentHeight);
    f.offsetX = (w - contentWidth * f.factor) / 2;
    f.offsetY = (h - contentHeight * f.factor) / 2;
    f.visibleWidth = w / f.factor;
    f.visibleHeight = h / f.factor;
    return f;
}

std::string insertSuffix(const std::string& file, const std::string& suffix) {
    const auto dot = file.rfind('.');
    const auto slash = file.rfind('/');
    // A dot before the last slash belongs to a folder name, so "a.b/c" comes back unchanged.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file;
    return file.substr(0, dot) + suffix + file.substr(dot);
}

std::vector<std::string> variantNames(const std::string& file, float factor, const std::vector<ImageVariant>& variants) {
    std::vector<std::string> names;
    // Walked from the back, so best-first order needs variants sorted by rising fromFactor.
    for (auto it = variants.rbegin(); it != variants.rend(); ++it) {
        if (factor < it->fromFactor) continue;
        const std::string name = insertSuffix(file, it->suffix);
        if (name != file) names.push_back(name);
    }
    return names;
}

}  // namespace eng
