/*
 * Builds small JPEG byte streams by hand and checks what eng::jpeg::readLayout reports for each:
 * how the file ends and, once enough of the frame header is there, the picture's size. Payloads
 * are wrapped into marker segments, and picture joins the constant parts into one complete file.
 * The first test feeds named variations, whole, cut and malformed; the second cuts one picture at
 * each shorter length. Cut positions are computed from the sizes of the parts, so both tests
 * depend on the order in which picture joins them.
 */
#include "engine/jpeg.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace {

using eng::jpeg::Ending;
using eng::jpeg::FrameSize;
using Bytes = std::vector<std::uint8_t>;

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The count must not exceed bytes.size(), as nothing here checks it; 0 gives an empty vector. The
// braces pick the vector's iterator-range constructor.
Bytes firstBytes(const Bytes& bytes, std::size_t count) { return {bytes.begin(), bytes.begin() + count}; }

// JPEG stores 16-bit numbers high byte first: 320 is 0x0140, so high gives 0x01 and low 0x40. Bits
// above the sixteenth are dropped.
std::uint8_t high(std::size_t value) { return static_cast<std::uint8_t>(value >> 8); }
std::uint8_t low(std::size_t value) { return static_cast<std::uint8_t>(value); }

// A marker and its segment; the length counts its own two bytes.
Bytes segment(std::uint8_t code, const Bytes& payload) {
    return join({{0xFF, code, high(payload.size() + 2), low(payload.size() + 2)}, payload});
}

// A frame header for three 8-bit components.
Bytes frame(std::uint8_t code, int width, int height) {
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    // Height goes before width, the reverse of the parameters. The component count, 3, is the
    // tenth byte of the whole segment: two marker bytes, two of length, one of precision and four
    // of size precede it. The 15 payload bytes make a segment of 19.
    return segment(code, {8, high(h), low(h), high(w), low(w), 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
}

const Bytes kStart = {0xFF, 0xD8};
const Bytes kApp0 = segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
// A Huffman table: its code C4 lies among the frame header codes but is none.
const Bytes kTable = segment(0xC4, {0x00, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05});
const Bytes kScanHeader = segment(0xDA, {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});
// Coded data with an escaped 0xFF and a restart marker: neither ends the scan.
const Bytes kScanData = {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56};
const Bytes kEnd = {0xFF, 0xD9};

Bytes picture(const Bytes& frameHeader) { return join({kStart, kApp0, frameHeader, kTable, kScanHeader, kScanData, kEnd}); }

TEST(JpegLayout, FrameSizeAndEndingOfEachKindOfFile) {
    const Bytes baseline = picture(frame(0xC0, 320, 240));
    const Bytes withoutEnd = firstBytes(baseline, baseline.size() - kEnd.size());
    // 2 bytes of start marker and 18 of kApp0 put the frame header at offset 20.
    const std::size_t frameAt = kStart.size() + kApp0.size();
    struct Case {
        const char* name;
        Bytes bytes;
        Ending ending;
        std::optional<FrameSize> frame;
    };
    // In the cuts, frameAt + 9 stops just before the component count, so no size is expected,
    // while frameAt + 19 holds the whole frame header. A malformed case keeps the size only if the
    // frame header came before the bad bytes.
    const Case cases[] = {
        {"baseline", baseline, Ending::Whole, FrameSize{320, 240}},
        {"progressive", picture(frame(0xC2, 640, 480)), Ending::Whole, FrameSize{640, 480}},
        {"table before the frame header", join({kStart, kTable, frame(0xC1, 64, 48), kScanHeader, kScanData, kEnd}),
         Ending::Whole, FrameSize{64, 48}},
        {"the first of two frame headers counts",
         join({kStart, frame(0xC0, 100, 50), frame(0xC2, 7, 9), kScanHeader, kScanData, kEnd}), Ending::Whole,
         FrameSize{100, 50}},
        {"fill bytes before a marker", join({kStart, {0xFF, 0xFF, 0xFF}, frame(0xC0, 100, 50), kScanHeader, kEnd}),
         Ending::Whole, FrameSize{100, 50}},
        {"bytes after the end marker", join({baseline, {0x00, 0x17}}), Ending::Whole, FrameSize{320, 240}},
        {"cut inside the frame header", firstBytes(baseline, frameAt + 9), Ending::CutInHeaders, std::nullopt},
        {"cut after the frame header", firstBytes(baseline, frameAt + 19), Ending::CutInHeaders, FrameSize{320, 240}},
        {"scan header longer than the file", firstBytes(baseline, baseline.size() - kScanData.size() - kEnd.size() - 1),
         Ending::CutInHeaders, FrameSize{320, 240}},
        {"cut inside the scan", withoutEnd, Ending::CutInScan, FrameSize{320, 240}},
        {"segment length 1", join({kStart, {0xFF, 0xE0, 0x00, 0x01}, frame(0xC0, 100, 50), kScanHeader, kEnd}),
         Ending::Malformed, std::nullopt},
        {"scan header length 0", join({kStart, frame(0xC0, 100, 50), {0xFF, 0xDA, 0x00, 0x00}, kScanData, kEnd}),
         Ending::Malformed, FrameSize{100, 50}},
        {"a byte where a marker belongs", join({kStart, kApp0, {0x00}, frame(0xC0, 100, 50), kScanHeader, kEnd}),
         Ending::Malformed, std::nullopt},
        {"end marker before any scan", join({kStart, kApp0, kEnd, frame(0xC0, 100, 50), kScanHeader, kEnd}),
         Ending::Malformed, std::nullopt},
        {"a PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}, Ending::NotJpeg, std::nullopt},
        {"start marker and one byte", {0xFF, 0xD8, 0xFF}, Ending::NotJpeg, std::nullopt},
        {"empty", {}, Ending::NotJpeg, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::jpeg::Layout layout = eng::jpeg::readLayout(c.bytes);
        EXPECT_EQ(layout.ending, c.ending);
        EXPECT_EQ(layout.frame, c.frame);
    }
}

// Every cut of a whole picture is told apart from the whole, by where it falls;
// the frame size is there exactly from the cut that holds its component count.
TEST(JpegLayout, EveryCutOfAPictureEndsWhereItWasCut) {
    const Bytes whole = picture(frame(0xC0, 320, 240));
    // 20 + 10 = 30 bytes: the shortest cut that includes the component count. At 29 the height and
    // width are complete, yet no size is expected.
    const std::size_t frameCounted = kStart.size() + kApp0.size() + 10;
    // The offset just past the scan header. A cut exactly here has all headers and no coded data,
    // and already counts as cut in the scan.
    const std::size_t scanAt = whole.size() - kScanData.size() - kEnd.size();
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        const eng::jpeg::Layout layout = eng::jpeg::readLayout(firstBytes(whole, size));
        // Four bytes are the least taken for a JPEG: the start marker and a full marker after it.
        // The longest cut ends on the end marker's lone 0xFF, which still leaves the scan
        // unfinished.
        const Ending expected = size < 4 ? Ending::NotJpeg : size < scanAt ? Ending::CutInHeaders : Ending::CutInScan;
        EXPECT_EQ(layout.ending, expected);
        EXPECT_EQ(layout.frame, size < frameCounted ? std::nullopt : std::optional(FrameSize{320, 240}));
    }
}

}  // namespace
