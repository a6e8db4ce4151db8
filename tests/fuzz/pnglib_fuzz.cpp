// libFuzzer target for the image header reader: every input is read as a JPEG
// and as a PNG, from memory and from a file, and the two ways must agree.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/files.h"
#include "shell/pngLib.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

namespace pngLib = shell::pngLib;

// The readers find the input file in the temporary directory.
void writeInput(const std::uint8_t* data, std::size_t size) {
    static const bool placed = [] {
        const std::string& folder = fuzzinput::scratchFolder();
        eng::setDirectories({folder, folder, folder});
        return true;
    }();
    (void)placed;
    fuzzinput::writeInput("input", data, size);
}

// A failure carries a message and no record; a PNG success always has one.
void checkShape(const pngLib::JpegResult& jpeg, const pngLib::PngResult& png) {
    if (jpeg.failed() && jpeg.info) std::abort();
    if (png.failed() == png.info.has_value()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    pngLib::JpegResult jpeg = pngLib::jpegInfoFromBytes(bytes);
    pngLib::PngResult png = pngLib::pngInfoFromBytes(bytes);
    checkShape(jpeg, png);

    writeInput(data, size);
    pngLib::JpegResult jpegFile = pngLib::getJpegInfo("input", eng::Dir::Temporary);
    pngLib::PngResult pngFile = pngLib::getPngInfo("input", eng::Dir::Temporary);
    if (jpegFile.error != jpeg.error || jpegFile.info != jpeg.info) std::abort();
    if (pngFile.error != png.error || pngFile.info != png.info) std::abort();
    return 0;
}
