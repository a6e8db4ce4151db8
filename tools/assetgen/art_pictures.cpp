// Little pictures: the empty slot, the sample puzzle, the advert picture and
// the app tiles of the parents' section.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "tools/assetgen/art_draw.h"
#include "tools/assetgen/art_painters.h"

namespace assetgen::art {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Fills the w x h rectangle with the gradient. cairo_set_source takes its own reference to the
// pattern, so the destroy at the end gives up only the local one.
void paintSky(cairo_t* cr, double w, double h, Rgb top, Rgb bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The crest stays short of topY: both control points lie there, so the middle of the curve is
// baseY / 4 + topY * 3 / 4. With baseY 112 and topY 80 it peaks at 88. Callers put bottomY below
// the picture, so the lower outline falls outside it.
void hill(cairo_t* cr, double x0, double x1, double baseY, double topY, double bottomY, Rgb c, double outlineWidth) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, baseY);
    cairo_curve_to(cr, x0 + (x1 - x0) * 0.3, topY, x0 + (x1 - x0) * 0.7, topY, x1, baseY);
    cairo_line_to(cr, x1, bottomY);
    cairo_line_to(cr, x0, bottomY);
    cairo_close_path(cr);
    fillAndOutline(cr, c, outlineWidth);
}

// Drawn in a space of about 100 units centred on (cx, cy). Outline widths are divided by the scale
// to cancel it: at size 64 the scale is 0.64, and 5 / 0.64 = 7.8 local units come out 5 wide for
// the caller.
void palette(cairo_t* cr, double cx, double cy, double size) {
    const double s = size / 100;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, s, s);
    cairo_new_path(cr);
    cairo_move_to(cr, -10, -42);
    cairo_curve_to(cr, 35, -48, 58, -18, 52, 8);
    cairo_curve_to(cr, 46, 34, 20, 40, 8, 30);
    cairo_curve_to(cr, -2, 22, 8, 10, -6, 10);
    cairo_curve_to(cr, -22, 10, -18, 40, -34, 36);
    cairo_curve_to(cr, -56, 30, -56, -36, -10, -42);
    cairo_close_path(cr);
    circle(cr, -22, 12, 6);  // thumb hole, cut by the even-odd fill
    // Under the winding rule the hole would be filled or left open depending on the directions of
    // the two outlines; even-odd leaves it open either way.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    fillAndOutline(cr, colour::cream, 5 / s);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    const Rgb blobs[5] = {colour::coral, colour::sun, colour::leaf, colour::sky, colour::grape};
    const double at[5][2] = {{-26, -20}, {-4, -28}, {20, -24}, {36, -4}, {30, 18}};
    for (int i = 0; i < 5; ++i) {
        circle(cr, at[i][0], at[i][1], 8.5);
        fillAndOutline(cr, blobs[i], 3 / s);
    }
    cairo_restore(cr);
}

void brush(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb tip) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_width(cr, width + 5);
    setColour(cr, colour::ink);
    cairo_stroke(cr);
    const double mx = x0 + (x1 - x0) * 0.7, my = y0 + (y1 - y0) * 0.7;
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, mx, my);
    cairo_set_line_width(cr, width);
    setColour(cr, colour::orange);
    cairo_stroke(cr);
    cairo_move_to(cr, mx, my);
    cairo_line_to(cr, x1, y1);
    setColour(cr, tip);
    cairo_stroke(cr);
}

// Jigsaw cut lines over a w x h area: each inner edge between two cells
// carries one round tab, bulging to alternate sides.
void jigsawLines(cairo_t* cr, double w, double h, int columns, int rows) {
    const double cw = w / columns, ch = h / rows;
    auto edge = [&](double x0, double y0, double x1, double y1, double bulge) {
        // Along the edge: straight, a neck, a round tab, a neck, straight.
        const double dx = x1 - x0, dy = y1 - y0;
        const double nx = -dy, ny = dx;  // unnormalised normal, same length as the edge
        // The point at fraction t along the edge and n edge lengths to its side. As the normal is
        // as long as the edge, tabs grow with it: on an edge 50 long the neck starts at 19 and the
        // tab stands 13 off the line. With y pointing down, a bulge of 1 means left of an edge
        // drawn downwards and below one drawn to the right.
        auto at = [&](double t, double n) { return std::pair{x0 + dx * t + nx * n * bulge, y0 + dy * t + ny * n * bulge}; };
        auto [ax, ay] = at(0.38, 0);
        auto [bx, by] = at(0.36, 0.22);
        auto [cx, cy] = at(0.5, 0.26);
        auto [ex, ey] = at(0.64, 0.22);
        auto [fx, fy] = at(0.62, 0);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, ax, ay);
        cairo_curve_to(cr, bx, by, bx + (cx - bx) * 0.2, cy, cx, cy);
        cairo_curve_to(cr, ex + (cx - ex) * 0.2, cy, ex, ey, fx, fy);
        cairo_line_to(cr, x1, y1);
    };
    // Drops any earlier path and leaves the new one for the caller to stroke. Starting at 1 skips
    // the outer border: 4 columns by 3 rows give 9 upright and 8 level edges. The parity of r + c
    // turns neighbouring tabs opposite ways.
    cairo_new_path(cr);
    for (int r = 0; r < rows; ++r)
        for (int c = 1; c < columns; ++c) edge(c * cw, r * ch, c * cw, (r + 1) * ch, (r + c) % 2 ? 1 : -1);
    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < columns; ++c) edge(c * cw, r * ch, (c + 1) * cw, r * ch, (r + c) % 2 ? 1 : -1);
}

}  // namespace

void paintEmptySlot(cairo_t* cr, const ArtFile& f) {
    // A pale board with faint jigsaw lines: a puzzle waiting for its photo.
    paintSky(cr, f.width, f.height, Rgb{0.86, 0.93, 1.0}, Rgb{0.99, 0.96, 0.88});
    jigsawLines(cr, f.width, f.height, 4, 3);
    outline(cr, 2.2, colour::white, 0.95);
}

// Painted from back to front, so the hills hide the lower part of the rainbow. Only the sky and
// the hills follow the picture's size; the rest sits at fixed coordinates.
void paintSamplePuzzle(cairo_t* cr, const ArtFile& f) {
    // A sunny little house under a rainbow.
    const double w = f.width, h = f.height;
    paintSky(cr, w, h, Rgb{0.50, 0.78, 1.0}, Rgb{0.86, 0.95, 1.0});
    const Rgb bands[6] = {colour::coral, colour::orange, colour::sun, colour::leaf, colour::sky, colour::grape};
    for (int i = 0; i < 6; ++i) {
        cairo_new_path(cr);
        // With y pointing down, pi to 2 pi runs over the top half of the circle. The radii step by
        // 7.5 from 96 to 58.5 while each stroke is 7.6 wide, so neighbours overlap by 0.1 and no
        // sky shows between them.
        cairo_arc(cr, 92, 150, 96 - i * 7.5, kPi, 2 * kPi);
        cairo_set_line_width(cr, 7.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        setColour(cr, bands[i], 0.9);
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    circle(cr, 140, 28, 15);
    fillAndOutline(cr, colour::sun, 2.5);
    cloud(cr, 36, 30, 40);
    fillOverOutline(cr, colour::white, 2.5);
    hill(cr, -20, 110, 112, 80, h + 5, colour::leaf, 2.5);
    hill(cr, 60, w + 30, 118, 86, h + 5, colour::grass, 2.5);
    // House.
    cairo_rectangle(cr, 28, 86, 46, 38);
    fillAndOutline(cr, colour::coral, 2.5);
    // The roof's base at y 88 lies 2 below the top of the walls, so drawing it after them hides
    // their upper edge.
    cairo_new_path(cr);
    cairo_move_to(cr, 22, 88);
    cairo_line_to(cr, 51, 62);
    cairo_line_to(cr, 80, 88);
    cairo_close_path(cr);
    fillAndOutline(cr, colour::berry, 2.5);
    roundedRect(cr, 44, 102, 13, 22, 5);
    fillAndOutline(cr, colour::sun, 2.2);
    cairo_rectangle(cr, 32, 94, 9, 9);
    fillAndOutline(cr, colour::sky, 2);
    // Tree.
    roundedRect(cr, 121, 92, 8, 28, 3);
    fillAndOutline(cr, colour::darkWood, 2.2);
    circle(cr, 125, 84, 16);
    fillAndOutline(cr, colour::grass, 2.5);
    circle(cr, 119, 80, 3);
    circle(cr, 131, 88, 3);
    setColour(cr, colour::coral);
    cairo_fill(cr);
    // Flowers in the grass.
    for (double x : {92.0, 104.0, 150.0}) {
        circle(cr, x, 130, 3.5);
        fillAndOutline(cr, colour::pink, 1.5);
    }
}

void paintAdvertPicture(cairo_t* cr, const ArtFile& f) {
    // The advertised painting game: a palette, a brush and happy splashes.
    const double w = f.width, h = f.height;
    paintSky(cr, w, h, Rgb{0.75, 0.55, 0.95}, Rgb{1.0, 0.68, 0.78});
    Random random(0xad1);
    const Rgb splashes[4] = {colour::sun, colour::sky, colour::leaf, colour::white};
    // Centres keep 8 from the borders and radii stop at 8, so no splash is cut off. At 0.55 alpha,
    // overlapping splashes mix.
    for (int i = 0; i < 14; ++i) {
        circle(cr, random.uniform(8, w - 8), random.uniform(8, h - 8), random.uniform(3, 8));
        setColour(cr, splashes[i % 4], 0.55);
        cairo_fill(cr);
    }
    palette(cr, 78, 76, 118);
    brush(cr, 150, 18, 108, 82, 9, colour::coral);
    shine(cr, w / 2, h / 2, w / 2, h / 2, 0.18);
}

namespace {

// The ears are two triangles in one path, mirrored about x 52.5 (28 and 77, 30 and 75), and drawn
// before the head so that it hides their bases.
void tileCat(cairo_t* cr) {
    cairo_new_path(cr);
    cairo_move_to(cr, 28, 34);
    cairo_line_to(cr, 30, 12);
    cairo_line_to(cr, 46, 26);
    cairo_close_path(cr);
    cairo_move_to(cr, 77, 34);
    cairo_line_to(cr, 75, 12);
    cairo_line_to(cr, 59, 26);
    cairo_close_path(cr);
    fillAndOutline(cr, colour::cream, 3.5);
    ellipse(cr, 52.5, 48, 28, 24);
    fillAndOutline(cr, colour::cream, 3.5);
    circle(cr, 42, 44, 3.5);
    circle(cr, 63, 44, 3.5);
    setColour(cr, colour::ink);
    cairo_fill(cr);
    heart(cr, 52.5, 53, 7);
    setColour(cr, colour::pink);
    cairo_fill(cr);
    // The fill above emptied the path, so no cairo_new_path is needed here. Each move_to begins a
    // separate whisker, and one call strokes all four.
    cairo_move_to(cr, 30, 54);
    cairo_line_to(cr, 16, 52);
    cairo_move_to(cr, 30, 58);
    cairo_line_to(cr, 17, 61);
    cairo_move_to(cr, 75, 54);
    cairo_line_to(cr, 89, 52);
    cairo_move_to(cr, 75, 58);
    cairo_line_to(cr, 88, 61);
    outline(cr, 2);
}

void tileCar(cairo_t* cr) {
    roundedRect(cr, 34, 24, 38, 22, 8);
    fillAndOutline(cr, colour::cream, 3.5);
    roundedRect(cr, 16, 38, 73, 24, 10);
    fillAndOutline(cr, colour::coral, 3.5);
    for (double x : {33.0, 72.0}) {
        circle(cr, x, 63, 9);
        fillAndOutline(cr, colour::ink, 2, colour::ink);
        circle(cr, x, 63, 3.5);
        setColour(cr, Rgb{0.8, 0.8, 0.85});
        cairo_fill(cr);
    }
    circle(cr, 84, 46, 3);
    setColour(cr, colour::sun);
    cairo_fill(cr);
}

void tileFish(cairo_t* cr) {
    cairo_new_path(cr);
    cairo_move_to(cr, 70, 44);
    cairo_line_to(cr, 90, 28);
    cairo_line_to(cr, 88, 60);
    cairo_close_path(cr);
    fillAndOutline(cr, colour::orange, 3.5);
    ellipse(cr, 48, 44, 28, 19);
    fillAndOutline(cr, colour::sun, 3.5);
    circle(cr, 34, 40, 4);
    setColour(cr, colour::ink);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, 28, 48, 4, 0.2, kPi - 0.6);
    outline(cr, 2);
    for (double y : {18.0, 70.0}) {
        // y also picks the side: the bubbles land at (18, 18) and (86, 70).
        circle(cr, y < 40 ? 18 : 86, y, 4);
        outline(cr, 2, colour::white, 0.9);
    }
}

void tileMusic(cairo_t* cr) {
    cairo_new_path(cr);
    cairo_move_to(cr, 40, 58);
    cairo_line_to(cr, 40, 22);
    cairo_line_to(cr, 72, 16);
    cairo_line_to(cr, 72, 52);
    outline(cr, 8);
    cairo_move_to(cr, 40, 58);
    cairo_line_to(cr, 40, 22);
    cairo_line_to(cr, 72, 16);
    cairo_line_to(cr, 72, 52);
    outline(cr, 3.5, colour::white);
    for (double x : {33.0, 65.0}) {
        // Each head overlaps its stem by 2: the left one spans x 24 to 42 with its stem at 40.
        // Painted last, it covers the stem's lower end.
        ellipse(cr, x, x < 50 ? 60 : 54, 9, 7);
        fillAndOutline(cr, colour::white, 3.5);
    }
}

void tileRocket(cairo_t* cr) {
    for (double s : {-1.0, 1.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, 52.5 + s * 10, 48);
        cairo_line_to(cr, 52.5 + s * 22, 66);
        cairo_line_to(cr, 52.5 + s * 10, 64);
        cairo_close_path(cr);
        fillAndOutline(cr, colour::coral, 3);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, 52.5, 10);
    cairo_curve_to(cr, 70, 24, 66, 52, 62, 66);
    cairo_line_to(cr, 43, 66);
    cairo_curve_to(cr, 39, 52, 35, 24, 52.5, 10);
    cairo_close_path(cr);
    fillAndOutline(cr, colour::cream, 3.5);
    circle(cr, 52.5, 36, 7);
    fillAndOutline(cr, colour::sky, 3);
    cairo_new_path(cr);
    cairo_move_to(cr, 46, 70);
    // The second control point coincides with the end at (52.5, 84), as does the first one of the
    // next curve, so the flame closes in a sharp point.
    cairo_curve_to(cr, 46, 78, 52.5, 84, 52.5, 84);
    cairo_curve_to(cr, 52.5, 84, 59, 78, 59, 70);
    cairo_close_path(cr);
    fillAndOutline(cr, colour::sun, 2.5, colour::orange);
}

}  // namespace

// The file name picks the tile by exact match, and a name outside the table throws before anything
// is drawn. A null picture means the palette and brush, whose extra arguments do not fit the
// void(cairo_t*) signature.
void paintAppTile(cairo_t* cr, const ArtFile& f) {
    struct Tile {
        const char* name;
        Rgb background;
        void (*picture)(cairo_t*);
    };
    const Tile tiles[] = {
        {"ad1pic2.png", colour::grape, nullptr},  // the painting game
        {"ad3pic2.png", colour::orange, tileCat}, {"ad5pic2.png", colour::sky, tileCar},
        {"ad6pic2.png", colour::teal, tileFish},  {"ad7pic2.png", colour::pink, tileMusic},
        {"ad8pic2.png", Rgb{0.30, 0.36, 0.80}, tileRocket},
    };
    for (const Tile& t : tiles) {
        if (f.name != t.name) continue;
        // The outline is 4 wide and centred 3 from the edge, so it lies between 1 and 5 and stays
        // whole.
        roundedRect(cr, 3, 3, f.width - 6, f.height - 6, 18);
        fillGradientAndOutline(cr, shade(t.background, 0.3), t.background, 3, f.height - 3, 4);
        cairo_save(cr);
        // The shape is laid again as a clip that holds the picture inside the rounded corners. The
        // restore lifts it before the shine is drawn.
        roundedRect(cr, 3, 3, f.width - 6, f.height - 6, 18);
        cairo_clip(cr);
        if (t.picture) {
            t.picture(cr);
        } else {
            palette(cr, 48, 46, 64);
            brush(cr, 88, 14, 64, 50, 6, colour::coral);
        }
        cairo_restore(cr);
        shine(cr, f.width / 2.0, f.height / 2.0, f.width / 2.0, f.height / 2.0, 0.25);
        return;
    }
    throw std::logic_error("no app tile for " + f.name);
}

}  // namespace assetgen::art
