// Picture decoding: pictures that claim an impossible size are refused before any is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sdl/sdl_backend.h"

namespace {

// The pictures have to be real files, since the decoder is given a path.
std::filesystem::path scratch(const char* name) { return std::filesystem::temp_directory_path() / name; }

void writeBytes(const std::filesystem::path& p, const std::vector<unsigned char>& bytes) {
    // Binary mode keeps the line-end bytes of the PNG signature as they are on every platform.
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(PictureDecoding, HugeDeclaredSizesAreRefusedAndNormalPicturesDecode) {
    // A PNG header declaring 60000 x 60000 pixels, with nothing behind it.
    writeBytes(scratch("jigwell-huge.png"), {0x89, 'P',  'N',  'G',  '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H',
                                             'D',  'R',  0,    0,    0xEA, 0x60, 0,    0,    0xEA, 0x60, 8, 6, 0, 0, 0});
    // A JPEG whose frame header declares 65000 x 65000.
    writeBytes(scratch("jigwell-huge.jpg"), {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0xFD, 0xE8, 0xFD, 0xE8, 3, 1, 0x22,
                                             0,    2,    0x11, 1,    3, 0x11, 1, 0xFF, 0xD9});
    // At four bytes a pixel these would need 14.4 and 16.9 billion bytes. The answer must be an
    // empty result, without an attempt to get that much memory.
    EXPECT_FALSE(eng::sdl::decodeImageFile(scratch("jigwell-huge.png").string()));
    EXPECT_FALSE(eng::sdl::decodeImageFile(scratch("jigwell-huge.jpg").string()));

    eng::Bitmap small(6, 4);
    // This fills all four channels, alpha included, with one even value.
    for (std::size_t i = 0; i < small.rgba.size(); ++i) small.rgba[i] = 200;
    ASSERT_TRUE(eng::sdl::saveJpegFile(small, scratch("jigwell-small.jpg").string(), 90));
    ASSERT_TRUE(eng::sdl::savePngFile(small, scratch("jigwell-small.png").string()));
    for (const char* name : {"jigwell-small.jpg", "jigwell-small.png"}) {
        // The same call has to take both formats, so that the refusals above are not just a
        // decoder that refuses everything. JPEG loses detail, so only the size is compared and not
        // the pixels.
        auto back = eng::sdl::decodeImageFile(scratch(name).string());
        ASSERT_TRUE(back) << name;
        EXPECT_EQ(back->width, 6);
        EXPECT_EQ(back->height, 4);
    }
    for (const char* name : {"jigwell-huge.png", "jigwell-huge.jpg", "jigwell-small.jpg", "jigwell-small.png"})
        std::filesystem::remove(scratch(name));
}

}  // namespace
