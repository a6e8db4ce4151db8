// The one picture loader, as every reader meets it: hostile and odd pictures
// with what each must give, reduced decodes that still cover what the reader
// asked for, and the readers themselves (images and sheets, the home strip,
// the play scene, the camera's import) taking its answer.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/box.h"
#include "engine/camera.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/picture.h"
#include "engine/scenes.h"
#include "engine/sdl/sdl_backend.h"
#include "headless.h"
#include "home/title.h"
#include "play_fixture.h"
#include "service_fixtures.h"
#include "shell/main.h"
#include "shell/pngLib.h"
#include "tests/picture_fixtures.h"

namespace fs = std::filesystem;
using pictures::Bytes;
using pictures::JpegOptions;
using pictures::PngOptions;

namespace {

// The fixtures spell out these same numbers when they fill a picture, so a change here must be
// made there too. The checks compare with a tolerance, because JPEG does not give back exact
// values.
const Rgb kRed{200, 40, 40}, kBlue{40, 60, 200};

// Width and height are overwritten whatever the caller passed; the other options, such as
// progressive or the EXIF block, are kept.
Bytes redJpeg(int width, int height, JpegOptions options = {}) {
    options.width = width, options.height = height;
    return pictures::encodeJpeg(options, pictures::solid({200, 40, 40}));
}

Bytes redPng(int width, int height) {
    return pictures::encodePng({static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)},
                               pictures::solid({200, 40, 40}));
}

// Noise, so the scan is long and a cut lands well inside it.
Bytes busyJpeg() {
    JpegOptions options;
    options.width = 256, options.height = 192;
    return pictures::encodeJpeg(options, [](int y, std::span<std::uint8_t> row) {
        // i counts bytes, not pixels, so the channels of one pixel differ as well. In row 0, byte
        // 1 is 37 and byte 7 is 259 % 251 = 8.
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>((i * 37 + y * 91) % 251);
    });
}

// The red ladybird as a print shop stores it: CMYK, inks inverted as Adobe writes them.
Bytes redInks(J_COLOR_SPACE stored) {
    // Inverted inks mean 255 is no ink at all: the last 255 is an empty black plate, and 200, 40,
    // 40 read straight back as the red that kRed expects. A reader that took them as plain ink
    // amounts would give another colour.
    JpegOptions options;
    options.width = 64, options.height = 48;
    options.input = JCS_CMYK;
    options.stored = stored;
    return pictures::encodeJpeg(options, pictures::solid({200, 40, 40, 255}));
}

// Stored 40 x 20, red above blue; orientation 6 says turn it a quarter clockwise to view.
Bytes sidewaysJpeg() {
    JpegOptions options;
    options.width = 40, options.height = 20;
    // The options hold only a pointer to this block, so it has to stay alive until encodeJpeg has
    // returned.
    const Bytes exif = pictures::exifOrientation(6);
    options.app1 = &exif;
    // Turned clockwise, the stored top row becomes the right-hand column: stored row y lands in
    // upright column 19 - y. Red rows 0 to 9 fill columns 10 to 19, so the case table looks for
    // red at x 15 (stored row 4) and blue at x 4 (stored row 15).
    return pictures::encodeJpeg(options, [](int y, std::span<std::uint8_t> row) {
        pictures::solid(y < 10 ? std::vector<std::uint8_t>{200, 40, 40} : std::vector<std::uint8_t>{40, 60, 200})(y, row);
    });
}

// Without the JFIF block the EXIF one leads the file. Orientation 1 means as stored, so the size
// stays 64 x 48 and only the order of the blocks is under test.
Bytes exifFirstJpeg() {
    JpegOptions options;
    options.jfif = false;
    const Bytes exif = pictures::exifOrientation(1);
    options.app1 = &exif;
    return redJpeg(64, 48, options);
}

// Keeps the first length bytes, or all of them if there are fewer, then adds the tail. With
// kEndMarker as the tail the file ends properly although its scan is incomplete, so looking at the
// last two bytes would not reveal the cut.
Bytes cut(const Bytes& bytes, std::size_t length, const Bytes& tail = {}) {
    Bytes out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(length, bytes.size())));
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

Bytes withBadIdatCrc(Bytes png) {
    // Finds the first data chunk by its four letters. The bound is written as i + 8 < size rather
    // than size - 8 because the size is unsigned and would wrap round for a very short input.
    for (std::size_t i = 0; i + 8 < png.size(); ++i)
        if (png[i] == 'I' && png[i + 1] == 'D' && png[i + 2] == 'A' && png[i + 3] == 'T') {
            // The letters take i to i + 3, so i + 6 is the third byte of the chunk's data. The
            // data changes while the stored checksum stays, and the two no longer agree.
            png[i + 6] ^= 0x55;
            break;
        }
    return png;
}

const Bytes kEndMarker = {0xFF, 0xD9};
// A few bytes that claim a vast picture: 65000 x 65000 at three bytes a pixel would be over 12 GB.
// The refusal has to come from the claimed size or the absent data, before such a buffer is
// filled.
const Bytes kHugeJpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0xFD, 0xE8, 0xFD, 0xE8, 3, 1, 0x22,
                         0,    2,    0x11, 1,    3, 0x11, 1, 0xFF, 0xD9};
const Bytes kHugePng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D',
                        'R',  0,   0,   0xEA, 0x60, 0,    0,    0xEA, 0x60, 8, 6, 0, 0, 0};

struct Point {
    int x, y;
    Rgb colour;
};

// The size must match exactly; the colours at the points only nearly.
struct Accepted {
    int width, height;
    std::vector<Point> points;
};

// The cases fill this by position, so reordering the fields means rewriting the table. The request
// is a width, a height and a bound on the texture size; {} asks for no particular size.
struct PictureCase {
    const char* name;
    const char* file;
    Bytes bytes;
    eng::PictureRequest request;
    std::optional<Accepted> expected;  // none: refused
};

// GoogleTest builds a fresh fixture for each test, so every test starts with its own HeadlessApp.
class PictureLoader : public ::testing::Test {
protected:
    HeadlessApp app;
    fs::path write(const char* file, const Bytes& bytes) {
        const fs::path path = app.root() / file;
        pictures::writeBytes(path, bytes);
        return path;
    }
};

TEST_F(PictureLoader, EachPictureGivesItsResultWhoeverReadsIt) {
    const Bytes busy = busyJpeg();
    const Bytes png = redPng(64, 48);
    // The strip's expected size follows the backend's limit instead of a fixed number. With a
    // limit of 8192 it is 8192 wide and 200 * 8192 / 20000 = 81 high, rounded down. Its sample at
    // y 50 needs a limit of at least 5100, or the row would lie outside the picture.
    const int largest = app.rt().backend().maxTextureSize();
    const std::vector<Point> red = {{32, 24, kRed}};
    // For the reduced cases, take 1600 x 1280. One eighth is 200 x 160, too small for 385 x 320,
    // so a JPEG uses two eighths, 400 x 320. One pixel more, 401, pushes it to three eighths, 600
    // x 480, while a PNG, which only halves, must go back to 800 x 640. The PNG without its end
    // chunk loses 12 bytes: length, type and checksum of an empty chunk.
    const std::vector<PictureCase> cases = {
        {"empty file", "empty.jpg", {}, {}, std::nullopt},
        {"not a picture", "letter.jpg", Bytes{'D', 'e', 'a', 'r', ' ', 'c', 'a', 'm'}, {}, std::nullopt},
        {"JPEG cut in its scan", "cut.jpg", cut(busy, busy.size() * 3 / 5), {}, std::nullopt},
        {"JPEG cut in its scan, end marker put back", "cut-ended.jpg", cut(busy, busy.size() * 3 / 5, kEndMarker), {},
         std::nullopt},
        {"JPEG cut in its headers", "headers.jpg", cut(busy, 120), {}, std::nullopt},
        {"JPEG without its end marker", "unended.jpg", cut(busy, busy.size() - 2), {}, std::nullopt},
        {"PNG cut in its data", "cut.png", cut(png, png.size() / 2), {}, std::nullopt},
        {"PNG without its end chunk", "unended.png", cut(png, png.size() - 12), {}, std::nullopt},
        {"PNG with a damaged data chunk", "crc.png", withBadIdatCrc(png), {}, std::nullopt},
        {"JPEG claiming 65000 x 65000", "huge.jpg", kHugeJpeg, {}, std::nullopt},
        {"PNG claiming 60000 x 60000", "huge.png", kHugePng, {}, std::nullopt},
        {"PNG named .jpg", "png.jpg", png, {}, Accepted{64, 48, red}},
        {"JPEG named .png", "jpeg.png", redJpeg(64, 48), {}, Accepted{64, 48, red}},
        {"1 x 1 JPEG", "dot.jpg", redJpeg(1, 1), {385, 320, 0}, Accepted{1, 1, {{0, 0, kRed}}}},
        {"1 x 1 PNG", "dot.png", redPng(1, 1), {385, 320, 0}, Accepted{1, 1, {{0, 0, kRed}}}},
        {"20000 x 200 strip", "strip.jpg", redJpeg(20000, 200), {385, 320, 0},
         Accepted{largest, 200 * largest / 20000, {{largest / 2, 50, kRed}}}},
        {"CMYK JPEG", "cmyk.jpg", redInks(JCS_CMYK), {}, Accepted{64, 48, red}},
        {"YCCK JPEG", "ycck.jpg", redInks(JCS_YCCK), {}, Accepted{64, 48, red}},
        {"progressive JPEG", "progressive.jpg", redJpeg(64, 48, JpegOptions{.progressive = true}), {},
         Accepted{64, 48, red}},
        {"Exif-first JPEG", "exif-first.jpg", exifFirstJpeg(), {}, Accepted{64, 48, red}},
        {"EXIF-turned JPEG", "sideways.jpg", sidewaysJpeg(), {}, Accepted{20, 40, {{15, 20, kRed}, {4, 20, kBlue}}}},
        {"grey JPEG", "grey.jpg",
         pictures::encodeJpeg({.width = 8, .height = 8, .input = JCS_GRAYSCALE}, pictures::solid({128})), {},
         Accepted{8, 8, {{4, 4, {128, 128, 128}}}}},
        {"interlaced PNG", "interlaced.png",
         pictures::encodePng({64, 48, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7}, pictures::solid({200, 40, 40})),
         {}, Accepted{64, 48, red}},
        {"16-bit PNG", "deep.png",
         pictures::encodePng({8, 8, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE},
                             pictures::solid({200, 200, 40, 40, 40, 40})),
         {}, Accepted{8, 8, {{4, 4, kRed}}}},
        // A reduced decode covers what was asked: a JPEG by eighths, a PNG by halves.
        {"large JPEG for a small place", "large.jpg", redJpeg(1600, 1280), {385, 320, 0}, Accepted{400, 320, {{200, 160, kRed}}}},
        {"large PNG for a small place", "large.png", redPng(1600, 1280), {385, 320, 0}, Accepted{400, 320, {{200, 160, kRed}}}},
        {"large JPEG for a place just over a quarter", "over.jpg", redJpeg(1600, 1280), {401, 320, 0},
         Accepted{600, 480, {{300, 240, kRed}}}},
        {"large PNG for a place just over a quarter", "over.png", redPng(1600, 1280), {401, 320, 0},
         Accepted{800, 640, {{400, 320, kRed}}}},
        {"large JPEG for three quarters of it", "three-quarters.jpg", redJpeg(1600, 1280), {1200, 960, 0},
         Accepted{1200, 960, {{600, 480, kRed}}}},
        {"large JPEG for its own size", "whole.jpg", redJpeg(1600, 1280), {1600, 1280, 0},
         Accepted{1600, 1280, {{800, 640, kRed}}}},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = write(c.file, c.bytes);
        std::string refusal;
        const auto picture = app.rt().loadPicture(path, c.request, &refusal);
        // Both must agree on whether there is a picture at all. A mismatch ends the whole test,
        // since the lines below read both values; the later cases then do not run.
        ASSERT_EQ(picture.has_value(), c.expected.has_value()) << refusal;
        if (!picture) {
            // A refusal must also say why.
            EXPECT_FALSE(refusal.empty());
            continue;
        }
        EXPECT_EQ(picture->width, c.expected->width);
        EXPECT_EQ(picture->height, c.expected->height);
        for (const Point& p : c.expected->points) expectPixelNear(pixelAt(*picture, p.x, p.y), p.colour, 12, c.name);
    }
}

// The header reader keeps its own rules for its own callers: it still
// refuses the Exif-first picture the loader takes.
TEST_F(PictureLoader, HeaderReaderStaysAsItWas) {
    // The file is written into the app's root, so the resource directory has to point there for a
    // lookup by name to find it.
    eng::setDirectories(eng::defaultDirectories(app.root(), app.root()));
    write("exif-first.jpg", exifFirstJpeg());
    // The two checks belong together: the second shows the file is there and readable, so the
    // first cannot be passing merely because nothing was found.
    EXPECT_TRUE(shell::pngLib::getJpegInfo("exif-first.jpg", eng::Dir::Resource).failed());
    EXPECT_TRUE(app.rt().pictureReadable("exif-first.jpg", eng::Dir::Resource));
}

// The size each decoder reduces to on its way: the smallest of its
// reductions that still covers the request, then the largest texture's bound.
TEST(DecodeSize, TheSmallestReductionThatCoversTheRequest) {
    // Three kinds of decoder: one that scales by eighths, one that halves repeatedly up to a step
    // of 65536, and one that always decodes in full.
    const eng::Reductions eighths{.eighths = true}, halves{.mostStep = 1 << 16}, none{};
    struct Case {
        const char* name;
        int sourceWidth, sourceHeight;
        eng::PictureRequest request;
        eng::Reductions reductions;
        // Width, height, then the reduction as numerator and denominator: {2079, 1080, 6, 8} is
        // six eighths of 2772 x 1440.
        eng::DecodeSize expected;
    };
    // Sides round up: three eighths of 2772 is 1039.5, which gives 1040, so a request for 1041
    // needs four eighths. Halving for 40 x 20 stops at 1/64, 44 x 23, because 1/128 would be only
    // 22 wide. In the last case the bound makes the target 8192 x 81; three eighths is 7500 wide
    // and falls short, so the decoder gives 10000 x 100 and the result is then brought down to
    // 8192 x 81.
    const Case cases[] = {
        {"the splash at the 3x set", 2772, 1440, {2079, 1080, 0}, eighths, {2079, 1080, 6, 8}},
        {"the splash at the 2x set", 2772, 1440, {1386, 720, 0}, eighths, {1386, 720, 4, 8}},
        {"a side rounded up", 2772, 1440, {1040, 540, 0}, eighths, {1040, 540, 3, 8}},
        {"one pixel over three eighths", 2772, 1440, {1041, 540, 0}, eighths, {1386, 720, 4, 8}},
        {"the file's own size", 2772, 1440, {2772, 1440, 0}, eighths, {2772, 1440, 8, 8}},
        {"more than the file has", 2772, 1440, {4000, 3000, 0}, eighths, {2772, 1440, 8, 8}},
        {"a dot", 2772, 1440, {1, 1, 0}, eighths, {347, 180, 1, 8}},
        {"no request", 2772, 1440, {}, eighths, {2772, 1440, 1, 1}},
        {"halves for the same place", 2772, 1440, {2079, 1080, 0}, halves, {2772, 1440, 1, 1}},
        {"halves down far", 2772, 1440, {40, 20, 0}, halves, {44, 23, 1, 64}},
        {"a decoder that reduces nothing", 2772, 1440, {40, 20, 0}, none, {2772, 1440, 1, 1}},
        {"bounded by the largest texture", 20000, 200, {385, 320, 8192}, eighths, {8192, 81, 4, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eng::decodeSize(c.sourceWidth, c.sourceHeight, c.request, c.reductions), c.expected);
    }
}

TEST_F(PictureLoader, ARequestTurnsWithThePicture) {
    // Stored 1280 x 1600 and turned a quarter to view: 1600 x 1280 upright.
    JpegOptions options{.width = 1280, .height = 1600};
    const Bytes exif = pictures::exifOrientation(6);
    options.app1 = &exif;
    const fs::path path = write("turned.jpg", pictures::encodeJpeg(options, pictures::solid({200, 40, 40})));
    // The request is in upright terms and must have its sides swapped before a reduction is
    // chosen. Swapped to 320 x 400, two eighths of the stored 1280 x 1600 fits exactly. Unswapped,
    // 320 would not cover 400, three eighths would be taken, and the result would be 600 x 480.
    const auto picture = app.rt().loadPicture(path, {400, 320, 0});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 400);
    EXPECT_EQ(picture->height, 320);
}

// Every EXIF orientation turns the stored pixels upright. Stored 2 wide and
// 3 high, each pixel its own letter:  A B / C D / E F.
TEST(PictureOrientation, EachOfTheEightValuesTurnsTheStoredPixelsUpright) {
    eng::Bitmap stored(2, 3);
    const std::string letters = "ABCDEF";
    // Only the first channel carries the letter. Index 3, D, goes to x 1, y 1.
    for (int i = 0; i < 6; ++i) stored.pixel(i % 2, i / 2)[0] = static_cast<std::uint8_t>(letters[i]);
    struct Case {
        int orientation;
        int width;
        std::string upright;  // row by row
    };
    // To check a row by hand, take orientation 6: the stored left column A, C, E read from the
    // bottom becomes the new top row, E C A, and the right column becomes F D B.
    const Case cases[] = {
        {1, 2, "ABCDEF"},  // as stored
        {2, 2, "BADCFE"},  // mirrored left to right
        {3, 2, "FEDCBA"},  // half a turn
        {4, 2, "EFCDAB"},  // mirrored top to bottom
        {5, 3, "ACEBDF"},  // mirrored along the diagonal from the top left
        {6, 3, "ECAFDB"},  // a quarter turn clockwise
        {7, 3, "FDBECA"},  // mirrored along the other diagonal
        {8, 3, "BDFACE"},  // a quarter turn anticlockwise
        {0, 2, "ABCDEF"},  // no such value: as stored
        {9, 2, "ABCDEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const eng::Bitmap upright = eng::applyOrientation(stored, c.orientation);
        ASSERT_EQ(upright.width, c.width);
        ASSERT_EQ(upright.height, 6 / c.width);
        // Just the values 5 to 8 exchange width and height; the out-of-range 0 and 9 must not.
        EXPECT_EQ(eng::orientationSwapsSides(c.orientation), c.width == 3);
        std::string seen;
        for (int y = 0; y < upright.height; ++y)
            for (int x = 0; x < upright.width; ++x) seen += static_cast<char>(upright.pixel(x, y)[0]);
        EXPECT_EQ(seen, c.upright);
    }
}

// ---- the readers ----

TEST_F(PictureLoader, ARefusedPictureGivesAnImageWithoutTextureAndNoSheet) {
    const Bytes busy = busyJpeg();
    pictures::writeBytes(eng::pathFor("photo3.jpg", eng::Dir::Documents), cut(busy, busy.size() / 2, kEndMarker));
    pictures::writeBytes(eng::pathFor("photo4.jpg", eng::Dir::Documents), redInks(JCS_YCCK));
    eng::ImageSheetData data;
    data.frames.push_back({0, 0, 385, 320});
    data.sheetContentWidth = 385, data.sheetContentHeight = 320;

    // The two constructors report a refusal differently: newImage still returns an object, with a
    // null texture, while newImageSheet returns null itself. Callers have to test the right one.
    auto refused = eng::newImage(nullptr, "photo3.jpg", 385, 320, eng::Dir::Documents);
    EXPECT_EQ(refused->texture, nullptr);
    EXPECT_EQ(eng::newImageSheet("photo3.jpg", eng::Dir::Documents, data), nullptr);
    EXPECT_EQ(app.rt().errorCount(), 0) << "the user's picture is no error of the program";

    auto shown = eng::newImage(nullptr, "photo4.jpg", 385, 320, eng::Dir::Documents);
    EXPECT_NE(shown->texture, nullptr);
    EXPECT_NE(eng::newImageSheet("photo4.jpg", eng::Dir::Documents, data), nullptr);
}

TEST_F(PictureLoader, AnImageIsDecodedNoLargerThanItIsDrawnAndNeverSmaller) {
    // Four times the drawn size, twice the drawn size, and smaller than it.
    const int sizes[][2] = {{1540, 1280}, {770, 640}, {300, 250}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size[0]);
        pictures::writeBytes(eng::pathFor("photo1.jpg", eng::Dir::Documents), redJpeg(size[0], size[1]));
        for (float scale : {1.0f, 0.42f}) {
            auto image = eng::newImage(nullptr, "photo1.jpg", 385, 320, eng::Dir::Documents, scale);
            ASSERT_NE(image->texture, nullptr);
            const float factor = app.rt().fit().factor;
            // A fraction of a pixel still needs a whole one, hence the rounding up. The file's own
            // size caps the wish, because decoding does not enlarge: the 300 x 250 file stays 300
            // wide at scale 1.
            const int wantWidth = std::min(size[0], static_cast<int>(std::ceil(385 * factor * scale)));
            const int wantHeight = std::min(size[1], static_cast<int>(std::ceil(320 * factor * scale)));
            EXPECT_GE(image->texture->width(), wantWidth);
            EXPECT_GE(image->texture->height(), wantHeight);
            // Under twice the need is the allowance for coarse steps. With a fit factor of 1 and
            // scale 0.42, 162 pixels are wanted; the 1540-wide file gives one eighth, 193, which
            // lies between 162 and 324.
            EXPECT_LT(image->texture->width(), 2 * wantWidth);
            EXPECT_LT(image->texture->height(), 2 * wantHeight);
        }
    }
}

// The home strip: a slot whose photo is refused is empty for the visit and
// nothing stored changes; a good photo the header reader would refuse shows.
TEST(PictureReaders, HomeStripShowsWhatTheLoaderTakes) {
    HeadlessApp app;
    const Bytes busy = busyJpeg();
    pictures::writeBytes(eng::pathFor("photo3.jpg", eng::Dir::Documents), cut(busy, busy.size() * 3 / 5));
    pictures::writeBytes(eng::pathFor("photo4.jpg", eng::Dir::Documents), exifFirstJpeg());
    pictures::writeBytes(eng::pathFor("photo5.jpg", eng::Dir::Documents), redInks(JCS_CMYK));
    {
        auto box = eng::Box::open("settings");
        // The defaults go in first, so that the values stored below replace them and not the other
        // way round.
        shell::storeSettingsDefaults(*box);
        for (int slot : {3, 4, 5}) box->store("puzzleactive" + std::to_string(slot), true);
        box->store("puzzleplace", -600);  // slot 5 at x 200
        box->store("filmnotice", true);
        box->store("adsactive3", false);
        ASSERT_TRUE(box->save());
    }
    // Taken after the save and before the scene runs, so the comparison at the end covers whatever
    // the visit itself writes.
    const auto saved = eng::readFile(eng::Box::filePath("settings"));
    app.rt().scenes().registerScene("title", title::new_);
    ASSERT_TRUE(app.rt().scenes().change("title"));
    app.frames(31);
    auto slotPicture = [&](int n) {
        // The cast is unchecked: whatever bears a slot's name must be an Image. A slot that does
        // not exist gives an empty string.
        auto* picture = static_cast<eng::Image*>(app.named("slot" + std::to_string(n)));
        return picture ? picture->file : std::string();
    };
    EXPECT_NE(slotPicture(3), "photo3.jpg") << "a cut photo shows as an empty slot";
    EXPECT_EQ(slotPicture(4), "photo4.jpg") << "an Exif-first photo shows";
    EXPECT_EQ(slotPicture(5), "photo5.jpg");
    const eng::Bitmap shot = app.shot();
    // Sampled from the screen inside slot 5, this shows that the photo is really drawn, not just
    // named, and that its inks were converted.
    expectPixelNear(pixelAt(shot, 200, 161), kRed, 24, "the CMYK photo in its own colours");
    // The refused photo in slot 3 must not switch its slot off on disk.
    EXPECT_EQ(eng::readFile(eng::Box::filePath("settings")), saved);
}

class PlayPhoto : public playtest::PlayFixture {};

// The play scene: a refused photo goes back home, as a missing one does.
TEST_F(PlayPhoto, ARefusedPhotoGoesBackHome) {
    playtest::PlayOptions o;
    // The fixture's own photo is held back; the cut one has to be in place before enter, or this
    // would test a missing photo instead.
    o.writePhoto = false;
    prepare(o);
    const Bytes busy = busyJpeg();
    pictures::writeBytes(eng::pathFor("photo3.jpg", eng::Dir::Documents), cut(busy, busy.size() * 3 / 5, kEndMarker));
    enter(false);
    // One second's worth of frames and a few more, for the scene to give up and change.
    app->frames(shell::config::content().fps + 7);
    // Home is built exactly once, not repeatedly.
    EXPECT_EQ(titleBuilds, 1);
}

// The camera's import: the same rules, and only what the crop view needs is kept.
class PictureImport : public ::testing::Test {
protected:
    HeadlessApp app;
    // Empty means the callback has not run; otherwise it holds what the import reported.
    std::optional<bool> answer;

    std::optional<eng::Bitmap> import(const Bytes& bytes) {
        const fs::path source = app.root() / "shot.jpg";
        pictures::writeBytes(source, bytes);
        eng::CameraDouble camera;
        camera.cameraPicture = source;
        eng::installCameraDouble(camera);
        // Clears the answer of an earlier import in the same test, which would otherwise pass for
        // this one's.
        answer.reset();
        eng::capturePhoto("camerashot.jpg", eng::Dir::Temporary, [this](bool completed) { answer = completed; });
        app.frames(1);
        // No answer and a failed import both return nothing, so a caller who cares which it was
        // must look at answer.
        if (!answer || !*answer) return std::nullopt;
        // Reads back the file the import wrote, so the checks see what the next reader of that
        // file gets.
        return eng::sdl::decodeImageFile(eng::pathFor("camerashot.jpg", eng::Dir::Temporary).string());
    }
};

TEST_F(PictureImport, TakesWhatTheLoaderTakesAtTheSizeTheCropViewNeeds) {
    const Bytes busy = busyJpeg();
    EXPECT_FALSE(import(cut(busy, busy.size() * 3 / 5, kEndMarker))) << "a cut photo, end marker put back";
    // Tests that an answer came, not that it was true: the cut photo must be turned down, not left
    // hanging.
    ASSERT_TRUE(answer);

    const auto cmyk = import(redInks(JCS_CMYK));
    ASSERT_TRUE(cmyk);
    expectPixelNear(pixelAt(*cmyk, 32, 24), kRed, 16, "CMYK import");

    // 480 x 320 content on a 480 x 320 screen: 480 pixels across and down cover it.
    const auto large = import(redJpeg(4000, 3000));
    ASSERT_TRUE(large);
    // Two eighths of 4000 x 3000. One eighth would be 500 x 375, wide enough for 480 but not high
    // enough.
    EXPECT_EQ(large->width, 1000);
    EXPECT_EQ(large->height, 750);
}

}  // namespace
