#include "engine/capture.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"

namespace eng {

namespace {

int devicePixel(float units, float factor, float offset) {
    return static_cast<int>(std::lround(offset + units * factor));
}

bool syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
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
    if (picture.empty() || path.filename().empty() || !Runtime::exists()) return false;
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::string temporary = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    ::close(fd);
    const bool written = rt().backend().saveJpeg(picture, temporary, kJpegQuality) && syncFile(temporary);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool saveJpeg(const Bitmap& picture, const std::string& file, Dir dir) {
    return saveJpegAtomically(picture, pathFor(file, dir));
}

}  // namespace eng
