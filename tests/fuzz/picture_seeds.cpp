// Writes the picture loader's seeds into the folder JIGWELL_PICTURE_SEEDS
// names: small pictures of every kind the loader takes (baseline, progressive,
// grey, CMYK, EXIF-turned JPEGs; plain, interlaced, 16-bit and palette PNGs)
// and the same cut short, so the fuzzer starts from inside each decoder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "tests/picture_fixtures.h"

namespace fs = std::filesystem;
using pictures::Bytes;

namespace {

// Works on bytes, not pixels, so one filler serves every channel count and bit depth. The
// remainder keeps values within 0 to 250: byte 10 of row 3 is (290 + 159) % 251 = 198.
void stripes(int y, std::span<std::uint8_t> row) {
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>((i * 29 + static_cast<std::size_t>(y) * 53) % 251);
}

// Writes the picture twice, whole and as its first two thirds under a "cut-" name; 300 bytes leave
// a cut file of 200.
void write(const fs::path& folder, const std::string& name, const Bytes& whole) {
    pictures::writeBytes(folder / name, whole);
    pictures::writeBytes(folder / ("cut-" + name), Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 2 / 3)));
}

}  // namespace

int main() {
    const char* given = std::getenv("JIGWELL_PICTURE_SEEDS");
    // An unset and an empty variable are treated alike, and the exit comes before any folder is
    // made.
    if (given == nullptr || *given == '\0') {
        std::fprintf(stderr, "JIGWELL_PICTURE_SEEDS names no folder\n");
        return 2;
    }
    const fs::path folder = given;
    fs::create_directories(folder);
    // Passed by address to the two EXIF seeds below, so it has to outlive those calls. In EXIF,
    // orientation 6 means the picture is shown after a quarter turn clockwise, so 24 x 16 stored
    // is 16 x 24 upright.
    const Bytes sideways = pictures::exifOrientation(6);
    write(folder, "baseline.jpg", pictures::encodeJpeg({.width = 24, .height = 16}, stripes));
    write(folder, "progressive.jpg", pictures::encodeJpeg({.width = 24, .height = 16, .progressive = true}, stripes));
    write(folder, "grey.jpg", pictures::encodeJpeg({.width = 16, .height = 16, .input = JCS_GRAYSCALE}, stripes));
    write(folder, "cmyk.jpg", pictures::encodeJpeg({.width = 16, .height = 8, .input = JCS_CMYK, .stored = JCS_CMYK}, stripes));
    // Takes the same CMYK input as the seed above but stores it as YCCK, so a decoder has a colour
    // conversion to undo.
    write(folder, "ycck.jpg", pictures::encodeJpeg({.width = 16, .height = 8, .input = JCS_CMYK, .stored = JCS_YCCK}, stripes));
    write(folder, "exif-turned.jpg", pictures::encodeJpeg({.width = 24, .height = 16, .app1 = &sideways}, stripes));
    write(folder, "exif-first.jpg", pictures::encodeJpeg({.width = 16, .height = 16, .app1 = &sideways, .jfif = false}, stripes));
    write(folder, "plain.png", pictures::encodePng({24, 16}, stripes));
    write(folder, "interlaced.png", pictures::encodePng({24, 16, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7}, stripes));
    write(folder, "deep.png", pictures::encodePng({8, 8, 16, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE}, stripes));
    write(folder, "palette.png", pictures::encodePng({16, 16, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE}, stripes));
    return 0;
}
