#pragma once
// Reads the pixel size and a few header values of a JPEG or PNG file without
// decoding the picture. Every read is bounded by the file's real length, so a
// truncated file or one whose lengths lie ends the call instead of the game.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/files.h"

namespace shell::pngLib {

// The values of a JPEG's SOF0 or SOF2 frame header.
struct JpegInfo {
    int bitDepth = 0;
    int height = 0;
    int width = 0;

    bool operator==(const JpegInfo&) const = default;
};

// The values of a PNG's IHDR chunk.
struct PngInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int filterMethod = 0;
    int interlaceMethod = 0;

    bool operator==(const PngInfo&) const = default;
};

// A call either fails with a message or gives its record.
struct JpegResult {
    std::string error;              // empty when the call succeeded
    std::optional<JpegInfo> info;   // absent on success is the empty record: no frame header found

    bool failed() const { return !error.empty(); }
};

struct PngResult {
    std::string error;              // empty when the call succeeded
    std::optional<PngInfo> info;    // always present on success

    bool failed() const { return !error.empty(); }
};

inline constexpr std::string_view soiMessage = "SOI not found. Are you sure this is a JPEG file?";
inline constexpr std::string_view app0Message = "APP0 Marker not what's expected. Is this really a JPEG file?";
inline constexpr std::string_view pngMessage = "pngLib only works on PNG files";
inline constexpr std::string_view ihdrMessage = "Reached EOF without finding PNG IHDR chunk";

// fileName is relative to baseDir.
JpegResult getJpegInfo(std::string_view fileName, eng::Dir baseDir = eng::Dir::Resource);
PngResult getPngInfo(std::string_view fileName, eng::Dir baseDir = eng::Dir::Resource);

// The same readers over bytes already in memory.
JpegResult jpegInfoFromBytes(std::span<const std::uint8_t> bytes);
PngResult pngInfoFromBytes(std::span<const std::uint8_t> bytes);

}  // namespace shell::pngLib
