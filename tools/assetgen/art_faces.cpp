// The faces: the splash mascot's eyes and mouth, the home screen's sun face
// in three layers, and the camera with its blinking eyes.
#include <array>
#include <cmath>

#include "tools/assetgen/art_draw.h"
#include "tools/assetgen/art_painters.h"

namespace assetgen::art {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double deg(double d) { return d * kPi / 180; }

// A shut eye: a downward curve with a lash at its outer end.
void shutEye(cairo_t* cr, double cx, double cy, double halfWidth, double depth, double width, bool lashLeft) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - halfWidth, cy - depth * 0.2);
    cairo_curve_to(cr, cx - halfWidth * 0.5, cy + depth, cx + halfWidth * 0.5, cy + depth, cx + halfWidth,
                   cy - depth * 0.2);
    const double side = lashLeft ? -1 : 1;
    cairo_move_to(cr, cx + side * halfWidth, cy - depth * 0.2);
    cairo_line_to(cr, cx + side * halfWidth * 1.3, cy - depth * 0.75);
    outline(cr, width);
}

// A dark cartoon eye with two catch-lights.
void darkEye(cairo_t* cr, double cx, double cy, double rx, double ry) {
    ellipse(cr, cx, cy, rx, ry);
    setColour(cr, colour::ink);
    cairo_fill(cr);
    circle(cr, cx - rx * 0.32, cy - ry * 0.35, rx * 0.33);
    setColour(cr, colour::white);
    cairo_fill(cr);
    circle(cr, cx + rx * 0.3, cy + ry * 0.3, rx * 0.15);
    setColour(cr, colour::white, 0.8);
    cairo_fill(cr);
}

}  // namespace

// Splash: the eyes sit at x 8.5 and 32.5 of the 41 x 14 layer.
void paintSplashEyes(cairo_t* cr, const ArtFile&) {
    darkEye(cr, 8.5, 7, 5.6, 6.4);
    darkEye(cr, 32.5, 7, 5.6, 6.4);
}

// One unit lower on screen than the open eyes, so the curve at y 6 lies
// across the middle of where the open eyes were.
void paintSplashEyesClosed(cairo_t* cr, const ArtFile&) {
    shutEye(cr, 8.5, 5.2, 5.4, 3.6, 2.4, true);
    shutEye(cr, 32.5, 5.2, 5.4, 3.6, 2.4, false);
}

void paintSplashMouth(cairo_t* cr, const ArtFile&) {
    // A wide open smile: gently curved top, round bottom.
    auto mouth = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, 3, 3.5);
        cairo_curve_to(cr, 14, 6, 29, 6, 40, 3.5);
        cairo_curve_to(cr, 39, 13, 31, 18.2, 21.5, 18.2);
        cairo_curve_to(cr, 12, 18.2, 4, 13, 3, 3.5);
        cairo_close_path(cr);
    };
    mouth();
    setColour(cr, Rgb{0.62, 0.16, 0.28});
    cairo_fill(cr);
    cairo_save(cr);
    mouth();
    cairo_clip(cr);
    ellipse(cr, 21.5, 19, 10, 6.5);
    setColour(cr, colour::pink);
    cairo_fill(cr);
    cairo_restore(cr);
    mouth();
    outline(cr, 2.2);
}

// Home face layers, 27 x 22. The eyes are centred at (8, 8.5) and (19, 8.5).
// eyes2 (always shown) holds the lower lids with lashes, which alone read as
// shut eyes; eyes1 beneath it fills the open eye above those lids.
namespace {
constexpr double kFaceEyeY = 8.5;
constexpr std::array<double, 2> kFaceEyeX = {8, 19};
constexpr double kFaceEyeRx = 3.7;
constexpr double kFaceEyeRy = 4.3;
}  // namespace

void paintFaceSmile(cairo_t* cr, const ArtFile&) {
    circle(cr, 4.2, 14.6, 2.5);
    circle(cr, 22.8, 14.6, 2.5);
    setColour(cr, colour::coral, 0.55);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, 13.5, 12.2, 5.6, deg(25), deg(155));
    outline(cr, 1.5);
}

void paintFaceEyesOpen(cairo_t* cr, const ArtFile&) {
    for (double x : kFaceEyeX) {
        ellipse(cr, x, kFaceEyeY, kFaceEyeRx, kFaceEyeRy);
        fillAndOutline(cr, colour::white, 1.0);
        circle(cr, x + 0.4, kFaceEyeY + 0.9, 2.3);
        setColour(cr, colour::ink);
        cairo_fill(cr);
        circle(cr, x - 0.4, kFaceEyeY + 0.1, 0.8);
        setColour(cr, colour::white);
        cairo_fill(cr);
    }
}

void paintFaceLids(cairo_t* cr, const ArtFile&) {
    for (std::size_t i = 0; i < kFaceEyeX.size(); ++i) {
        const double x = kFaceEyeX[i];
        // The lower half of the eye's rim...
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, x, kFaceEyeY);
        cairo_scale(cr, kFaceEyeRx, kFaceEyeRy);
        cairo_arc(cr, 0, 0, 1, deg(10), deg(170));
        cairo_restore(cr);
        outline(cr, 1.5);
        // ...and a lash at the outer corner.
        const double side = i == 0 ? -1 : 1;
        cairo_move_to(cr, x + side * kFaceEyeRx * 0.98, kFaceEyeY + kFaceEyeRy * 0.17);
        cairo_line_to(cr, x + side * (kFaceEyeRx + 1.8), kFaceEyeY - 0.9);
        outline(cr, 1.1);
    }
}

// The camera, 176 x 136. Its eyes (the sprite from the camera-eyes sheet) are
// centred on (95.06, 45.65) of this picture, so the body and lens are centred
// on x 95 and leave the band y 31 to 60 clear for them.
void paintCamera(cairo_t* cr, const ArtFile&) {
    const Rgb body = colour::cameraBody;
    // Viewfinder hump, shutter button and flash behind the body's top edge.
    roundedRect(cr, 68, 9, 54, 28, 9);
    fillAndOutline(cr, shade(body, -0.15), 4);
    roundedRect(cr, 27, 13, 24, 20, 6);
    fillAndOutline(cr, colour::sun, 4);
    roundedRect(cr, 139, 15, 22, 16, 5);
    fillAndOutline(cr, colour::cream, 4);
    // Body.
    roundedRect(cr, 17, 25, 156, 104, 24);
    fillGradientAndOutline(cr, shade(body, 0.18), shade(body, -0.08), 25, 129, 4.5);
    // A cheerful stripe under the eyes.
    cairo_save(cr);
    roundedRect(cr, 17, 25, 156, 104, 24);
    cairo_clip(cr);
    cairo_rectangle(cr, 17, 66, 156, 12);
    setColour(cr, shade(body, -0.12));
    cairo_fill(cr);
    cairo_restore(cr);
    // Lens.
    circle(cr, 95, 95, 28);
    fillAndOutline(cr, Rgb{0.88, 0.88, 0.92}, 4.5);
    circle(cr, 95, 95, 19);
    cairo_pattern_t* glass = cairo_pattern_create_radial(90, 89, 2, 95, 95, 19);
    cairo_pattern_add_color_stop_rgb(glass, 0, 0.45, 0.65, 0.95);
    cairo_pattern_add_color_stop_rgb(glass, 1, 0.16, 0.20, 0.42);
    cairo_set_source(cr, glass);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(glass);
    outline(cr, 3);
    circle(cr, 88, 88, 5.5);
    setColour(cr, colour::white, 0.85);
    cairo_fill(cr);
    circle(cr, 101, 102, 2.5);
    setColour(cr, colour::white, 0.6);
    cairo_fill(cr);
    shine(cr, 95, 77, 70, 44, 0.35);
}

// The camera-eyes sheet: eleven pictures of 112 x 29 units, each cut as a
// 109 x 27 frame at offset (2, 1) inside it. Pictures 1 to 5 are the blink
// from open to shut; 6 to 11 are spare looks that the sheet also carries.
namespace {

struct SheetPicture {
    double frameX, frameY;  // top-left of the picture's trimmed frame on the sheet
};

// Indexed by picture number - 1.
constexpr std::array<SheetPicture, 11> kSheetPictures = {{
    {2, 118}, {113, 89}, {2, 89}, {113, 60}, {2, 60}, {113, 31},
    {2, 31}, {113, 2}, {2, 2}, {2, 147}, {113, 118},
}};

constexpr double kEyeRx = 12.5;
constexpr double kEyeRy = 11.2;
constexpr double kEyeY = 14.5;
constexpr std::array<double, 2> kEyeX = {34, 78};

enum class Look { Ahead, Left, Right, Up, Wide };

// One eye, its upper lid lowered by `closed` (0 open, 1 shut).
void cameraEye(cairo_t* cr, double cx, double closed, Look look) {
    const double top = kEyeY - kEyeRy;
    if (closed >= 1) {
        shutEye(cr, cx, kEyeY + 1, kEyeRx * 0.95, 6, 2.6, cx < 56);
        return;
    }
    cairo_save(cr);
    ellipse(cr, cx, kEyeY, kEyeRx, kEyeRy);
    cairo_clip(cr);
    setColour(cr, colour::white);
    cairo_paint(cr);
    double px = cx + 1, py = kEyeY + 1.5, pr = 6.3;
    if (look == Look::Left) px -= 4.5;
    if (look == Look::Right) px += 4.5;
    if (look == Look::Up) py -= 4;
    if (look == Look::Wide) pr = 4.2;
    circle(cr, px, py, pr);
    setColour(cr, colour::ink);
    cairo_fill(cr);
    circle(cr, px - pr * 0.35, py - pr * 0.4, pr * 0.33);
    setColour(cr, colour::white);
    cairo_fill(cr);
    if (closed > 0) {
        const double lidY = top + closed * 2 * kEyeRy;
        cairo_new_path(cr);
        cairo_move_to(cr, cx - kEyeRx - 1, top - 1);
        cairo_line_to(cr, cx + kEyeRx + 1, top - 1);
        cairo_line_to(cr, cx + kEyeRx + 1, lidY - 1);
        cairo_curve_to(cr, cx + kEyeRx * 0.4, lidY + 2, cx - kEyeRx * 0.4, lidY + 2, cx - kEyeRx - 1, lidY - 1);
        cairo_close_path(cr);
        setColour(cr, colour::cameraBody);
        cairo_fill_preserve(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, cx - kEyeRx - 1, lidY - 1);
        cairo_curve_to(cr, cx - kEyeRx * 0.4, lidY + 2, cx + kEyeRx * 0.4, lidY + 2, cx + kEyeRx + 1, lidY - 1);
        outline(cr, 2);
    }
    cairo_restore(cr);
    ellipse(cr, cx, kEyeY, kEyeRx, kEyeRy);
    outline(cr, 2.2);
}

void happyEye(cairo_t* cr, double cx) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - kEyeRx * 0.8, kEyeY + 4);
    cairo_curve_to(cr, cx - kEyeRx * 0.4, kEyeY - 6, cx + kEyeRx * 0.4, kEyeY - 6, cx + kEyeRx * 0.8, kEyeY + 4);
    outline(cr, 3);
}

void cameraEyesPicture(cairo_t* cr, int picture) {
    if (picture <= 5) {
        const double closed = (picture - 1) / 4.0;
        for (double x : kEyeX) cameraEye(cr, x, closed, Look::Ahead);
        return;
    }
    switch (picture) {
        case 6: for (double x : kEyeX) cameraEye(cr, x, 0, Look::Left); break;
        case 7: for (double x : kEyeX) cameraEye(cr, x, 0, Look::Right); break;
        case 8: for (double x : kEyeX) cameraEye(cr, x, 0.15, Look::Up); break;
        case 9: for (double x : kEyeX) happyEye(cr, x); break;
        case 10:
            cameraEye(cr, kEyeX[0], 0, Look::Ahead);
            cameraEye(cr, kEyeX[1], 1, Look::Ahead);
            break;
        default: for (double x : kEyeX) cameraEye(cr, x, 0, Look::Wide); break;
    }
}

}  // namespace

void paintCameraEyesSheet(cairo_t* cr, const ArtFile&) {
    for (std::size_t i = 0; i < kSheetPictures.size(); ++i) {
        const SheetPicture& p = kSheetPictures[i];
        cairo_save(cr);
        // Clip to the frame so nothing spills into a neighbour's cut.
        cairo_rectangle(cr, p.frameX, p.frameY, 109, 27);
        cairo_clip(cr);
        cairo_translate(cr, p.frameX - 2, p.frameY - 1);
        cameraEyesPicture(cr, static_cast<int>(i) + 1);
        cairo_restore(cr);
    }
}

}  // namespace assetgen::art
