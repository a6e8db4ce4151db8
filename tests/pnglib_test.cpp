/*
 * Checks the readers that pull size and format out of JPEG and PNG headers, using pictures made on
 * the spot by real encoders and then cut, patched or padded. The helpers at the top build the
 * bytes, find frame markers and wrap a prefix for the in-memory readers; the fixture writes the
 * same bytes into a scratch Documents directory for the file readers. A JPEG read has three
 * outcomes to tell apart: an error message, a record, or neither. Expected cut points are computed
 * from the marker offsets found in the encoded picture, so they follow the encoder's output.
 */
#include "shell/pngLib.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "service_fixtures.h"
#include "tests/picture_fixtures.h"

namespace fs = std::filesystem;
using shell::pngLib::JpegInfo;
using shell::pngLib::PngInfo;
using pictures::Bytes;

namespace {

// Real pictures, written by the reference encoders with a pattern in them.
Bytes encodeJpeg(int width, int height, int components, bool progressive, const Bytes* app1 = nullptr) {
    // One component gives greyscale and any other count gives RGB. A null app1 is the default and
    // is handed on as it is; a non-null one must outlive this call.
    pictures::JpegOptions options;
    options.width = width, options.height = height;
    options.input = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    options.progressive = progressive;
    options.quality = 80;
    options.app1 = app1;
    return pictures::encodeJpeg(options, [](int y, std::span<std::uint8_t> row) {
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(y) * 13) & 0xFF);
    });
}

// High byte first, the order JPEG headers and this Exif block use: 0x0201 becomes 02 01. Bits
// above the lowest 16 are dropped by the casts.
void put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// Splits into two big-endian halves, so 44 becomes 00 00 00 2C.
void put32(Bytes& out, std::uint32_t value) {
    put16(out, value >> 16);
    put16(out, value & 0xFFFF);
}

// An Exif APP1 body whose second directory points at an embedded thumbnail.
Bytes exifWithThumbnail(const Bytes& thumbnail) {
    // Offsets inside the block count from the first 'M', six bytes in, not from the start of the
    // vector. "MM" declares big-endian values, which is why put16 and put32 fit.
    Bytes exif = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 0x2A};
    put32(exif, 8);   // first directory
    put16(exif, 0);   // no entries
    // The first directory takes bytes 8 to 13: a two-byte count and this four-byte link. The next
    // one therefore starts at 14.
    put32(exif, 14);  // then the thumbnail's directory
    put16(exif, 2);
    put16(exif, 0x0201);  // where the thumbnail starts
    put16(exif, 4);
    put32(exif, 1);
    // The second directory runs from 14 to 43: count 2, two entries of 12 bytes, link 4. The
    // thumbnail follows at 44; adding an entry would move it by 12 and this number with it.
    put32(exif, 44);
    put16(exif, 0x0202);  // and its length
    put16(exif, 4);
    put32(exif, 1);
    put32(exif, static_cast<std::uint32_t>(thumbnail.size()));
    // A zero link ends the chain of directories.
    put32(exif, 0);
    exif.insert(exif.end(), thumbnail.begin(), thumbnail.end());
    return exif;
}

Bytes encodePng(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType, int interlace) {
    // The row span is in bytes, not pixels, so one pattern serves every bit depth and colour type
    // used here.
    return pictures::encodePng({width, height, bitDepth, colorType, interlace}, [](int y, std::span<std::uint8_t> row) {
        for (std::size_t x = 0; x < row.size(); ++x) row[x] = static_cast<std::uint8_t>(x * 3 + static_cast<std::size_t>(y));
    });
}

// Offsets of every SOF0 and SOF2 marker in a picture, first to last.
std::vector<std::size_t> frameMarkers(const Bytes& bytes) {
    // Looks at each byte pair without following segment lengths, so it also finds the frame marker
    // of a thumbnail buried in an Exif segment. Writing the bound as i + 1 keeps an empty picture
    // from wrapping around, which size() - 1 would do.
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) offsets.push_back(i);
    }
    return offsets;
}

// An exact-size copy, so that a read past the end is a heap overflow the sanitizer sees.
shell::pngLib::JpegResult jpegFromPrefix(const Bytes& bytes, std::size_t length) {
    // The length must not exceed the size of the bytes; callers loop up to size() at most.
    Bytes prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    return shell::pngLib::jpegInfoFromBytes(prefix);
}

shell::pngLib::PngResult pngFromPrefix(const Bytes& bytes, std::size_t length) {
    Bytes prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    return shell::pngLib::pngInfoFromBytes(prefix);
}

// What a JPEG read should give: a failure message, or a record (absent = the empty record).
struct JpegExpectation {
    // Empty when the read did not fail. Together with an absent info this describes the empty
    // record, which is a result in its own right and not an error.
    std::string error;
    std::optional<JpegInfo> info;
};

// Comparing both fields exactly means a failure that still carried a record, or a record with a
// message beside it, would not pass.
void expectJpeg(const shell::pngLib::JpegResult& result, const JpegExpectation& expected) {
    EXPECT_EQ(result.error, expected.error);
    EXPECT_EQ(result.info, expected.info);
}

const JpegExpectation soiFailure{std::string(shell::pngLib::soiMessage), std::nullopt};
const JpegExpectation app0Failure{std::string(shell::pngLib::app0Message), std::nullopt};
const JpegExpectation emptyRecord{};
// Height comes before width here, the order of the JPEG frame header, while encodeJpeg takes width
// first. encodeJpeg(33, 17, ...) is thus expected as record(8, 17, 33).
JpegExpectation record(int bitDepth, int height, int width) { return {{}, JpegInfo{bitDepth, height, width}}; }

class PngLibTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        fs::create_directories(root() / "resources");
    }

    void writeDocument(const std::string& name, const Bytes& bytes) {
        // Does nothing when the directory exists, so a test can call this in a loop. Opening the
        // stream truncates the old file, which matters when a shorter picture follows a longer one
        // under the same name.
        fs::create_directories(documents());
        std::ofstream out(documents() / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Reads the bytes both from a file and from memory; the two must agree.
    void expectJpegBothWays(const Bytes& bytes, const JpegExpectation& expected) {
        writeDocument("picture.jpg", bytes);
        expectJpeg(shell::pngLib::getJpegInfo("picture.jpg", eng::Dir::Documents), expected);
        expectJpeg(jpegFromPrefix(bytes, bytes.size()), expected);
    }
};

TEST_F(PngLibTest, JpegGivesTheFrameSizeOfRealPictures) {
    const Bytes grey = encodeJpeg(33, 17, 1, false);
    // The edge worth having: the usual APP0 length and a marker at an odd offset.
    ASSERT_EQ(grey[4] * 256 + grey[5], 16);
    // Later tests take element 0 as the main frame of this same picture, which holds only while
    // there is a single marker.
    ASSERT_EQ(frameMarkers(grey).size(), 1u);
    ASSERT_EQ(frameMarkers(grey)[0] % 2, 1u);

    const Bytes progressive = encodeJpeg(640, 480, 3, true);
    // Makes sure the encoder really wrote a SOF2 frame; otherwise the progressive case would
    // quietly repeat the baseline one.
    ASSERT_EQ(progressive[frameMarkers(progressive).back() + 1], 0xC2);

    const Bytes thumbnail = encodeJpeg(160, 120, 3, false);
    const Bytes exif = exifWithThumbnail(thumbnail);
    const Bytes withThumbnail = encodeJpeg(400, 300, 3, false, &exif);
    // Two markers prove the thumbnail is inside the file. The expected 300 by 400 then shows that
    // the later frame wins over the 120 by 160 one found first.
    ASSERT_EQ(frameMarkers(withThumbnail).size(), 2u);

    struct Case {
        const char* name;
        Bytes bytes;
        JpegExpectation expected;
    };
    const Case cases[] = {
        {"grey baseline", grey, record(8, 17, 33)},
        {"colour baseline", encodeJpeg(385, 320, 3, false), record(8, 320, 385)},
        {"progressive", progressive, record(8, 480, 640)},
        {"thumbnail before the main frame", withThumbnail, record(8, 300, 400)},
        {"wide", encodeJpeg(1000, 8, 3, true), record(8, 8, 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectJpegBothWays(c.bytes, c.expected);
    }
}

TEST_F(PngLibTest, JpegCutAtEveryPointNeverReadsPastItsEnd) {
    const Bytes grey = encodeJpeg(33, 17, 1, false);
    const std::size_t sof = frameMarkers(grey)[0];
    // Runs to size() inclusive, so the uncut picture is the last step.
    for (std::size_t cut = 0; cut <= grey.size(); ++cut) {
        SCOPED_TRACE(cut);
        // SOI needs 2 bytes and the APP0 marker 2 more. From there on a cut is no error, just an
        // empty record, until the frame header is complete: marker 2, length 2, bit depth 1,
        // height 2 and width 2 make the 9.
        JpegExpectation expected = cut < 2 ? soiFailure : cut < 4 ? app0Failure : cut < sof + 9 ? emptyRecord : record(8, 17, 33);
        expectJpeg(jpegFromPrefix(grey, cut), expected);
        Bytes prefix(grey.begin(), grey.begin() + static_cast<std::ptrdiff_t>(cut));
        writeDocument("cut.jpg", prefix);
        expectJpeg(shell::pngLib::getJpegInfo("cut.jpg", eng::Dir::Documents), expected);
    }
}

TEST_F(PngLibTest, JpegWithThumbnailCutAtEveryPointGivesTheLastCompleteFrame) {
    const Bytes exif = exifWithThumbnail(encodeJpeg(48, 36, 3, false));
    const Bytes picture = encodeJpeg(200, 150, 3, false, &exif);
    // The Exif segment precedes the main frame header, so the thumbnail's marker is the first of
    // the two.
    const std::size_t thumbnailSof = frameMarkers(picture)[0];
    const std::size_t mainSof = frameMarkers(picture)[1];
    // Shorter cuts end in the SOI and APP0 errors that the plain picture already covers.
    for (std::size_t cut = 4; cut <= picture.size(); ++cut) {
        SCOPED_TRACE(cut);
        // The last marker found decides, even when its fields are cut off. Up to mainSof + 1 bytes
        // the thumbnail's record stands; with the main marker's two bytes present but fewer than
        // 9, the result falls back to empty instead of keeping the thumbnail; at 9 the main frame
        // is read.
        JpegExpectation expected = cut < thumbnailSof + 9 ? emptyRecord
                                   : cut < mainSof + 2    ? record(8, 36, 48)
                                   : cut < mainSof + 9    ? emptyRecord
                                                          : record(8, 150, 200);
        expectJpeg(jpegFromPrefix(picture, cut), expected);
    }
}

TEST_F(PngLibTest, JpegWithLyingOrDamagedHeaders) {
    const Bytes grey = encodeJpeg(33, 17, 1, false);
    const std::size_t sof = frameMarkers(grey)[0];
    // Bytes 4 and 5 hold the APP0 length, right after SOI and the APP0 marker.
    auto withAppLength = [&](unsigned length) {
        Bytes bytes = grey;
        bytes[4] = static_cast<std::uint8_t>(length >> 8);
        bytes[5] = static_cast<std::uint8_t>(length);
        return bytes;
    };
    auto replaced = [&](std::size_t at, std::uint8_t value) {
        Bytes bytes = grey;
        bytes[at] = value;
        return bytes;
    };
    // Puts bytes in front of the picture, moving SOI to the offset given by their count.
    auto prefixed = [&](Bytes lead) {
        lead.insert(lead.end(), grey.begin(), grey.end());
        return lead;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        JpegExpectation expected;
    };
    // The SOI search moves in steps of two, so one junk byte hides it and two do not. The frame
    // search goes byte by byte from offset 2 plus the APP0 length: length sof - 2 starts it right
    // on the marker and finds it, while sof - 1 starts one byte later and misses it. Lengths 0 and
    // 3 start it early, which does no harm. SOF1 does not count as a frame, and the frame header's
    // own length field is not consulted.
    const Case cases[] = {
        {"empty file", {}, soiFailure},
        {"one byte", {0xFF}, soiFailure},
        {"not a picture", {'h', 'e', 'l', 'l', 'o', '!'}, soiFailure},
        {"SOI only at an odd offset", prefixed({0x00}), soiFailure},
        {"SOI at an even offset after junk", prefixed({0x00, 0x00}), record(8, 17, 33)},
        {"ends right after SOI", {0xFF, 0xD8}, app0Failure},
        {"ends inside the APP0 marker", {0xFF, 0xD8, 0xFF}, app0Failure},
        {"Exif segment first", replaced(3, 0xE1), app0Failure},
        {"ends before the APP0 length", {0xFF, 0xD8, 0xFF, 0xE0}, emptyRecord},
        {"ends inside the APP0 length", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}, emptyRecord},
        {"APP0 length 0", withAppLength(0), record(8, 17, 33)},
        {"APP0 length 3", withAppLength(3), record(8, 17, 33)},
        {"APP0 length past the end of the file", withAppLength(0xFFFF), emptyRecord},
        {"APP0 length ending exactly at the frame marker", withAppLength(static_cast<unsigned>(sof - 2)), record(8, 17, 33)},
        {"APP0 length skipping the frame marker", withAppLength(static_cast<unsigned>(sof - 1)), emptyRecord},
        {"only an extended frame header (SOF1)", replaced(sof + 1, 0xC1), emptyRecord},
        {"frame header length lies", replaced(sof + 2, 0xFF), record(8, 17, 33)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectJpegBothWays(c.bytes, c.expected);
    }
}

// The searches run over the file in windows; a marker split between two of
// them still counts.
TEST_F(PngLibTest, JpegFrameMarkerOnAWindowBoundary) {
    // The gap is the distance from the start of the frame search to the marker. Gap 65535 puts FF
    // on the last of the first 65536 bytes and C2 on the byte after; 131071 does the same one
    // window later. The neighbouring values put the marker wholly on one side.
    for (std::size_t gap : {65533u, 65534u, 65535u, 65536u, 131070u, 131071u, 131072u}) {
        SCOPED_TRACE(gap);
        Bytes bytes = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
        // The search starts at 2 plus the APP0 length of 0x10, which is 18. The zero filler
        // contains no FF that could pass for a marker.
        bytes.resize(18 + gap, 0x00);
        // A SOF2 header that stops right after its width: bit depth 0x0C is 12, height 0x0140 is
        // 320, width 0x0280 is 640.
        bytes.insert(bytes.end(), {0xFF, 0xC2, 0x00, 0x11, 0x0C, 0x01, 0x40, 0x02, 0x80});
        expectJpegBothWays(bytes, record(12, 320, 640));
    }
}

TEST_F(PngLibTest, FileThatCannotBeOpenedGivesTheFileSystemsReason) {
    auto missingJpeg = shell::pngLib::getJpegInfo("missing.jpg", eng::Dir::Documents);
    auto missingPng = shell::pngLib::getPngInfo("missing.png", eng::Dir::Documents);
    // The message must carry both the file name and the system's reason; its exact wording around
    // them is left open.
    for (const std::string& error : {missingJpeg.error, missingPng.error}) {
        EXPECT_NE(error.find("missing."), std::string::npos) << error;
        EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    }
    EXPECT_FALSE(missingJpeg.info);
    EXPECT_FALSE(missingPng.info);

    // On Linux a directory can be opened for reading and fails at the first read, so this covers
    // an error that comes after a successful open.
    fs::create_directories(documents() / "folder.png");
    auto folder = shell::pngLib::getPngInfo("folder.png", eng::Dir::Documents);
    EXPECT_NE(folder.error.find("Is a directory"), std::string::npos) << folder.error;
}

TEST_F(PngLibTest, PngGivesTheHeaderOfRealPictures) {
    struct Case {
        const char* name;
        Bytes bytes;
        PngInfo expected;
    };
    // Expected values start with width, height, bit depth and colour type, and end with the
    // interlace method, 1 for Adam7. The width 70000 is 0x11170; a reader keeping just two bytes
    // would report 4464.
    const Case cases[] = {
        {"interlaced photo", encodePng(385, 320, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7), {385, 320, 8, 2, 0, 1}},
        {"wider than two bytes", encodePng(70000, 1, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE), {70000, 1, 1, 0, 0, 0}},
        {"palette", encodePng(3, 5, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE), {3, 5, 4, 3, 0, 0}},
        {"16-bit with alpha", encodePng(2, 2, 16, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7), {2, 2, 16, 6, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeDocument("picture.png", c.bytes);
        auto fromFile = shell::pngLib::getPngInfo("picture.png", eng::Dir::Documents);
        EXPECT_EQ(fromFile.error, "");
        // An absent info compares unequal to any value, so this also checks that there is one.
        EXPECT_EQ(fromFile.info, c.expected);
        EXPECT_EQ(pngFromPrefix(c.bytes, c.bytes.size()).info, c.expected);
    }
}

TEST_F(PngLibTest, PngCutAtEveryPointNeedsOnlyItsFirst29Bytes) {
    const Bytes picture = encodePng(385, 320, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7);
    for (std::size_t cut = 0; cut <= 64; ++cut) {
        SCOPED_TRACE(cut);
        auto result = pngFromPrefix(picture, cut);
        // Four signature bytes are enough to get past the first error. The header then needs 8
        // bytes of signature, 4 of length, 4 of "IHDR" and 13 of data, 29 in total; the checksum
        // after it is not required.
        if (cut < 4) {
            EXPECT_EQ(result.error, shell::pngLib::pngMessage);
        } else if (cut < 29) {
            EXPECT_EQ(result.error, shell::pngLib::ihdrMessage);
        } else {
            EXPECT_EQ(result.error, "");
            EXPECT_EQ(result.info, (PngInfo{385, 320, 8, 2, 0, 1}));
        }
        EXPECT_EQ(result.info.has_value(), cut >= 29);
    }
}

TEST_F(PngLibTest, PngFailures) {
    const Bytes picture = encodePng(4, 4, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE);
    // Splitting after the 8-byte signature and adding one byte moves "IHDR" from offset 12 to 13.
    // The signature stays intact, so the failure has to be the IHDR one.
    Bytes misaligned(picture.begin(), picture.begin() + 8);
    misaligned.push_back(0);  // pushes "IHDR" off the four-byte steps
    misaligned.insert(misaligned.end(), picture.begin() + 8, picture.end());
    Bytes wrongSignature = picture;
    wrongSignature[3] = 'X';
    struct Case {
        const char* name;
        Bytes bytes;
        std::string_view error;
    };
    const Case cases[] = {
        {"empty file", {}, shell::pngLib::pngMessage},
        {"shorter than the signature", {0x89, 'P', 'N'}, shell::pngLib::pngMessage},
        {"wrong signature", wrongSignature, shell::pngLib::pngMessage},
        {"a JPEG", encodeJpeg(8, 8, 1, false), shell::pngLib::pngMessage},
        {"signature only", {0x89, 'P', 'N', 'G'}, shell::pngLib::ihdrMessage},
        {"IHDR off the four-byte steps", misaligned, shell::pngLib::ihdrMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeDocument("bad.png", c.bytes);
        auto fromFile = shell::pngLib::getPngInfo("bad.png", eng::Dir::Documents);
        EXPECT_EQ(fromFile.error, c.error);
        EXPECT_FALSE(fromFile.info);
        EXPECT_EQ(pngFromPrefix(c.bytes, c.bytes.size()).error, c.error);
    }
}

TEST_F(PngLibTest, ReadsFromTheResourceDirectoryByDefault) {
    const Bytes png = encodePng(385, 320, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7);
    const Bytes jpeg = encodeJpeg(64, 32, 3, false);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read below.
    std::ofstream(root() / "resources" / "art.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::ofstream(root() / "resources" / "art.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    EXPECT_EQ(shell::pngLib::getPngInfo("art.png").info, (PngInfo{385, 320, 8, 2, 0, 1}));
    EXPECT_EQ(shell::pngLib::getJpegInfo("art.jpg").info, (JpegInfo{8, 32, 64}));
    // The file exists in resources but not in Documents, so this shows that a named directory is
    // not backed up by the default one.
    EXPECT_TRUE(shell::pngLib::getPngInfo("art.png", eng::Dir::Documents).failed());
}

}  // namespace
