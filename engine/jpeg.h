#pragma once
// Walks the marker segments of a JPEG up to its first scan. Those segments
// carry their own lengths, so the frame header can be found and the start of
// the scan reached without decoding anything. Every read stays inside the bytes.
#include <cstdint>
#include <optional>
#include <span>

namespace eng::jpeg {

// Every marker is this byte followed by its code; a run of it before a code is fill.
inline constexpr std::uint8_t kMarker = 0xFF;
inline constexpr std::uint8_t kStartOfImage = 0xD8;
inline constexpr std::uint8_t kEndOfImage = 0xD9;
inline constexpr std::uint8_t kStartOfScan = 0xDA;
inline constexpr std::uint8_t kApp0 = 0xE0;
inline constexpr std::uint8_t kBaselineFrame = 0xC0;
inline constexpr std::uint8_t kProgressiveFrame = 0xC2;

struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize&) const = default;
};

// How the bytes end, seen from the segments.
enum class Ending {
    NotJpeg,       // no start-of-image marker in the first two of at least four bytes
    Whole,         // the segments lead into a scan that runs on to the end marker
    CutInScan,     // the scan starts but the end marker never comes
    CutInHeaders,  // the bytes stop inside the segments before the scan
    Malformed,     // another byte where a marker belongs, a length below 2, or the end before any scan
};

struct Layout {
    Ending ending = Ending::NotJpeg;
    // The declared size of the first frame header before the scan, when the
    // bytes hold it up to its component count; kept however the walk goes on.
    std::optional<FrameSize> frame;
};

Layout readLayout(std::span<const std::uint8_t> bytes);

}  // namespace eng::jpeg
