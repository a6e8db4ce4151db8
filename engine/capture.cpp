#include "engine/capture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "engine/jpeg.h"
#include "engine/runtime.h"

namespace eng {

namespace {

int devicePixel(float units, float factor, float offset) {
    return static_cast<int>(std::lround(offset + units * factor));
}

// Whether the file holds a JPEG that runs on to its end marker. An encoder
// may say it wrote a file that a full disk cut short.
bool wholeJpeg(const std::filesystem::path& file) {
    const auto bytes = readFile(file);
    if (!bytes) return false;
    const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    return jpeg::readLayout(span).ending == jpeg::Ending::Whole;
}

}  // namespace

Bitmap captureContent(float x, float y, float width, float height) {
    Runtime& r = rt();
    Backend& backend = r.backend();
    const Fit& fit = r.fit();
    const int x0 = std::max(devicePixel(x, fit.factor, fit.offsetX), 0);
    const int y0 = std::max(devicePixel(y, fit.factor, fit.offsetY), 0);
    const int x1 = std::min(devicePixel(x + width, fit.factor, fit.offsetX), backend.outputWidth());
    const int y1 = std::min(devicePixel(y + height, fit.factor, fit.offsetY), backend.outputHeight());
    if (x1 <= x0 || y1 <= y0) return Bitmap();

    r.drawFrame(false);
    Bitmap shot = backend.readPixels(x0, y0, x1 - x0, y1 - y0);
    // Put the whole frame, overlay included, back on the screen.
    r.render();
    return shot;
}

bool saveJpegAtomically(const Bitmap& picture, const std::filesystem::path& path) {
    if (picture.empty() || !Runtime::exists()) return false;
    return writeAtomically(path, [&picture](const std::filesystem::path& temporary) {
        return rt().backend().saveJpeg(picture, temporary.string(), kJpegQuality) && wholeJpeg(temporary);
    });
}

bool saveJpeg(const Bitmap& picture, const std::string& file, Dir dir) {
    return saveJpegAtomically(picture, pathFor(file, dir));
}

}  // namespace eng
