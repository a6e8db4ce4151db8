// The jigsaw fits together: every piece placed at full size on its target
// shows the picture the help picture shows beneath it, and the finished
// board is the photo itself. Also the engine's cut of a frame that reaches
// past the photo's edge.
#include <cstring>
#include <map>
#include <stdexcept>

#include "engine/sdl/sdl_backend.h"
#include "play/piecesheet.h"
#include "play_fixture.h"
#include "shell/game.h"

namespace playtest {
namespace {

// How far across piece k shows its part of the picture from where the help
// picture shows it: half a unit either way (piece 24 of 24: 1.5 units).
float acrossOffset(const play::PieceRow& p) {
    return static_cast<float>(p.targetPoint.x - p.referenceOffset.across) - p.frame.width / 2.0f -
           static_cast<float>(p.frame.x) - 95.5f;
}

int greenAt(const eng::Bitmap& shot, const eng::Fit& fit, float x, float y) {
    return shot.pixel(static_cast<int>(x * fit.factor + fit.offsetX), static_cast<int>(y * fit.factor + fit.offsetY))[1];
}

class PlayPicture : public PlayFixture {
protected:
    void showOnly(const std::function<bool(const eng::Object&)>& shown) {
        for (const auto& child : scene().children()) child->visible = shown(*child);
    }
    static bool isPiece(const eng::Object& o) { return o.name.rfind("piece", 0) == 0; }

    // Where piece k lies wholly: on its mask, a unit from any edge of it.
    bool inside(const eng::Object& piece, float x, float y) {
        for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            if (!piece.contains(x + static_cast<float>(dx), y + static_cast<float>(dy))) return false;
        return true;
    }

    // Each placed piece alone shows what the help picture shows there, moved
    // by the piece's own offset across.
    void expectEachPieceShowsItsPart() {
        const auto& fit = rt().fit();
        const float step = 1;  // content units
        std::map<float, eng::Bitmap> pictures;  // the help picture alone, by offset across
        auto help = find("help");
        const float helpX = help->x;
        for (int k = 1; k <= pieceCount(); ++k) {
            const float offset = acrossOffset(play::pieceTable(pieceCount()).piece(k));
            if (pictures.count(offset)) continue;
            showOnly([](const eng::Object& o) { return o.name == "help"; });
            help->alpha = 1;
            help->x = helpX + offset;
            pictures[offset] = app->shot();
        }
        help->x = helpX;
        for (int k = 1; k <= pieceCount(); ++k) {
            auto& p = piece(k);
            showOnly([&](const eng::Object& o) { return &o == &p; });
            const eng::Bitmap alone = app->shot();
            const eng::Bitmap& picture = pictures[acrossOffset(play::pieceTable(pieceCount()).piece(k))];
            std::vector<int> diffs;
            const float w = p.width * p.xScale, h = p.height * p.yScale;
            const float left = p.x - p.anchorX * w, top = p.y - p.anchorY * h;
            for (float y = std::max(top, 1.0f) + step / 2; y < std::min(top + h, 319.0f); y += step)
                for (float x = std::max(left, 96.0f) + step / 2; x < std::min(left + w, 480.0f); x += step)
                    if (inside(p, x, y)) diffs.push_back(std::abs(greenAt(alone, fit, x, y) - greenAt(picture, fit, x, y)));
            ASSERT_GT(diffs.size(), 500u) << "piece " << k;
            std::sort(diffs.begin(), diffs.end());
            EXPECT_LE(diffs[diffs.size() / 2], 2) << "piece " << k;
            EXPECT_LE(diffs[diffs.size() * 95 / 100], 8) << "piece " << k;
        }
    }

    // All the pieces together leave no gap: over black and over white, every
    // point of the picture comes out nearly the same.
    void expectNoGaps() {
        const auto& fit = rt().fit();
        showOnly(isPiece);
        const eng::Bitmap overBlack = app->shot();
        auto white = eng::newRect(nullptr, 240, 160, 480, 320);
        scene().insertAt(0, white);
        const eng::Bitmap overWhite = app->shot();
        white->removeSelf();
        int worst = 0;
        for (float y = 1.25f; y < 319; y += 0.5f)
            for (float x = 97.25f; x < 479; x += 0.5f)
                worst = std::max(worst, greenAt(overWhite, fit, x, y) - greenAt(overBlack, fit, x, y));
        EXPECT_LE(worst, 3);  // nothing of what lies beneath shows through a seam
    }
};

// A real photograph: a crop of the wanted size from the middle of one of the
// desktop backgrounds that set-up installs.
eng::Bitmap photograph(int width, int height) {
    const auto decoded = eng::sdl::decodeImageFile("/usr/share/backgrounds/mate/nature/LadyBird.jpg");
    if (!decoded || decoded->width < width || decoded->height < height)
        throw std::runtime_error("the LadyBird photograph (package mate-backgrounds) is missing or too small");
    eng::Bitmap crop(width, height);
    const int left = (decoded->width - width) / 2, top = (decoded->height - height) / 2;
    for (int y = 0; y < height; ++y)
        std::memcpy(crop.pixel(0, y), decoded->pixel(left, top + y), static_cast<std::size_t>(width) * 4);
    return crop;
}

// Screen pixels where the finished board differs from the photo, at a set
// where one photo pixel lands on one screen pixel. Each board pixel must be
// the photo pixel that one of the pieces covering it shows there (within a
// few levels), and where only one piece covers it, exactly that pixel.
class FinishedBoard {
public:
    FinishedBoard(int width, int height) : width_(width), low_(Plane(width, height)), high_(Plane(width, height)) {
        for (auto& plane : {&low_, &high_}) plane->assign(static_cast<std::size_t>(width) * height * 3, -1);
        cover_.assign(static_cast<std::size_t>(width) * height, 0);
    }

    // Piece `image`, cut from `frame` of the photo, one photo pixel per screen pixel.
    void addPiece(const eng::Object& image, const play::SheetFrame& frame, const eng::Bitmap& photo,
                  const eng::Fit& fit) {
        const float perPixel = 1 / fit.factor;  // content units per screen pixel
        const float w = image.width * image.xScale, h = image.height * image.yScale;
        const int left = static_cast<int>(std::lround((image.x - image.anchorX * w) * fit.factor + fit.offsetX));
        const int top = static_cast<int>(std::lround((image.y - image.anchorY * h) * fit.factor + fit.offsetY));
        const auto& mask = *image.mask();
        for (int py = 0; py < frame.height; ++py)
            for (int px = 0; px < frame.width; ++px) {
                const int sx = left + px, sy = top + py;
                if (sx < 0 || sy < 0 || sx >= width_ || sy >= static_cast<int>(cover_.size()) / width_) continue;
                float lx, ly;
                image.toLocal((static_cast<float>(sx) + 0.5f - fit.offsetX) * perPixel,
                              (static_cast<float>(sy) + 0.5f - fit.offsetY) * perPixel, lx, ly);
                const float mx = lx - (image.width / 2 + image.maskX) + static_cast<float>(mask.width) / 2;
                const float my = ly - (image.height / 2 + image.maskY) + static_cast<float>(mask.height) / 2;
                if (mask.at(static_cast<int>(std::floor(mx)), static_cast<int>(std::floor(my))) == 0) continue;
                const std::uint8_t* shown = photo.pixel(frame.x + px, frame.y + py);
                const std::size_t at = static_cast<std::size_t>(sy) * width_ + sx;
                ++cover_[at];
                for (int ch = 0; ch < 3; ++ch) {
                    int& lo = low_[at * 3 + ch];
                    int& hi = high_[at * 3 + ch];
                    lo = lo < 0 ? shown[ch] : std::min(lo, static_cast<int>(shown[ch]));
                    hi = std::max(hi, static_cast<int>(shown[ch]));
                }
            }
    }

    struct Misses {
        int uncovered = 0, offSingle = 0, offSeam = 0, worstSingle = 0, worstSeam = 0;
    };
    Misses compare(const eng::Bitmap& shot, int x0, int y0, int x1, int y1, int tolerance) const {
        Misses m;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * width_ + x;
                if (cover_[at] == 0) {
                    ++m.uncovered;
                    continue;
                }
                int off = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    const int v = shot.pixel(x, y)[ch];
                    off = std::max({off, low_[at * 3 + ch] - v, v - high_[at * 3 + ch]});
                }
                if (cover_[at] == 1) {
                    m.worstSingle = std::max(m.worstSingle, off);
                    m.offSingle += off > 0;
                } else {
                    m.worstSeam = std::max(m.worstSeam, off);
                    m.offSeam += off > tolerance;
                }
            }
        return m;
    }

private:
    using Plane = std::vector<int>;
    int width_;
    Plane low_, high_;
    std::vector<int> cover_;
};

TEST_F(PlayPicture, TheFinishedBoardIsThePhotograph) {
    struct Case {
        double pieces;
        int windowWidth, windowHeight, factor;
        bool decodedAhead;  // the art and masks decoded on a worker before the visit
    } cases[] = {
        {9, 960, 640, 2, false},    {16, 960, 640, 2, true},    {24, 960, 640, 2, false},
        {12, 1920, 1280, 4, false}, {24, 1920, 1280, 4, true},
    };
    for (const Case& c : cases) {
        const int photoWidth = 385 * c.factor, photoHeight = 320 * c.factor;
        SCOPED_TRACE(std::to_string(static_cast<int>(c.pieces)) + " pieces at " + std::to_string(c.windowWidth));
        PlayOptions o;
        o.pieces = c.pieces, o.help = false, o.outline = false, o.writePhoto = false;
        o.windowWidth = c.windowWidth, o.windowHeight = c.windowHeight;
        prepare(o);
        savePhoto(static_cast<int>(o.slot), photograph(photoWidth, photoHeight));
        if (c.decodedAhead) puzzle1::decodeAhead();
        enter();
        placeAll();
        ASSERT_EQ(plays("applause.wav"), 1);
        // The photo as the game decodes it: JPEG noise is the same for both.
        const auto photo = eng::sdl::decodeImageFile(
            eng::pathFor(shell::slotPhotoName(static_cast<int>(o.slot)), eng::Dir::Documents).string());
        ASSERT_TRUE(photo);
        ASSERT_EQ(photo->width, photoWidth);
        showOnly(isPiece);
        const eng::Bitmap shot = app->shot();
        const eng::Fit& fit = rt().fit();
        ASSERT_EQ(fit.factor * static_cast<float>(displayScale()), 1.0f);  // one photo pixel per screen pixel
        FinishedBoard board(shot.width, shot.height);
        const play::PieceSheet& sheet = play::pieceSheet(pieceCount(), c.factor);
        for (int k = 1; k <= pieceCount(); ++k)
            board.addPiece(piece(k), sheet.frames[static_cast<std::size_t>(k - 1)], *photo, fit);
        // The board: x 96 to 480, y 0 to 320 in content units.
        const auto at = [&](float u, float offset) { return static_cast<int>(std::lround(u * fit.factor + offset)); };
        const auto misses = board.compare(shot, at(96, fit.offsetX), at(0, fit.offsetY), at(480, fit.offsetX),
                                          at(320, fit.offsetY), 3);
        EXPECT_EQ(misses.uncovered, 0);
        EXPECT_EQ(misses.offSingle, 0) << "worst " << misses.worstSingle;
        EXPECT_EQ(misses.offSeam, 0) << "worst " << misses.worstSeam;
    }
}

TEST_F(PlayPicture, ThePlacedPiecesFitTogetherIntoThePicture) {
    struct Case {
        double pieces;
        int windowWidth, windowHeight, photoWidth, photoHeight;
    } cases[] = {
        {9, 960, 640, 770, 640},    {12, 960, 640, 770, 640},  {16, 960, 640, 770, 640},
        {20, 960, 640, 770, 640},   {24, 960, 640, 770, 640},  {24, 1440, 960, 1540, 1280},
        {20, 960, 640, 1155, 960},  // photo and sheet pixels do not match one to one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.pieces)) + " pieces at " + std::to_string(c.windowWidth) +
                     ", photo " + std::to_string(c.photoWidth));
        PlayOptions o;
        o.pieces = c.pieces, o.outline = false;
        o.windowWidth = c.windowWidth, o.windowHeight = c.windowHeight;
        o.photoWidth = c.photoWidth, o.photoHeight = c.photoHeight;
        visit(o);
        placeAll();
        ASSERT_EQ(plays("applause.wav"), 1);
        expectNoGaps();
        expectEachPieceShowsItsPart();
    }
}

TEST_F(PlayPicture, TheHelpPictureShowsFaintlyOverTheBoard) {
    visit();
    showOnly([](const eng::Object& o) { return o.name == "board"; });
    const eng::Bitmap board = app->shot();
    showOnly([](const eng::Object& o) { return o.name == "help"; });
    find("help")->alpha = 1;
    const eng::Bitmap photo = app->shot();
    find("help")->alpha = 0.3f;
    showOnly([](const eng::Object& o) { return o.name == "board" || o.name == "help"; });
    const eng::Bitmap both = app->shot();
    int worst = 0;
    for (int y = 10; y < 630; y += 7)
        for (int x = 200; x < 950; x += 7)
            for (int ch = 0; ch < 3; ++ch) {
                const double expected = 0.3 * photo.pixel(x, y)[ch] + 0.7 * board.pixel(x, y)[ch];
                worst = std::max(worst, static_cast<int>(std::lround(std::fabs(both.pixel(x, y)[ch] - expected))));
            }
    EXPECT_LE(worst, 3);
}

// A masked cut of a frame that reaches past the bottom of its picture keeps
// the frame's scale: the part inside shows the picture as it is and the part
// outside shows nothing.
TEST_F(PlayPicture, ACutPastThePicturesEdgeIsNotStretched) {
    app = std::make_unique<HeadlessApp>(480, 320);
    eng::Bitmap picture(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(y * 6), p[1] = 200, p[2] = 0, p[3] = 255;
        }
    ASSERT_TRUE(rt().backend().savePng(picture, eng::pathFor("stripes.png", eng::Dir::Documents).string()));
    eng::Bitmap white(40, 40);
    for (auto& v : white.rgba) v = 255;
    ASSERT_TRUE(rt().backend().savePng(white, eng::pathFor("allwhite.png", eng::Dir::Documents).string()));
    eng::ImageSheetData data;
    eng::SheetFrame frame;
    frame.x = 0, frame.y = 20, frame.width = 40, frame.height = 40;  // rows 20 to 60 of a 40-row picture
    data.frames.push_back(frame);
    data.sheetContentWidth = 40, data.sheetContentHeight = 40;
    auto sheet = eng::newImageSheet("stripes.png", eng::Dir::Documents, data);
    ASSERT_TRUE(sheet);
    auto image = eng::newImage(nullptr, sheet, 1);
    image->anchorX = image->anchorY = 0;
    image->x = 100, image->y = 100;
    image->setMask(eng::loadMask("allwhite.png", eng::Dir::Documents));
    const eng::Bitmap shot = app->shot();
    for (int y = 0; y < 20; ++y) {
        // Content row y of the image shows picture row 20 + y.
        EXPECT_NEAR(shot.pixel(120, 100 + y)[0], (20 + y) * 6, 2) << y;
        EXPECT_NEAR(shot.pixel(120, 100 + y)[1], 200, 2) << y;
    }
    for (int y = 21; y < 40; ++y) EXPECT_EQ(shot.pixel(120, 100 + y)[1], 0) << y;
    EXPECT_TRUE(image->contains(120, 130));  // the mask, not the picture, decides what takes touches
}

// Only what the mask lets through is cut, and a mask pixel scales the
// picture's opacity: half a mask over half-transparent pixels shows a quarter.
TEST_F(PlayPicture, TheCutScalesEachPixelsOpacityByItsMask) {
    app = std::make_unique<HeadlessApp>(480, 320);
    eng::Bitmap picture(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = 255, p[1] = 255, p[2] = 255, p[3] = x < 20 ? 255 : 128;
        }
    ASSERT_TRUE(rt().backend().savePng(picture, eng::pathFor("halfclear.png", eng::Dir::Documents).string()));
    eng::Bitmap mask(40, 40);  // black, with a grey square at (10..30, 10..30)
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const std::uint8_t v = (x >= 10 && x < 30 && y >= 10 && y < 30) ? 128 : 0;
            std::uint8_t* p = mask.pixel(x, y);
            p[0] = p[1] = p[2] = v, p[3] = 255;
        }
    ASSERT_TRUE(rt().backend().savePng(mask, eng::pathFor("square.png", eng::Dir::Documents).string()));
    eng::ImageSheetData data;
    eng::SheetFrame frame;
    frame.width = 40, frame.height = 40;
    data.frames.push_back(frame);
    data.sheetContentWidth = 40, data.sheetContentHeight = 40;
    auto sheet = eng::newImageSheet("halfclear.png", eng::Dir::Documents, data);
    auto image = eng::newImage(nullptr, sheet, 1);
    image->anchorX = image->anchorY = 0;
    image->x = 100, image->y = 100;
    image->setMask(eng::loadMask("square.png", eng::Dir::Documents));
    EXPECT_LT(image->srcW, 40);  // the black border is left out of the cut
    const eng::Bitmap shot = app->shot();
    EXPECT_NEAR(shot.pixel(115, 115)[0], 128, 2);  // opaque pixel, mask 128
    EXPECT_NEAR(shot.pixel(125, 115)[0], 64, 2);   // half-clear pixel, mask 128
    EXPECT_EQ(shot.pixel(105, 115)[0], 0);
    EXPECT_EQ(shot.pixel(135, 135)[0], 0);
    EXPECT_TRUE(image->contains(115, 115));
    EXPECT_FALSE(image->contains(105, 115));
}

}  // namespace
}  // namespace playtest
