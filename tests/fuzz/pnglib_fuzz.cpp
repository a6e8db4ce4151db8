// libFuzzer target for the image header reader: every input is read as a JPEG
// and as a PNG, from memory and from a file, and the two ways must agree.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/files.h"
#include "shell/pngLib.h"

namespace {

namespace pngLib = shell::pngLib;

// The folder for the input file: JIGWELL_FUZZ_SCRATCH, or a fresh one in /tmp.
const std::string& fuzzFolder() {
    static const std::string folder = [] {
        std::string path;
        if (const char* given = std::getenv("JIGWELL_FUZZ_SCRATCH"); given != nullptr && *given != '\0') {
            path = given;
        } else {
            path = "/tmp/jigwell-fuzz-XXXXXX";
            if (mkdtemp(path.data()) == nullptr) std::abort();
        }
        eng::setDirectories({path, path, path});
        return path;
    }();
    return folder;
}

void writeInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream out(fuzzFolder() + "/input", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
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
