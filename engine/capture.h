#pragma once
// Screen capture: the pixels under a content rectangle, at the screen's own
// resolution, and saving pictures as JPEG files.
#include <filesystem>
#include <string>

#include "engine/bitmap.h"
#include "engine/files.h"

namespace eng {

inline constexpr int kJpegQuality = 90;

// Renders the scenes and reads the pixels under the content rectangle: about
// width x factor by height x factor device pixels, letterbox offsets included.
// The overlay (alerts, activity indicator, picker) floats above the app like
// the system's own windows and is not captured. Empty when the rectangle lies
// off the screen.
Bitmap captureContent(float x, float y, float width, float height);

// Writes a JPEG through a temporary file in the same folder, renamed over the
// target once it is read back whole; false when it cannot, and the target is
// then untouched.
bool saveJpegAtomically(const Bitmap& picture, const std::filesystem::path& path);
bool saveJpeg(const Bitmap& picture, const std::string& file, Dir dir);

}  // namespace eng
