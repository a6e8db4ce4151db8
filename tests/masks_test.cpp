// Piece masks and outline overlays, read back from the resource directory and
// laid on the board the way the play scene places them: from the per-piece
// tables (frame, anchor, mask offset, target point) at full size.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "play/pieces.h"

namespace {

// JIGWELL_RESOURCE_DIR is a macro the build must define; the readPng paths in these tests are
// joined onto it.
const std::filesystem::path kResources = JIGWELL_RESOURCE_DIR;

// Content units with y growing downwards. The overlay is 388 units wide, so centring it at 290
// puts its left edge at 290 - 194 = 96.
constexpr double kPictureTop = 0, kPictureBottom = 320;
constexpr double kOutlineLeft = 96;  // the overlay is centred at (290, 160)

// A PNG read with cairo, as one channel: gray for masks, alpha or green for outlines.
struct Channel {
    // Rows are stored one after another without padding. at() does no range check, so callers stay
    // within width and height.
    int width = 0, height = 0;
    std::vector<std::uint8_t> values;
    std::uint8_t at(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
};

// When ok is false the three channels are still empty, so a test must assert ok before it reads
// sizes or pixels.
struct ReadPng {
    bool ok = false;
    Channel gray, alpha, green;
};

// Splits the decoded picture into gray, alpha and green. A one-byte A8 surface fills gray and
// alpha and leaves green at zero; otherwise a pixel is taken as a 32-bit word whose green byte
// also serves as gray, which is exact for a gray picture because its three colour bytes are equal.
ReadPng readPng(const std::filesystem::path& file) {
    ReadPng png;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_from_png(file.c_str()), cairo_surface_destroy);
    // Cairo reports a failed read through the status of a non-null error surface, so the status is
    // what has to be tested, not the pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return png;
    const int w = cairo_image_surface_get_width(surface.get()), h = cairo_image_surface_get_height(surface.get());
    // The stride is the byte distance between rows and may exceed the pixel bytes of a row, so
    // source rows are addressed with it while the channels use the bare width.
    const int stride = cairo_image_surface_get_stride(surface.get());
    const cairo_format_t format = cairo_image_surface_get_format(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    for (Channel* c : {&png.gray, &png.alpha, &png.green}) {
        c->width = w;
        c->height = h;
        c->values.resize(static_cast<std::size_t>(w) * h);
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (format == CAIRO_FORMAT_A8) {
                png.gray.values[i] = png.alpha.values[i] = data[y * stride + x];
                continue;
            }
            std::uint32_t pixel;
            // Cairo keeps these pixels as native-endian words, so copying the four bytes into an
            // integer makes the shifts below right on either byte order, without an aliasing cast.
            std::memcpy(&pixel, data + y * stride + 4 * x, 4);
            // Without an ARGB32 format the top byte carries no alpha, so the pixel counts as
            // opaque.
            png.alpha.values[i] = format == CAIRO_FORMAT_ARGB32 ? pixel >> 24 : 255;
            png.green.values[i] = png.gray.values[i] = (pixel >> 8) & 0xFF;
        }
    }
    png.ok = true;
    return png;
}

std::string maskName(int count, int k, int factor) {
    return std::to_string(count) + "p" + std::to_string(k) + "@" + std::to_string(factor) + "x.png";
}

// The board at `factor` pixels per content unit, holding the coverage of
// every placed mask where its piece's image is.
struct Board {
    // Coverage is summed per pixel, so gaps and overlaps can be told apart later: 0 is open, 255
    // covered once, 510 covered twice. Faults met while placing go into problems, and tests must
    // find that list empty before they trust the pixels.
    int factor = 0;
    double originX = 0, originY = -100;  // content point of pixel (0, 0)'s corner
    int width = 0, height = 0;
    std::vector<int> total;          // summed coverage, 255 = covered once
    std::vector<int> owner;          // the piece showing most at each pixel, 0 = none
    std::vector<std::uint8_t> most;  // that piece's coverage
    double pictureLeft = -1e9, pictureRight = 1e9;  // picture edges all rows share
    int shownBelowPicture = 0;       // covered pixels below the picture's lower edge
    std::vector<std::string> problems;

    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * width + x; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    int ownerAt(double contentX, double contentY) const {
        // At factor 2 the content point (10, 20) is pixel (20, 240), since the board starts at y =
        // -100. Rounding down keeps a point just left of or above the board negative; a plain cast
        // would pull it into pixel 0.
        const int x = static_cast<int>(std::floor((contentX - originX) * factor));
        const int y = static_cast<int>(std::floor((contentY - originY) * factor));
        return inside(x, y) ? owner[index(x, y)] : 0;
    }
    double pixelLeft(int x) const { return originX + static_cast<double>(x) / factor; }
    double pixelTop(int y) const { return originY + static_cast<double>(y) / factor; }
};

// Adds one mask to the board. The image's corner comes from target point and anchor, the mask's
// corner within the image from the frame centre and mask offset; both are then turned into board
// pixels. Mask parts outside the image frame are dropped, as nothing is drawn there.
void placeMask(Board& board, const play::PieceRow& p, int k, const Channel& mask) {
    const int f = board.factor;
    const double imageLeft = p.targetPoint.x - p.anchorAcross * p.frame.width;
    const double imageTop = p.targetPoint.y - p.anchorDown * p.frame.height;
    // The mask's top-left corner in the image's unscaled units.
    const int maskLeft = p.frame.width * f / 2 + p.maskOffset.across * f - mask.width / 2;
    // With a mask sized (height + 2 * |offset|) * f, this is 0 for an offset of zero or more and 2
    // * offset * f for a negative one. Height 100, offset -5, f 2: 100 - 10 - 110 = -20, so the
    // first 20 mask rows lie above the image and are clipped.
    const int maskTop = p.frame.height * f / 2 + p.maskOffset.down * f - mask.height / 2;
    const double firstX = (imageLeft - board.originX) * f + maskLeft;
    const double firstY = (imageTop - board.originY) * f + maskTop;
    // A mask lying between pixels could not be summed without resampling, so it is reported and
    // not drawn. At factor 2 a corner at a half unit passes and one at a quarter unit fails. The
    // tolerance absorbs floating-point error, and lround below then gives the exact pixel.
    if (std::abs(firstX - std::round(firstX)) > 1e-6 || std::abs(firstY - std::round(firstY)) > 1e-6) {
        board.problems.push_back("mask " + std::to_string(k) + " does not fall on the board's pixel grid");
        return;
    }
    for (int j = 0; j < mask.height; ++j) {
        const int v = maskTop + j;
        if (v < 0 || v >= p.frame.height * f) continue;  // no image there: nothing shows
        for (int i = 0; i < mask.width; ++i) {
            const int u = maskLeft + i;
            if (u < 0 || u >= p.frame.width * f) continue;
            const std::uint8_t value = mask.at(i, j);
            if (value == 0) continue;
            const int x = static_cast<int>(std::lround(firstX)) + i, y = static_cast<int>(std::lround(firstY)) + j;
            // Stops at the first pixel off the board, which yields one message per mask instead of
            // thousands; pixels already added stay, so the board is unusable once problems is
            // filled.
            if (!board.inside(x, y)) {
                board.problems.push_back("mask " + std::to_string(k) + " reaches off the board");
                return;
            }
            if (board.pixelTop(y) >= kPictureBottom) ++board.shownBelowPicture;
            const std::size_t at = board.index(x, y);
            board.total[at] += value;
            // On a tie the piece placed earlier keeps the pixel. Zero coverage was skipped above,
            // so an owner of 0 really means that no mask shows here.
            if (value > board.most[at]) {
                board.most[at] = value;
                board.owner[at] = k;
            }
        }
    }
    // Frames touching x = 0 or x = 385 bound the picture at the sides. Taking the largest left
    // edge and the smallest right edge leaves the span that the rows have in common, so a row
    // placed slightly further out does not count as a gap in the others.
    if (p.frame.x == 0) board.pictureLeft = std::max(board.pictureLeft, imageLeft);
    if (p.frame.x + p.frame.width == 385) board.pictureRight = std::min(board.pictureRight, imageLeft + p.frame.width);
}

// Builds the board for a count and factor once and shares it, since several tests need the same
// pixels and decoding the masks is slow. The result is const, so one test cannot change what
// another sees.
std::shared_ptr<const Board> placedBoard(int count, int factor) {
    static std::map<std::pair<int, int>, std::shared_ptr<const Board>> boards;
    // A new key inserts a null pointer, which is how the first request is recognised. References
    // into a std::map stay valid, so the finished board can be stored through it at the end.
    auto& cached = boards[{count, factor}];
    if (cached) return cached;
    auto board = std::make_shared<Board>();
    board->factor = factor;
    board->width = 600 * factor;
    board->height = 560 * factor;
    const std::size_t size = static_cast<std::size_t>(board->width) * board->height;
    board->total.assign(size, 0);
    board->owner.assign(size, 0);
    board->most.assign(size, 0);
    const play::PieceTable& table = play::pieceTable(count);
    // Pieces count from 1, which leaves 0 free to mean "no owner" on the board.
    for (int k = 1; k <= count; ++k) {
        const play::PieceRow& p = table.piece(k);
        const ReadPng png = readPng(kResources / maskName(count, k, factor));
        if (!png.ok) {
            // The remaining pieces are still placed; the entry in problems makes the tests that
            // use this board fail.
            board->problems.push_back("cannot read " + maskName(count, k, factor));
            continue;
        }
        placeMask(*board, p, k, png.gray);
    }
    cached = board;
    return cached;
}

// Allows about a quarter of full coverage either way around 255. Two antialiased edges of 128 and
// 128 sum to 256 and pass; 191 is a gap, 321 an overlap.
bool misfit(int total) { return total < 192 || total > 320; }

// The longest straight run, down or across, of pixels inside the picture that
// are left open or covered twice.
int longestMisfitRun(const Board& board) {
    // The whole pixel must lie inside: the top of row y + 1 is the bottom of row y, and likewise
    // for columns. Pixels straddling the picture's edge are only partly covered and would look
    // like gaps.
    const auto inPicture = [&](int x, int y) {
        return board.pixelTop(y) >= kPictureTop && board.pixelTop(y + 1) <= kPictureBottom &&
               board.pixelLeft(x) >= board.pictureLeft && board.pixelLeft(x + 1) <= board.pictureRight;
    };
    const auto bad = [&](int x, int y) { return inPicture(x, y) && misfit(board.total[board.index(x, y)]); };
    int longest = 0;
    // The run restarts with each row and drops to 0 at a good pixel: bad, bad, good, bad counts 1,
    // 2, 0, 1 and gives 2. The second pass goes down the columns, because a thin fault along an
    // upright cut is just one pixel long in any row.
    for (int y = 0; y < board.height; ++y)
        for (int x = 0, run = 0; x < board.width; ++x) longest = std::max(longest, run = bad(x, y) ? run + 1 : 0);
    for (int x = 0; x < board.width; ++x)
        for (int y = 0, run = 0; y < board.height; ++y) longest = std::max(longest, run = bad(x, y) ? run + 1 : 0);
    return longest;
}

// Marks every pixel within `radius` pixels (a square) of a marked one.
std::vector<std::uint8_t> grow(const std::vector<std::uint8_t>& marks, int width, int height, int radius) {
    // Widening across first and then down gives the full square with far less work than stamping
    // it for each mark. A mark at (5, 5) with radius 2 becomes columns 3 to 7 of row 5, then rows
    // 3 to 7 of those columns. Separate buffers keep fresh marks from spreading again.
    std::vector<std::uint8_t> across(marks.size(), 0), out(marks.size(), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (marks[static_cast<std::size_t>(y) * width + x])
                for (int dx = std::max(0, x - radius); dx <= std::min(width - 1, x + radius); ++dx)
                    across[static_cast<std::size_t>(y) * width + dx] = 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (across[static_cast<std::size_t>(y) * width + x])
                for (int dy = std::max(0, y - radius); dy <= std::min(height - 1, y + radius); ++dy)
                    out[static_cast<std::size_t>(dy) * width + x] = 1;
    return out;
}

// The parameter pair is the piece count, then the pixel factor of the mask files.
class PlacedMasks : public testing::TestWithParam<std::pair<int, int>> {
protected:
    int count() const { return GetParam().first; }
    int factor() const { return GetParam().second; }
    const play::PieceTable& table() const { return play::pieceTable(count()); }
};

TEST_P(PlacedMasks, EveryMaskExistsAtItsGeometrysPixelSize) {
    for (int k = 1; k <= count(); ++k) {
        SCOPED_TRACE(maskName(count(), k, factor()));
        const play::PieceRow& p = table().piece(k);
        const ReadPng png = readPng(kResources / maskName(count(), k, factor()));
        ASSERT_TRUE(png.ok);
        // One pixel per image unit over the whole frame, around the mask centre.
        EXPECT_EQ(png.gray.width, (p.frame.width + 2 * std::abs(p.maskOffset.across)) * factor());
        // The mask is centred on the offset, so it needs the offset's size added on both sides to
        // still reach across the frame: height 100, offset -5, factor 2 gives 220 pixels.
        EXPECT_EQ(png.gray.height, (p.frame.height + 2 * std::abs(p.maskOffset.down)) * factor());
        const auto softEdge = std::count_if(png.gray.values.begin(), png.gray.values.end(),
                                            [](std::uint8_t v) { return v > 0 && v < 255; });
        EXPECT_GT(softEdge, 0) << "edges are not antialiased";
    }
}

// Placed at their target points the masks cover the picture once: apart from
// antialiasing, no pixel is left open or covered twice; a fault along a cut
// would show as a run of such pixels as long as the cut.
TEST_P(PlacedMasks, TileThePictureExactlyOnce) {
    const auto board = placedBoard(count(), factor());
    ASSERT_TRUE(board->problems.empty()) << board->problems.front();
    EXPECT_EQ(board->shownBelowPicture, 0) << "masks show below the picture's lower edge";

    int gaps = 0, overlaps = 0, offByMoreThanRounding = 0;
    for (int y = 0; y < board->height; ++y) {
        if (board->pixelTop(y) < kPictureTop || board->pixelTop(y + 1) > kPictureBottom) continue;
        for (int x = 0; x < board->width; ++x) {
            if (board->pixelLeft(x) < board->pictureLeft || board->pixelLeft(x + 1) > board->pictureRight) continue;
            const int total = board->total[board->index(x, y)];
            // Given the bounds in misfit, this means a total below 192 and the next line a total
            // above 320.
            if (misfit(total) && total < 255) ++gaps;
            if (misfit(total) && total > 255) ++overlaps;
            // This count is just printed, not checked; it shows how closely the antialiased edges
            // add up.
            if (std::abs(total - 255) > 3) ++offByMoreThanRounding;
        }
    }
    // A misfit along a cut shows as a run of such pixels following it; lone
    // antialiased pixels do not.
    EXPECT_LT(longestMisfitRun(*board), 2 * factor()) << "pieces do not meet along a cut";
    // The straight length of the inner cuts in pixels, used as a ceiling for stray misfits: on
    // average fewer than one per pixel of cut. With 4 columns and 3 rows, 3 cuts run down the
    // picture and 2 across it.
    const double cutLength = ((table().columns - 1) * (kPictureBottom - kPictureTop) +
                              (table().rows - 1) * (board->pictureRight - board->pictureLeft)) *
                             factor();
    std::printf("[ measure  ] %d pieces @%dx: %d gap pixels, %d overlap pixels, %d off by more than rounding\n",
                count(), factor(), gaps, overlaps, offByMoreThanRounding);
    EXPECT_LT(gaps, cutLength);
    EXPECT_LT(overlaps, cutLength);
}

// Every inner edge of the grid carries one tab: one of its two pieces reaches
// well into the other near the middle of the edge, never both.
TEST_P(PlacedMasks, EachInnerEdgeCarriesOneTab) {
    const auto board = placedBoard(count(), factor());
    ASSERT_TRUE(board->problems.empty()) << board->problems.front();
    const play::PieceTable& t = table();
    const double cellWidth = (board->pictureRight - board->pictureLeft) / t.columns;
    const double cellHeight = (kPictureBottom - kPictureTop) / t.rows;
    const double depth = 8;  // well past the cut, still short of the smallest tab's head
    const double step = 1.0 / factor();
    for (int r = 0; r < t.rows; ++r) {
        for (int c = 0; c < t.columns; ++c) {
            // Pieces are numbered row by row from 1. With 4 columns, row 1 and column 2 give piece
            // 7, whose right neighbour is 8 and lower neighbour 11.
            const int k = r * t.columns + c + 1;
            const double left = board->pictureLeft + c * cellWidth, top = kPictureTop + r * cellHeight;
            if (c + 1 < t.columns) {
                const double cut = left + cellWidth;
                bool intoRight = false, intoLeft = false;
                for (double y = top + cellHeight / 3; y < top + 2 * cellHeight / 3; y += step) {
                    intoRight |= board->ownerAt(cut + depth, y) == k;
                    intoLeft |= board->ownerAt(cut - depth, y) == k + 1;
                }
                // Fails both when neither piece reaches across, so there is no tab, and when both
                // do.
                EXPECT_NE(intoRight, intoLeft) << "edge between pieces " << k << " and " << k + 1;
            }
            if (r + 1 < t.rows) {
                const double cut = top + cellHeight;
                bool intoLower = false, intoUpper = false;
                for (double x = left + cellWidth / 3; x < left + 2 * cellWidth / 3; x += step) {
                    intoLower |= board->ownerAt(x, cut + depth) == k;
                    intoUpper |= board->ownerAt(x, cut - depth) == k + t.columns;
                }
                EXPECT_NE(intoLower, intoUpper) << "edge between pieces " << k << " and " << k + t.columns;
            }
        }
    }
}

// The outline overlay draws the masks' cuts: its bright line lies where the
// placed pieces meet, every cut inside the picture is drawn, and it is
// transparent away from the cuts.
TEST_P(PlacedMasks, OutlineLiesOnTheCuts) {
    const auto board = placedBoard(count(), factor());
    ASSERT_TRUE(board->problems.empty()) << board->problems.front();
    const std::string name = std::to_string(count()) + "outline@" + std::to_string(factor()) + "x.png";
    const ReadPng outline = readPng(kResources / name);
    ASSERT_TRUE(outline.ok) << name;
    ASSERT_EQ(outline.alpha.width, 388 * factor());
    ASSERT_EQ(outline.alpha.height, 320 * factor());

    std::vector<std::uint8_t> cuts(board->total.size(), 0), bright(board->total.size(), 0);
    // The outermost pixels are left out so that the right and lower neighbours exist. A cut is
    // marked on its left or upper side, and only between two pieces; a piece bordering empty board
    // is not a cut.
    for (int y = 1; y + 1 < board->height; ++y) {
        for (int x = 1; x + 1 < board->width; ++x) {
            const int here = board->owner[board->index(x, y)];
            const int right = board->owner[board->index(x + 1, y)], below = board->owner[board->index(x, y + 1)];
            if (here != 0 && ((right != 0 && right != here) || (below != 0 && below != here)))
                cuts[board->index(x, y)] = 1;
        }
    }
    // Shift from overlay pixels to board pixels: at factor 2 it is 192 across and 200 down. The
    // overlay then spans 96 to 484 by 0 to 320 units, well within the board, so the index needs no
    // check.
    const int offsetX = static_cast<int>(std::lround((kOutlineLeft - board->originX) * factor()));
    const int offsetY = static_cast<int>(std::lround((0 - board->originY) * factor()));
    // Picks the core of the line, nearly opaque and high in green; fainter pixels around it are
    // left to the halo check below.
    for (int y = 0; y < outline.alpha.height; ++y)
        for (int x = 0; x < outline.alpha.width; ++x)
            if (outline.alpha.at(x, y) >= 200 && outline.green.at(x, y) >= 180)
                bright[board->index(x + offsetX, y + offsetY)] = 1;

    const int f = factor();
    // Tolerances in board pixels. At factor 2 the line may lie 3 from a cut, paint 6 from a cut,
    // and a cut 4 from the line; at factor 4 these are 4, 10 and 6.
    const auto nearCut = grow(cuts, board->width, board->height, f / 2 + 2);
    const auto nearHalo = grow(cuts, board->width, board->height, 2 * f + 2);
    const auto nearLine = grow(bright, board->width, board->height, f + 2);
    // Away from the picture's outer edges, where the cuts stop.
    const double margin = 3;
    int lineOffCut = 0, cutNotDrawn = 0, paintAwayFromCuts = 0;
    for (int y = 0; y < outline.alpha.height; ++y) {
        for (int x = 0; x < outline.alpha.width; ++x) {
            const int bx = x + offsetX, by = y + offsetY;
            const double cx = board->pixelLeft(bx), cy = board->pixelTop(by);
            if (cx < board->pictureLeft + margin || cx > board->pictureRight - margin || cy < kPictureTop + margin ||
                cy > kPictureBottom - margin)
                continue;
            const std::size_t at = board->index(bx, by);
            // The checks run both ways: a line drawn in the wrong place fails here, while a
            // missing line fails the next one. The last tolerates an alpha of up to 8 as
            // invisible.
            if (bright[at] && !nearCut[at]) ++lineOffCut;
            if (cuts[at] && !nearLine[at]) ++cutNotDrawn;
            if (outline.alpha.at(x, y) > 8 && !nearHalo[at]) ++paintAwayFromCuts;
        }
    }
    EXPECT_EQ(lineOffCut, 0);
    EXPECT_EQ(cutNotDrawn, 0);
    EXPECT_EQ(paintAwayFromCuts, 0);
}

INSTANTIATE_TEST_SUITE_P(AllCounts, PlacedMasks,
                         testing::Values(std::pair{9, 2}, std::pair{9, 4}, std::pair{12, 2}, std::pair{12, 4},
                                         std::pair{16, 2}, std::pair{16, 4}, std::pair{20, 2}, std::pair{20, 4},
                                         std::pair{24, 2}, std::pair{24, 4}),
                         [](const auto& info) {
                             // Gives names such as "9pieces_at2x"; GoogleTest allows only letters,
                             // digits and underscores here, so the "@" of the file names cannot be
                             // used.
                             return std::to_string(info.param.first) + "pieces_at" +
                                    std::to_string(info.param.second) + "x";
                         });

TEST(OutlineOverlay, EveryCountHasPlainAnd2xAnd4xFiles) {
    for (int count : play::kPieceCounts) {
        for (int factor : {1, 2, 4}) {
            const std::string name = std::to_string(count) + "outline" +
                                     (factor == 1 ? std::string() : std::string("@").append(std::to_string(factor)).append("x")) + ".png";
            const ReadPng png = readPng(kResources / name);
            ASSERT_TRUE(png.ok) << name;
            EXPECT_EQ(png.alpha.width, 388 * factor) << name;
            EXPECT_EQ(png.alpha.height, 320 * factor) << name;
            EXPECT_EQ(png.alpha.at(0, 0), 0) << name << " is not transparent off the cuts";
        }
    }
}

}  // namespace
