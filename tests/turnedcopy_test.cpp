// The CPU's turned draw: a draw cut by clips comes out as it does whole, it
// covers the pixels its turned rectangle covers with the nearest source
// pixel, it blends with the integer arithmetic of SDL's software blits, and
// bad draws change nothing outside their clip.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/turnedcopy.h"

namespace {

using eng::Bitmap;
using eng::Blend;
using eng::DrawCommand;
using eng::PixelRect;

// Ordered comparisons with NaN are false, so a bounds check written as "w <= 0" lets it through;
// the bad draws below use it for that.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A target of width x height inside a larger picture with a border around
// it, so its rows are longer than its width and a write outside it shows.
struct Canvas {
    // Pixels on each side of the target. Loops that look at the border run from -kBorder to width
    // + kBorder, which is as far as at() may reach.
    static constexpr int kBorder = 3;
    int width, height;
    Bitmap whole;

    // The fill depends only on the position, so two canvases of one size start out equal. The
    // tests rely on this: they compare a drawn canvas with a fresh one to see what changed.
    Canvas(int w, int h) : width(w), height(h), whole(w + 2 * kBorder, h + 2 * kBorder) {
        for (int y = 0; y < whole.height; ++y)
            for (int x = 0; x < whole.width; ++x) {
                std::uint8_t* p = whole.pixel(x, y);
                p[0] = static_cast<std::uint8_t>(x * 13 + y * 7);
                p[1] = static_cast<std::uint8_t>((x * 3) ^ (y * 17));
                // Goes below zero for large x and small y; the cast wraps it modulo 256, which is
                // still a fixed value for that pixel.
                p[2] = static_cast<std::uint8_t>(200 - x * 5 + y * 3);
                // Alpha varies from pixel to pixel too, so a draw that wrongly touches only the
                // target's alpha shows.
                p[3] = static_cast<std::uint8_t>(x * y * 5 + 60);
            }
    }
    // Points into this canvas's own pixels, so it is good only while the canvas lives. The row
    // step is that of the larger picture: a target 40 wide has rows 46 * 4 = 184 bytes apart, of
    // which its own pixels take 160.
    eng::PixelTarget target() { return {whole.pixel(kBorder, kBorder), width, height, whole.width * 4}; }
    // Takes target coordinates, and negative ones reach the border: at(-3, -3) is the first pixel
    // of the larger picture.
    std::uint8_t* at(int x, int y) { return whole.pixel(x + kBorder, y + kBorder); }
    PixelRect all() const { return {0, 0, width, height}; }
};

using Rgba = std::array<int, 4>;
// Widened to int so that a failed comparison prints channel values as numbers, not as characters.
Rgba rgbaAt(const std::uint8_t* p) { return {p[0], p[1], p[2], p[3]}; }
Rgba rgbaAt(Canvas& canvas, int x, int y) { return rgbaAt(canvas.at(x, y)); }

// Detail in every pixel, and opacities from clear to opaque.
Bitmap detailedPicture(int w, int h) {
    // The list holds both ends, 0 and 255, and their neighbours 1 and 254, where a blend is
    // likeliest to round or branch differently.
    static const int kAlphas[] = {0, 255, 128, 1, 254, 37, 200, 255, 90};
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = b.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 37 + y * 11);
            p[1] = static_cast<std::uint8_t>(x * 5 + y * 53 + 17);
            p[2] = static_cast<std::uint8_t>(x * y * 29 + 91);
            // Steps through the nine opacities along a row and shifts by two from one row to the
            // next, so neighbours differ both ways. Pixel (3, 2) takes entry 7, which is 255.
            p[3] = static_cast<std::uint8_t>(kAlphas[(x + 2 * y) % 9]);
        }
    return b;
}

// Opaque, and no two pixels alike.
Bitmap distinctOpaquePicture(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = b.pixel(x, y);
            // Red tells the column and green the row. Steps of 20 modulo 256 repeat only after 64
            // columns or rows, so pictures up to 64 x 64 have no two pixels alike; column 29 wraps
            // to 590 - 512 = 78.
            p[0] = static_cast<std::uint8_t>(10 + x * 20);
            p[1] = static_cast<std::uint8_t>(10 + y * 20);
            p[2] = static_cast<std::uint8_t>(90 + x * 7 + y * 3);
            // Opaque, so an untinted Normal draw copies the source pixel exactly and a test can
            // tell from the target which pixel was taken.
            p[3] = 255;
        }
    return b;
}

// Sets only the rectangle and the angle. The source size still has to come from wholeSource, and
// the tint, blend and flips keep the defaults of DrawCommand.
DrawCommand drawOf(float x, float y, float w, float h, float angle) {
    DrawCommand c;
    c.dstX = x, c.dstY = y, c.dstW = w, c.dstH = h, c.angle = angle;
    return c;
}
// Works on its own copy and sets only the source's size, so a command that already has a smaller
// source rectangle would lose its width and height here.
DrawCommand wholeSource(DrawCommand c, const Bitmap& source) {
    c.srcW = static_cast<float>(source.width), c.srcH = static_cast<float>(source.height);
    return c;
}

// ---------------------------------------------------------------------------
// A draw cut by any grid of clips comes out byte for byte as it does whole.

TEST(TurnedCopyClips, DrawCutByTilesEqualsDrawWhole) {
    const Bitmap source = detailedPicture(41, 29);
    struct Case {
        std::string name;
        DrawCommand command;
    };
    auto make = [&](std::string name, DrawCommand c, auto adjust) {
        // Must run before adjust: a case that picks a sub-rectangle would otherwise have its srcW
        // and srcH overwritten.
        c = wholeSource(c, source);
        adjust(c);
        return Case{std::move(name), c};
    };
    auto none = [](DrawCommand&) {};
    const std::vector<Case> cases = {
        make("17 degrees, upscaled", drawOf(20, 3, 60, 45, 17), none),
        make("45 degrees, downscaled", drawOf(30, -2, 23, 17, 45), none),
        make("133 degrees, flipped across, a sub-rectangle, tinted, Add", drawOf(50, 20, 30, 26, 133),
             [](DrawCommand& c) {
                 c.srcX = 5, c.srcY = 3, c.srcW = 20, c.srcH = 15, c.flipX = true;
                 c.r = 0.8f, c.g = 0.5f, c.a = 0.7f, c.blend = Blend::Add;
             }),
        make("-60 degrees, flipped down, Multiply", drawOf(10, 40, 35, 22, -60),
             [](DrawCommand& c) { c.flipY = true, c.blend = Blend::Multiply, c.b = 0.4f; }),
        make("271.5 degrees, both flips, half opacity, fractional, partly outside",
             drawOf(33.3f, 47.7f, 28.6f, 19.2f, 271.5f),
             [](DrawCommand& c) { c.flipX = c.flipY = true, c.a = 0.5f; }),
        make("nearly upright, over the whole target", drawOf(-4.25f, -3.5f, 80, 60, 0.4f), none),
        make("nearly a quarter turn, Add", drawOf(70, 1, 50, 73, 89.7f),
             [](DrawCommand& c) { c.blend = Blend::Add; }),
        make("larger than the target on every side, Multiply", drawOf(-20, -40, 130, 120, 30),
             [](DrawCommand& c) { c.blend = Blend::Multiply; }),
    };
    struct Tiling {
        int w, h;
    };
    // Besides plain tiles, these include columns one pixel wide and rows one pixel high. The 60
    // and 80 exceed the 53 x 70 target even from the grid's shifted start, so each such tile spans
    // it in one piece. A start position worked out from the clip instead of the draw would show
    // here.
    const Tiling tilings[] = {{7, 5}, {1, 60}, {80, 1}, {3, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas whole(70, 53);
        eng::drawTurnedCopy(whole.target(), whole.all(), source, c.command);
        // Without this, a draw that did nothing would pass the comparisons below, since the tiled
        // canvas would stay unchanged as well.
        ASSERT_NE(whole.whole.rgba, Canvas(70, 53).whole.rgba) << "the draw shows";
        for (const Tiling& t : tilings) {
            SCOPED_TRACE(std::to_string(t.w) + "x" + std::to_string(t.h) + " tiles");
            // The tiles cover each target pixel exactly once. That matters because blending the
            // same pixel twice gives another result. With 7 x 5 tiles, columns start at -3, 4 and
            // so on to 67, and rows at -2, 3 and so on to 48.
            Canvas tiled(70, 53);
            // The grid starts above and left of the target, so tiles stick out.
            for (int y = -2; y < tiled.height; y += t.h)
                for (int x = -3; x < tiled.width; x += t.w)
                    eng::drawTurnedCopy(tiled.target(), {x, y, t.w, t.h}, source, c.command);
            // Compares the larger pictures, border included, so a tile that sticks out must also
            // be cut to the target.
            EXPECT_EQ(tiled.whole.rgba, whole.whole.rgba);
        }
    }
}

// A picture clear around a visible box: drawn looking only at the box, each
// draw comes out as it does looking at every pixel, flipped or not.
TEST(TurnedCopyClips, DrawLookingOnlyAtTheVisibleBoxEqualsDrawWhole) {
    Bitmap source = detailedPicture(41, 29);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            if (x < 6 || x >= 38 || y < 4) source.pixel(x, y)[3] = 0;
    // Two opposite corners fix all four edges of the box, whatever opacities the pattern happens
    // to put along them.
    source.pixel(6, 4)[3] = 255, source.pixel(37, 28)[3] = 255;  // the box's corners show
    const PixelRect box = eng::visibleBox(source);
    // Columns 6 to 37 make a width of 32, and rows 4 to 28 a height of 25; the bottom rows were
    // not cleared, so the box reaches the last one.
    EXPECT_EQ((std::array<int, 4>{box.x, box.y, box.w, box.h}), (std::array<int, 4>{6, 4, 32, 25}));
    EXPECT_EQ(eng::visibleBox(Bitmap(5, 4)).w, 0) << "a clear picture has no box";
    struct Case {
        const char* name;
        float angle;
        bool flipX, flipY;
        float srcX, srcW;
    };
    // The last two cases narrow the source rectangle: columns 10 to 29 lie within the box's
    // columns, while columns 38 to 40 lie just right of its last column, 37, so the box and the
    // source rectangle do not meet.
    const Case cases[] = {
        {"turned", 23, false, false, 0, 41},     {"flipped across", 141, true, false, 0, 41},
        {"flipped down", -70, false, true, 0, 41}, {"both flips", 200, true, true, 0, 41},
        {"a part of the box", 37, true, false, 10, 20}, {"a part clear of the box", 12, false, false, 38, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawCommand d = wholeSource(drawOf(35, 5, 47, 33, c.angle), source);
        d.flipX = c.flipX, d.flipY = c.flipY, d.srcX = c.srcX, d.srcW = c.srcW, d.a = 0.8f;
        Canvas all(70, 53), boxed(70, 53);
        eng::drawTurnedCopy(all.target(), all.all(), source, d);
        // The box is in the source's own pixels, before any flip, so a flipped draw has to mirror
        // it along with the picture. Leaving out the clear pixels may save work but must not move
        // the sampling by even one pixel.
        eng::drawTurnedCopy(boxed.target(), boxed.all(), source, box, d);
        EXPECT_EQ(boxed.whole.rgba, all.whole.rgba);
    }
}

// ---------------------------------------------------------------------------
// Which pixels a draw covers, and with which source pixel.

// The draw's own coordinates (before turning) of a target pixel's centre.
struct Local {
    double x, y;
};
// Takes the offset of the pixel's centre from the turning point (dstX, dstY) and turns it back by
// the angle. For the draw at (16, 4) turned 45 degrees, pixel (16, 9) has the offset (0.5, 5.5),
// which turns back to about (4.24, 3.54).
Local localOf(const DrawCommand& c, int px, int py) {
    // Worked in double, so that the error of this reference stays far below the 1e-3 margins used
    // with it.
    const double rad = c.angle * 3.14159265358979323846 / 180.0;
    const double dx = px + 0.5 - c.dstX, dy = py + 0.5 - c.dstY;
    // The inverse of a rotation: with y pointing down, a positive angle turns the draw clockwise
    // on the screen, and this undoes it.
    return {dx * std::cos(rad) + dy * std::sin(rad), -dx * std::sin(rad) + dy * std::cos(rad)};
}

// At a whole number two source pixels meet, and a tiny rounding difference decides between them.
// 2.0004 counts as near, 2.01 does not.
bool nearWhole(double v) { return std::fabs(v - std::round(v)) < 1e-3; }

// Sorts each target pixel by localOf into three kinds: clearly outside, which must be unchanged;
// within a thin band along the edge, where rounding decides and nothing is checked; and clearly
// inside, which must hold the expected source pixel.
TEST(TurnedCopyGeometry, CoversThePixelsInsideTheTurnedRectangleWithTheNearestSourcePixel) {
    struct Case {
        std::string name;
        int srcW, srcH;
        DrawCommand command;
        bool flipX = false, flipY = false;
    };
    const Case cases[] = {
        {"4x4 doubled at 45 degrees", 4, 4, drawOf(16, 4, 8, 8, 45)},
        {"upscaled at 17 degrees", 6, 5, drawOf(20.5f, 2.25f, 27, 19, 17)},
        {"downscaled at 133 degrees, flipped across", 30, 24, drawOf(40, 12, 17, 13, 133), true},
        {"-60 degrees, flipped down", 9, 7, drawOf(5, 30, 31, 22, -60), false, true},
        {"271.5 degrees, both flips", 8, 11, drawOf(12, 45, 24, 33, 271.5f), true, true},
        {"nearly upright", 7, 3, drawOf(3.5f, 6.5f, 40, 12, 0.3f)},
        {"nearly a quarter turn", 5, 9, drawOf(50, 3, 25, 40, 89.9f)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Bitmap source = distinctOpaquePicture(k.srcW, k.srcH);
        DrawCommand c = wholeSource(k.command, source);
        c.flipX = k.flipX, c.flipY = k.flipY;
        Canvas before(64, 56), canvas(64, 56);
        eng::drawTurnedCopy(canvas.target(), canvas.all(), source, c);
        // Half the thickness of the unchecked band along the edges, in target pixels.
        constexpr double kEdge = 1e-3;
        int covered = 0;
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x) {
                SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
                const Local l = localOf(c, x, y);
                const Rgba was = rgbaAt(before, x, y), now = rgbaAt(canvas, x, y);
                if (l.x < -kEdge || l.y < -kEdge || l.x > c.dstW + kEdge || l.y > c.dstH + kEdge) {
                    EXPECT_EQ(now, was) << "outside the turned rectangle";
                    continue;
                }
                if (l.x < kEdge || l.y < kEdge || l.x > c.dstW - kEdge || l.y > c.dstH - kEdge) continue;
                // Counted by the geometry worked out here, before pixels between two source pixels
                // are skipped, so the total does not depend on the scale.
                ++covered;
                // Scales the local position to source pixels. For the 4 x 4 picture drawn at 8 x
                // 8, the local (4.24, 3.54) becomes (2.12, 1.77), which is source pixel (2, 1).
                const double u = l.x * k.srcW / c.dstW, v = l.y * k.srcH / c.dstH;
                if (nearWhole(u) || nearWhole(v)) continue;  // between two source pixels
                // Truncating equals rounding down here, because the band check above has left only
                // positive positions.
                int iu = static_cast<int>(u), iv = static_cast<int>(v);
                // A flip mirrors the source column and leaves the covered shape alone: in a
                // picture 30 wide, column 0 becomes 29.
                if (k.flipX) iu = k.srcW - 1 - iu;
                if (k.flipY) iv = k.srcH - 1 - iv;
                EXPECT_EQ(now, rgbaAt(source.pixel(iu, iv)));
            }
        // Pixel centres miss or gain some area only along the edges, so the allowance grows with
        // the outline: 64 give or take 32 for the 8 x 8 draw. Pixels off the canvas are not
        // counted, so a new case must lie almost wholly within 64 x 56.
        EXPECT_NEAR(covered, c.dstW * c.dstH, 2 * (c.dstW + c.dstH)) << "the draw covers about its area";
    }
}

// The expected pixels are written out rather than computed by localOf, so a mistake shared by
// localOf and the draw, such as turning the wrong way, would still show.
TEST(TurnedCopyGeometry, FourByFourAtFortyFiveDegreesByHand) {
    const Bitmap source = distinctOpaquePicture(4, 4);
    // Turned about (16, 4): its corners go to (21.66, 9.66), (16, 15.31) and
    // (10.34, 9.66); its centre lies at (16, 9.66).
    const DrawCommand c = wholeSource(drawOf(16, 4, 8, 8, 45), source);
    Canvas before(32, 20), canvas(32, 20);
    eng::drawTurnedCopy(canvas.target(), canvas.all(), source, c);
    // Beside the centre: source (2, 1) to the right of it, (1, 2) to the left.
    EXPECT_EQ(rgbaAt(canvas, 16, 9), rgbaAt(source.pixel(2, 1)));
    // The offset (-0.5, 5.5) turns back to (3.54, 4.24), and half of that is (1.77, 2.12).
    EXPECT_EQ(rgbaAt(canvas, 15, 9), rgbaAt(source.pixel(1, 2)));
    // The source's top-right corner goes to the right, its bottom-left to the left.
    EXPECT_EQ(rgbaAt(canvas, 20, 9), rgbaAt(source.pixel(3, 0)));
    // The offset (-4.5, 5.5) turns back to (0.71, 7.07), which halves to (0.35, 3.54): first
    // column, last row.
    EXPECT_EQ(rgbaAt(canvas, 11, 9), rgbaAt(source.pixel(0, 3)));
    // Just above the lowest corner at (16, 15.31), where the source's bottom-right pixel lands.
    EXPECT_EQ(rgbaAt(canvas, 15, 14), rgbaAt(source.pixel(3, 3)));
    // The corners of its bounding box stay as they were.
    for (const auto& [x, y] : {std::pair{10, 4}, {21, 4}, {10, 15}, {21, 15}})
        EXPECT_EQ(rgbaAt(canvas, x, y), rgbaAt(before, x, y)) << x << "," << y;

    DrawCommand flipped = c;
    // Only the columns swap. Where the plain draw showed (3, 0) and (0, 3), this one shows (0, 0)
    // and (3, 3).
    flipped.flipX = true;
    Canvas mirrored(32, 20);
    eng::drawTurnedCopy(mirrored.target(), mirrored.all(), source, flipped);
    EXPECT_EQ(rgbaAt(mirrored, 20, 9), rgbaAt(source.pixel(0, 0)));
    EXPECT_EQ(rgbaAt(mirrored, 11, 9), rgbaAt(source.pixel(3, 3)));
}

TEST(TurnedCopyGeometry, ChangesNothingOutsideTheClip) {
    const Bitmap source = detailedPicture(13, 11);
    const DrawCommand c = wholeSource(drawOf(18, -6, 40, 36, 38), source);
    Canvas before(48, 36), whole(48, 36), clipped(48, 36);
    eng::drawTurnedCopy(whole.target(), whole.all(), source, c);
    // Covers columns 9 to 21 and rows 7 to 14, well inside the target, so the draw would spill
    // over the clip if it were not cut.
    const PixelRect clip{9, 7, 13, 8};
    eng::drawTurnedCopy(clipped.target(), clip, source, c);
    int changed = 0;
    // Starts in the border, so writes outside the target are caught as well as those between the
    // clip and the target's edge.
    for (int y = -Canvas::kBorder; y < clipped.height + Canvas::kBorder; ++y)
        for (int x = -Canvas::kBorder; x < clipped.width + Canvas::kBorder; ++x) {
            const bool inside = x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
            const Rgba expected = inside ? rgbaAt(whole, x, y) : rgbaAt(before, x, y);
            EXPECT_EQ(rgbaAt(clipped, x, y), expected) << x << "," << y;
            // Adds one for each changed pixel; the check after the loop then rules out a pass
            // where the draw never reached the clip.
            changed += rgbaAt(clipped, x, y) != rgbaAt(before, x, y);
        }
    EXPECT_GT(changed, 0) << "the draw meets the clip";
}

// ---------------------------------------------------------------------------
// Draws that must change nothing, and bad draws that must stay in their clip.

TEST(TurnedCopyBadDraws, DrawsThatShowNothingChangeNothing) {
    const Bitmap source = detailedPicture(9, 7);
    // A draw that does show on the canvas. Each case spoils one part of it, so an unchanged canvas
    // is due to that part.
    const DrawCommand good = wholeSource(drawOf(10, 5, 20, 16, 30), source);
    struct Case {
        std::string name;
        DrawCommand command;
        PixelRect clip{0, 0, 40, 30};
        bool emptySource = false;
    };
    // Copies the good draw before adjusting it, so the cases do not affect each other.
    auto with = [&](auto adjust) {
        DrawCommand c = good;
        adjust(c);
        return c;
    };
    // The near misses allow for the turn. At 30 degrees the draw reaches 16 * sin 30 = 8 pixels
    // left of dstX, so 60 leaves it at 52, past the width of 40. The far ones, 3e9 and 1e30, do
    // not fit a 32-bit int, and casting such a float to int is undefined, so they have to be ruled
    // out or bounded before any cast.
    const Case cases[] = {
        {"right of the target", with([](DrawCommand& c) { c.dstX = 60; })},
        {"left of the target", with([](DrawCommand& c) { c.dstX = -35, c.angle = -30; })},
        {"above the target", with([](DrawCommand& c) { c.dstY = -30; })},
        {"below the target", with([](DrawCommand& c) { c.dstY = 31; })},
        {"far off to the side", with([](DrawCommand& c) { c.dstX = 3e9f; })},
        {"far off the other side", with([](DrawCommand& c) { c.dstX = -3e9f; })},
        {"far below", with([](DrawCommand& c) { c.dstY = 1e30f; })},
        {"no width", with([](DrawCommand& c) { c.dstW = 0; })},
        {"no height", with([](DrawCommand& c) { c.dstH = 0; })},
        {"negative width", with([](DrawCommand& c) { c.dstW = -20; })},
        {"NaN width", with([](DrawCommand& c) { c.dstW = kNaN; })},
        {"NaN angle", with([](DrawCommand& c) { c.angle = kNaN; })},
        {"infinite angle", with([](DrawCommand& c) { c.angle = kInf; })},
        {"NaN x", with([](DrawCommand& c) { c.dstX = kNaN; })},
        {"NaN y", with([](DrawCommand& c) { c.dstY = kNaN; })},
        {"Subtract", with([](DrawCommand& c) { c.blend = Blend::Subtract; })},
        {"no opacity", with([](DrawCommand& c) { c.a = 0; })},
        {"empty source", good, {0, 0, 40, 30}, true},
        {"empty clip", good, {5, 5, 0, 10}},
        {"negative clip", good, {30, 20, -20, -10}},
        {"clip outside the target", good, {41, 0, 10, 30}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas before(40, 30), canvas(40, 30);
        // The choice yields a temporary picture, which lives until the call returns.
        eng::drawTurnedCopy(canvas.target(), k.clip, k.emptySource ? Bitmap{} : source, k.command);
        EXPECT_EQ(canvas.whole.rgba, before.whole.rgba);
    }
    Canvas canvas(40, 30);
    // Nothing is compared here: the test is that the call returns without touching memory,
    // although the clip it gets is not empty.
    eng::drawTurnedCopy(eng::PixelTarget{}, canvas.all(), source, good);  // no pixels at all
}

// These draws may change pixels inside the clip, and what they put there is not checked; only the
// pixels around it are compared.
TEST(TurnedCopyBadDraws, BadDrawsStayInsideTheClip) {
    const Bitmap source = detailedPicture(9, 7);
    const DrawCommand good = wholeSource(drawOf(10, 5, 20, 16, 30), source);
    auto with = [&](auto adjust) {
        DrawCommand c = good;
        adjust(c);
        return c;
    };
    // The slivers strain the scaling: a width of 1e-14 over a source 9 pixels wide makes one
    // target pixel step 9e14 source pixels, far beyond an int. Their dstY of 10.5 is exactly the
    // height of the pixel centres in row 10.
    const std::pair<std::string, DrawCommand> cases[] = {
        {"source rectangle beyond the picture", with([](DrawCommand& c) { c.srcX = 1000, c.srcY = 500; })},
        {"source rectangle before the picture", with([](DrawCommand& c) { c.srcX = -50, c.srcY = -9; })},
        {"source rectangle larger than the picture", with([](DrawCommand& c) { c.srcW = 1e6f, c.srcH = 1e9f; })},
        {"source rectangle with no size", with([](DrawCommand& c) { c.srcW = 0, c.srcH = -4; })},
        {"NaN source rectangle", with([](DrawCommand& c) { c.srcX = c.srcW = kNaN; })},
        {"infinite source rectangle", with([](DrawCommand& c) { c.srcW = kInf, c.srcY = -kInf; })},
        // Their corners on a row of pixel centres, where the row meets them.
        {"a sliver of width", with([](DrawCommand& c) { c.dstW = 1e-14f, c.dstY = 10.5f; })},
        {"a sliver of height", with([](DrawCommand& c) { c.dstH = 1e-14f, c.dstY = 10.5f, c.angle = 150; })},
        {"huge", with([](DrawCommand& c) { c.dstW = 1e30f, c.dstH = 1e30f; })},
        {"infinite size", with([](DrawCommand& c) { c.dstW = kInf, c.dstH = kInf; })},
        {"huge, from far off",
         with([](DrawCommand& c) { c.dstX = -3e9f, c.dstY = -3e9f, c.dstW = 6e9f, c.dstH = 6e9f; })},
        {"a huge angle", with([](DrawCommand& c) { c.angle = 1e20f; })},
        {"tint out of range", with([](DrawCommand& c) { c.r = -3, c.g = 40, c.b = kNaN, c.a = 7; })},
    };
    // Leaves a margin on all four sides of the 40 x 30 target, so a spill shows within the target
    // before it reaches the border.
    const PixelRect clip{5, 4, 25, 19};
    for (const auto& [name, command] : cases) {
        SCOPED_TRACE(name);
        Canvas before(40, 30), canvas(40, 30);
        eng::drawTurnedCopy(canvas.target(), clip, source, command);
        for (int y = -Canvas::kBorder; y < canvas.height + Canvas::kBorder; ++y)
            for (int x = -Canvas::kBorder; x < canvas.width + Canvas::kBorder; ++x) {
                if (x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h) continue;
                // Stops the whole test at the first wrong pixel, as a spilling draw could
                // otherwise report hundreds.
                ASSERT_EQ(rgbaAt(canvas, x, y), rgbaAt(before, x, y)) << x << "," << y;
            }
    }
}

// ---------------------------------------------------------------------------
// The arithmetic of one source pixel over one target pixel.

TEST(TurnedCopyBlend, OnePixelAsSdlSoftwareBlitsBlendIt) {
    struct Case {
        std::string name;
        Rgba source, tint;  // tint and opacity as bytes
        Blend blend;
        Rgba below, expected;
    };
    // Worked out by hand: the tint scales the source by x * m / 255 and the
    // opacity its alpha a; Normal and Add then scale the colour by a / 255
    // when a < 255. Normal: d = s + (255 - a) * d / 255, alpha likewise.
    // Add: min(255, s + d), alpha kept. Multiply: min(255, (s * d + d * (255 - a)) / 255).
    const Rgba full{255, 255, 255, 255};
    // Each division drops its remainder, and the order of the steps shows in the results. Normal
    // at half alpha: red 200 * 128 / 255 gives 100, then 127 * 10 / 255 gives 4, making 104; alpha
    // is 128 + 127 * 40 / 255 = 128 + 19 = 147. Multiply does not scale the colour by alpha
    // itself, so white at alpha 128 brightens: (255 * 200 + 200 * 127) / 255 is 299, held at 255.
    const Case cases[] = {
        {"Normal, opaque: a copy", {200, 100, 50, 255}, full, Blend::Normal, {10, 20, 30, 40}, {200, 100, 50, 255}},
        {"Normal, opaque, tinted", {200, 100, 50, 255}, {128, 64, 255, 255}, Blend::Normal, {10, 20, 30, 40},
         {100, 25, 50, 255}},
        {"Normal, no opacity", {200, 100, 50, 255}, {255, 255, 255, 0}, Blend::Normal, {10, 20, 30, 40},
         {10, 20, 30, 40}},
        {"Normal, clear source", {200, 100, 50, 0}, full, Blend::Normal, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"Normal, half alpha", {200, 100, 50, 128}, full, Blend::Normal, {10, 20, 30, 40}, {104, 59, 39, 147}},
        {"Normal, half opacity, tinted", {255, 255, 255, 255}, {128, 255, 0, 128}, Blend::Normal,
         {100, 200, 50, 255}, {113, 227, 24, 255}},
        {"Add, opaque", {100, 150, 200, 255}, full, Blend::Add, {10, 20, 30, 40}, {110, 170, 230, 40}},
        {"Add, saturating", {200, 100, 5, 255}, full, Blend::Add, {100, 200, 10, 77}, {255, 255, 15, 77}},
        {"Add, half alpha", {200, 100, 50, 128}, full, Blend::Add, {10, 250, 30, 40}, {110, 255, 55, 40}},
        {"Add, no opacity", {200, 100, 50, 255}, {255, 255, 255, 0}, Blend::Add, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"Multiply, opaque", {128, 255, 0, 255}, full, Blend::Multiply, {200, 100, 50, 60}, {100, 100, 0, 60}},
        {"Multiply, half alpha, premultiplied", {64, 0, 128, 128}, full, Blend::Multiply, {200, 100, 50, 60},
         {149, 49, 50, 60}},
        {"Multiply, saturating", {255, 255, 255, 128}, full, Blend::Multiply, {200, 100, 50, 60},
         {255, 149, 74, 60}},
        {"Multiply, white at half opacity keeps what is below", {255, 255, 255, 255}, {128, 128, 128, 128},
         Blend::Multiply, {200, 100, 50, 60}, {200, 100, 50, 60}},
        {"Multiply, black at half opacity", {255, 255, 255, 255}, {0, 0, 0, 128}, Blend::Multiply,
         {200, 100, 50, 60}, {99, 49, 24, 60}},
        {"Multiply, no opacity", {255, 255, 255, 255}, {255, 255, 255, 0}, Blend::Multiply, {200, 100, 50, 60},
         {200, 100, 50, 60}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // With a single source pixel, the sampled position cannot matter, and only the blend
        // decides the result.
        Bitmap source(1, 1);
        for (int i = 0; i < 4; ++i) source.rgba[i] = static_cast<std::uint8_t>(k.source[i]);
        Canvas canvas(1, 1);
        for (int i = 0; i < 4; ++i) canvas.at(0, 0)[i] = static_cast<std::uint8_t>(k.below[i]);
        // Turned over the one pixel: its centre lies well inside the draw.
        DrawCommand c = wholeSource(drawOf(0.5f, -1, 4, 4, 45), source);
        // The draw takes floats, but the expected values are worked out from bytes, so these
        // fractions have to come back as the same bytes: 128 / 255 must count as 128, not 127.
        c.r = k.tint[0] / 255.0f, c.g = k.tint[1] / 255.0f, c.b = k.tint[2] / 255.0f, c.a = k.tint[3] / 255.0f;
        c.blend = k.blend;
        eng::drawTurnedCopy(canvas.target(), canvas.all(), source, c);
        EXPECT_EQ(rgbaAt(canvas, 0, 0), k.expected);
    }
}

// Goes with the Subtract case among the draws that show nothing: drawTurnedCopy leaves the target
// alone for that blend, so a caller needs this answer to know that the draw must be done another
// way.
TEST(TurnedCopyBlend, DoesEveryBlendButSubtract) {
    EXPECT_TRUE(eng::turnedCopyBlends(Blend::Normal));
    EXPECT_TRUE(eng::turnedCopyBlends(Blend::Add));
    EXPECT_TRUE(eng::turnedCopyBlends(Blend::Multiply));
    EXPECT_FALSE(eng::turnedCopyBlends(Blend::Subtract));
}

}  // namespace
