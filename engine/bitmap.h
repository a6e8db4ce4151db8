#pragma once
// A decoded picture in memory: 8-bit RGBA, straight alpha, rows top to bottom.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace eng {

struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* pixel(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* pixel(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

// The middle w x h of the picture (each at most its own).
inline Bitmap middleOf(const Bitmap& picture, int w, int h) {
    w = std::min(w, picture.width), h = std::min(h, picture.height);
    Bitmap out(w, h);
    const int x0 = (picture.width - w) / 2, y0 = (picture.height - h) / 2;
    for (int y = 0; y < h; ++y) std::copy_n(picture.pixel(x0, y0 + y), 4 * static_cast<std::size_t>(w), out.pixel(0, y));
    return out;
}

}  // namespace eng
