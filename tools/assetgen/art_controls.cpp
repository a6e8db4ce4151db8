// Buttons, icons and tiles: round, bright, with thick soft outlines.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/art_draw.h"
#include "tools/assetgen/art_painters.h"

namespace assetgen::art {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A round button filling the picture: gradient body, outline and shine.
void roundButtonAt(cairo_t* cr, double cx, double cy, double r, Rgb base, double outlineWidth) {
    circle(cr, cx, cy, r);
    fillGradientAndOutline(cr, shade(base, 0.25), shade(base, -0.1), cy - r, cy + r, outlineWidth);
    shine(cr, cx, cy, r, r, 0.45);
}

void roundButton(cairo_t* cr, double w, double h, Rgb base, double outlineWidth) {
    roundButtonAt(cr, w / 2, h / 2, std::min(w, h) / 2 - outlineWidth / 2 - 0.5, base, outlineWidth);
}

// A white sign drawn with an ink edge under it, so it reads on any colour.
void whiteSign(cairo_t* cr, double width) {
    cairo_path_t* path = cairo_copy_path(cr);
    outline(cr, width + 3.2);
    cairo_append_path(cr, path);
    outline(cr, width, colour::white);
    cairo_path_destroy(path);
}

}  // namespace

void paintParentsCircle(cairo_t* cr, const ArtFile& f) {
    // A soft pill; the label ("Parents" or its translation) stands on it.
    roundedRect(cr, 3, 3, f.width - 6, f.height - 6, (f.height - 6) / 2.0);
    fillGradientAndOutline(cr, Rgb{1.0, 0.98, 0.88}, Rgb{1.0, 0.88, 0.60}, 3, f.height - 3, 4.5, colour::deepTeal);
    roundedRect(cr, 12, 9, f.width - 24, 14, 7);
    setColour(cr, colour::white, 0.5);
    cairo_fill(cr);
}

// The button fills the picture's upper part: the caption under it stands
// close, and in most languages reaches into the picture's lower edge.
void paintSettingsButton(cairo_t* cr, const ArtFile& f) {
    const double size = f.height * 0.8, outlineWidth = 3.2;
    const double cx = f.width / 2.0, cy = size / 2, k = size / f.height;
    roundButtonAt(cr, cx, cy, size / 2 - outlineWidth / 2 - 0.5, colour::sky, outlineWidth);
    // A white cog.
    cairo_new_path(cr);
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        const double a = (i - 0.5) * 2 * kPi / (teeth * 4);
        const double r = k * ((i % 4 == 0 || i % 4 == 1) ? 16.5 : 12.5);
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_path_t* cog = cairo_copy_path(cr);
    outline(cr, 3.4 * k);
    cairo_append_path(cr, cog);
    setColour(cr, colour::white);
    cairo_fill_preserve(cr);
    outline(cr, 1.2 * k, colour::white);
    cairo_path_destroy(cog);
    circle(cr, cx, cy, 5.5 * k);
    fillAndOutline(cr, colour::sky, 2.2 * k);
}

void paintBackButton(cairo_t* cr, const ArtFile& f) {
    roundButton(cr, f.width, f.height, colour::orange, 3.4);
    // A chunky white arrow pointing back, to the left.
    const double cx = f.width / 2.0 - 1, cy = f.height / 2.0;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 15, cy);
    cairo_line_to(cr, cx - 2, cy - 13);
    cairo_line_to(cr, cx - 2, cy - 6);
    cairo_line_to(cr, cx + 14, cy - 6);
    cairo_line_to(cr, cx + 14, cy + 6);
    cairo_line_to(cr, cx - 2, cy + 6);
    cairo_line_to(cr, cx - 2, cy + 13);
    cairo_close_path(cr);
    cairo_path_t* arrow = cairo_copy_path(cr);
    outline(cr, 6.4);
    cairo_append_path(cr, arrow);
    setColour(cr, colour::white);
    cairo_fill_preserve(cr);
    outline(cr, 2.4, colour::white);
    cairo_path_destroy(arrow);
}

void paintFilmRoll(cairo_t* cr, const ArtFile&) {
    // A film can with its film curling out, three little pictures on it. A
    // mid teal film reads on the cream chooser and on the night backdrop.
    const Rgb film{0.22, 0.52, 0.62};
    cairo_new_path(cr);
    cairo_move_to(cr, 92, 66);
    cairo_curve_to(cr, 140, 62, 150, 92, 146, 116);
    cairo_curve_to(cr, 140, 148, 104, 154, 62, 158);
    cairo_path_t* ribbon = cairo_copy_path(cr);
    // Square caps: the ink underlay then closes the film's cut end too.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_width(cr, 58);
    setColour(cr, colour::ink);
    cairo_stroke(cr);
    cairo_append_path(cr, ribbon);
    cairo_set_line_width(cr, 50);
    setColour(cr, film);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Walk along the ribbon: sprocket holes at both edges, pictures between.
    cairo_append_path(cr, ribbon);
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    cairo_new_path(cr);
    double length = 0, nextHole = 6, nextFrame = 40;
    double lastX = 0, lastY = 0;
    int frameNumber = 0;
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t* d = &flat->data[i];
        const double x = d[1].point.x, y = d[1].point.y;
        if (d->header.type == CAIRO_PATH_LINE_TO) {
            const double seg = std::hypot(x - lastX, y - lastY);
            const double ux = (x - lastX) / seg, uy = (y - lastY) / seg;
            while (nextHole < length + seg) {
                const double t = nextHole - length;
                for (double side : {-19.0, 19.0}) {
                    circle(cr, lastX + ux * t - uy * side, lastY + uy * t + ux * side, 2.8);
                    setColour(cr, colour::cream);
                    cairo_fill(cr);
                }
                nextHole += 12;
            }
            while (nextFrame < length + seg && frameNumber < 3) {
                const double t = nextFrame - length;
                cairo_save(cr);
                cairo_translate(cr, lastX + ux * t, lastY + uy * t);
                cairo_rotate(cr, std::atan2(uy, ux));
                roundedRect(cr, -13, -12, 26, 24, 4);
                const Rgb picture[3] = {colour::sky, colour::sun, colour::leaf};
                setColour(cr, picture[frameNumber]);
                cairo_fill(cr);
                if (frameNumber == 0) {
                    circle(cr, 4, -3, 5);
                    setColour(cr, colour::sun);
                } else if (frameNumber == 1) {
                    heart(cr, 0, 1, 14);
                    setColour(cr, colour::coral);
                } else {
                    circle(cr, -2, 3, 7);
                    setColour(cr, colour::grass);
                }
                cairo_fill(cr);
                cairo_restore(cr);
                nextFrame += 42;
                ++frameNumber;
            }
            length += seg;
        }
        lastX = x;
        lastY = y;
    }
    cairo_path_destroy(flat);
    cairo_path_destroy(ribbon);

    // The can: a squat cylinder seen from the front, with a knob on top.
    roundedRect(cr, 46, 8, 22, 16, 4);
    fillAndOutline(cr, Rgb{0.75, 0.75, 0.80}, 4.5);
    roundedRect(cr, 14, 20, 86, 96, 16);
    fillGradientAndOutline(cr, shade(colour::sun, 0.2), colour::orange, 20, 116, 5);
    cairo_rectangle(cr, 14, 44, 86, 46);
    setColour(cr, colour::coral);
    cairo_fill(cr);
    cairo_move_to(cr, 14, 44);
    cairo_line_to(cr, 100, 44);
    cairo_move_to(cr, 14, 90);
    cairo_line_to(cr, 100, 90);
    outline(cr, 3.5);
    star(cr, 57, 67, 15, 7, 5, 0);
    fillAndOutline(cr, colour::sun, 3);
    roundedRect(cr, 14, 20, 86, 96, 16);
    outline(cr, 5);
    shine(cr, 50, 60, 40, 50, 0.4);
}

void paintGreenCheck(cairo_t* cr, const ArtFile& f) {
    roundButton(cr, f.width, f.height, colour::leaf, 2.2);
    cairo_new_path(cr);
    cairo_move_to(cr, 8.5, 15.5);
    cairo_line_to(cr, 13, 20.5);
    cairo_line_to(cr, 22, 9.5);
    whiteSign(cr, 3.6);
}

void paintTwoWay(cairo_t* cr, const ArtFile&) {
    // A fat double-headed arrow: slide left or right.
    cairo_new_path(cr);
    cairo_move_to(cr, 2.5, 15);
    cairo_line_to(cr, 10, 7.5);
    cairo_line_to(cr, 10, 11.5);
    cairo_line_to(cr, 20, 11.5);
    cairo_line_to(cr, 20, 7.5);
    cairo_line_to(cr, 27.5, 15);
    cairo_line_to(cr, 20, 22.5);
    cairo_line_to(cr, 20, 18.5);
    cairo_line_to(cr, 10, 18.5);
    cairo_line_to(cr, 10, 22.5);
    cairo_close_path(cr);
    fillAndOutline(cr, colour::sun, 2);
}

void paintCancelButton(cairo_t* cr, const ArtFile& f) {
    roundButton(cr, f.width, f.height, colour::coral, 2.2);
    cairo_new_path(cr);
    cairo_move_to(cr, 10, 10);
    cairo_line_to(cr, 20, 20);
    cairo_move_to(cr, 20, 10);
    cairo_line_to(cr, 10, 20);
    whiteSign(cr, 3.6);
}

void paintWhiteArrow(cairo_t* cr, const ArtFile&) {
    // A big white arrow pointing left, on a soft shadow.
    auto arrow = [&](double dx, double dy) {
        cairo_new_path(cr);
        cairo_move_to(cr, 5 + dx, 32 + dy);
        cairo_line_to(cr, 29 + dx, 9 + dy);
        cairo_line_to(cr, 29 + dx, 22 + dy);
        cairo_line_to(cr, 56 + dx, 22 + dy);
        cairo_line_to(cr, 56 + dx, 42 + dy);
        cairo_line_to(cr, 29 + dx, 42 + dy);
        cairo_line_to(cr, 29 + dx, 55 + dy);
        cairo_close_path(cr);
    };
    arrow(1.5, 2.5);
    cairo_set_line_width(cr, 7);
    setColour(cr, colour::ink, 0.3);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    arrow(0, 0);
    fillAndOutline(cr, colour::white, 4.5);
}

void paintRandomize(cairo_t* cr, const ArtFile& f) {
    // A tumbling die: roll again.
    cairo_save(cr);
    cairo_translate(cr, f.width / 2.0, f.height / 2.0);
    cairo_rotate(cr, -0.16);
    roundedRect(cr, -12.5, -12.5, 25, 25, 6);
    fillGradientAndOutline(cr, colour::white, Rgb{0.92, 0.90, 0.98}, -12.5, 12.5, 2.4);
    const double pips[5][2] = {{-6, -6}, {6, -6}, {0, 0}, {-6, 6}, {6, 6}};
    const Rgb pipColours[5] = {colour::coral, colour::sky, colour::sun, colour::leaf, colour::grape};
    for (int i = 0; i < 5; ++i) {
        circle(cr, pips[i][0], pips[i][1], 2.6);
        setColour(cr, shade(pipColours[i], -0.1));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void paintBlankTile(cairo_t* cr, const ArtFile& f) {
    // A plain, light card for the help and outline samples to lie on.
    roundedRect(cr, 3, 3, f.width - 6, f.height - 6, 14);
    fillGradientAndOutline(cr, Rgb{1.0, 0.99, 0.95}, Rgb{0.95, 0.93, 0.86}, 3, f.height - 3, 4.5, colour::deepTeal);
    roundedRect(cr, 11, 11, f.width - 22, f.height - 22, 9);
    const double dash[2] = {6, 6};
    cairo_set_dash(cr, dash, 2, 0);
    outline(cr, 1.8, colour::teal, 0.6);
    cairo_set_dash(cr, nullptr, 0, 0);
}

void paintBanner(cairo_t* cr, const ArtFile& f) {
    // A sunny card with confetti dots; the advert's text and picture go on it.
    roundedRect(cr, 3, 3, f.width - 6, f.height - 6, 20);
    fillGradientAndOutline(cr, Rgb{1.0, 0.98, 0.86}, Rgb{1.0, 0.86, 0.62}, 3, f.height - 3, 4.5, colour::berry);
    cairo_save(cr);
    roundedRect(cr, 3, 3, f.width - 6, f.height - 6, 20);
    cairo_clip(cr);
    Random random(0xba22e7);
    const Rgb dots[4] = {colour::sky, colour::pink, colour::leaf, colour::grape};
    for (int i = 0; i < 26; ++i) {
        circle(cr, random.uniform(8, f.width - 8), random.uniform(8, f.height - 8), random.uniform(1.5, 3));
        setColour(cr, dots[i % 4], 0.35);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    roundedRect(cr, 10, 8, f.width - 20, 12, 6);
    setColour(cr, colour::white, 0.45);
    cairo_fill(cr);
}

}  // namespace assetgen::art
