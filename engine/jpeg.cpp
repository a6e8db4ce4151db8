#include "engine/jpeg.h"

#include <cstddef>

#include "engine/bytes.h"

namespace eng::jpeg {

namespace {

// Marker (2), length (2), precision (1), height (2), width (2), component count (1).
constexpr std::size_t kFrameHeaderBytes = 10;

bool startsJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && bytes[0] == kMarker && bytes[1] == kStartOfImage;
}

// Whether a marker code starts a frame header (SOF0 to SOF15). In C0..CF,
// C4 is a Huffman table, CC an arithmetic coding table and C8 reserved.
bool isFrameHeader(std::uint8_t code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Scan data escapes every 0xFF it holds, so the end marker cannot appear early by chance.
bool endMarkerFrom(std::span<const std::uint8_t> bytes, std::size_t from) {
    for (std::size_t i = from; i + 1 < bytes.size(); ++i)
        if (bytes[i] == kMarker && bytes[i + 1] == kEndOfImage) return true;
    return false;
}

// Steps over the segments to the first scan and looks there for the end
// marker, noting the first frame header on the way.
Ending walkSegments(std::span<const std::uint8_t> bytes, std::optional<FrameSize>& frame) {
    std::size_t i = 2;
    for (;;) {
        if (i + 4 > bytes.size()) return Ending::CutInHeaders;
        if (bytes[i] != kMarker) return Ending::Malformed;
        const std::uint8_t code = bytes[i + 1];
        if (code == kMarker) {
            ++i;
            continue;
        }
        if (code == kEndOfImage) return Ending::Malformed;
        if (isFrameHeader(code) && !frame && i + kFrameHeaderBytes <= bytes.size())
            frame = FrameSize{bigEndian16(&bytes[i + 7]), bigEndian16(&bytes[i + 5])};
        const std::size_t length = bigEndian16(&bytes[i + 2]);  // counts its own two bytes
        if (length < 2) return Ending::Malformed;
        i += 2 + length;
        if (code == kStartOfScan) break;
    }
    if (i > bytes.size()) return Ending::CutInHeaders;
    return endMarkerFrom(bytes, i) ? Ending::Whole : Ending::CutInScan;
}

}  // namespace

Layout readLayout(std::span<const std::uint8_t> bytes) {
    Layout layout;
    if (startsJpeg(bytes)) layout.ending = walkSegments(bytes, layout.frame);
    return layout;
}

}  // namespace eng::jpeg
