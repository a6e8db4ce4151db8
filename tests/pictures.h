#pragma once
// Pictures for tests: real photographs (Debian's mate-backgrounds, which
// scripts/setup.sh installs) cut to the shapes a test needs, and an EXIF
// orientation put into a JPEG's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/bitmap.h"
#include "engine/sdl/sdl_backend.h"

namespace testpictures {

// A photograph of a flower, 1600 x 1203, and of a ladybird on a stem, 2560 x 1600.
inline const std::filesystem::path kFlower = "/usr/share/backgrounds/mate/nature/FreshFlower.jpg";
inline const std::filesystem::path kLadyBird = "/usr/share/backgrounds/mate/nature/LadyBird.jpg";

// The JPEG with an EXIF block saying how the camera was held, put right after its start marker.
inline std::string withOrientation(const std::string& jpeg, int orientation) {
    const unsigned char tiff[] = {'M', 'M', 0, 42, 0, 0, 0, 8,                        // header, IFD at 8
                                  0, 1,                                              // one entry
                                  0x01, 0x12, 0, 3, 0, 0, 0, 1,                      // Orientation, SHORT, 1
                                  0, static_cast<unsigned char>(orientation), 0, 0,  // its value
                                  0, 0, 0, 0};                                       // no next IFD
    const std::string payload = std::string("Exif\0\0", 6) + std::string(reinterpret_cast<const char*>(tiff), sizeof tiff);
    const std::size_t length = payload.size() + 2;
    std::string segment = "\xFF\xE1";
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

// The rectangle (x, y, w, h) of the picture.
// The middle w x h of the photograph, saved as a JPEG at path.
inline std::optional<eng::Bitmap> photoCut(const std::filesystem::path& photo, int w, int h,
                                           const std::filesystem::path& path) {
    const auto whole = eng::sdl::decodeImageFile(photo.string());
    if (!whole || whole->width < w || whole->height < h) {
        ADD_FAILURE() << "cannot read the photograph " << photo << " (package mate-backgrounds)";
        return std::nullopt;
    }
    eng::Bitmap middle = eng::middleOf(*whole, w, h);
    if (!eng::sdl::saveJpegFile(middle, path.string(), 95)) {
        ADD_FAILURE() << "cannot write " << path;
        return std::nullopt;
    }
    return middle;
}

}  // namespace testpictures
