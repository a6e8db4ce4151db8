// Full-screen art and the play board. The 693 x 360 pictures are centred on
// the content area with their top-left at (-106.5, -20); the 568 x 360 ones at
// (-44, -20). So content point (x, y) is picture point (x + 106.5, y + 20) or
// (x + 44, y + 20), and on a 3:2 screen only the middle 480 x 320 shows.
#include <cmath>

#include "tools/assetgen/art_draw.h"
#include "tools/assetgen/art_painters.h"

namespace assetgen::art {

namespace {

constexpr double kPi = 3.14159265358979323846;

void verticalGradient(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Soft rays fanning out from a point.
void sunburst(cairo_t* cr, double cx, double cy, double reach, int rays, Rgb c, double alpha) {
    for (int i = 0; i < rays; ++i) {
        const double a0 = 2 * kPi * i / rays, a1 = a0 + kPi / rays;
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + reach * std::cos(a0), cy + reach * std::sin(a0));
        cairo_line_to(cr, cx + reach * std::cos(a1), cy + reach * std::sin(a1));
        cairo_close_path(cr);
        setColour(cr, c, alpha);
        cairo_fill(cr);
    }
}

// A rolling hill: its crest runs from (x0, y0) to (x1, y1), peaking near
// crestY, and it is filled down past the bottom. Only the crest is outlined,
// so neighbouring hills meet without seams.
void hill(cairo_t* cr, double x0, double y0, double x1, double y1, double crestY, double bottom, Rgb c,
          double outlineWidth) {
    auto crest = [&] {
        cairo_move_to(cr, x0, y0);
        cairo_curve_to(cr, x0 + (x1 - x0) * 0.3, crestY, x0 + (x1 - x0) * 0.7, crestY, x1, y1);
    };
    cairo_new_path(cr);
    crest();
    cairo_line_to(cr, x1, bottom + 10);
    cairo_line_to(cr, x0, bottom + 10);
    cairo_close_path(cr);
    setColour(cr, c);
    cairo_fill(cr);
    if (outlineWidth > 0) {
        crest();
        outline(cr, outlineWidth);
    }
}

void flower(cairo_t* cr, double cx, double cy, double size, Rgb petals) {
    for (int i = 0; i < 5; ++i) {
        const double a = 2 * kPi * i / 5;
        circle(cr, cx + size * 0.55 * std::cos(a), cy + size * 0.55 * std::sin(a), size * 0.42);
    }
    fillAndOutline(cr, petals, size * 0.16);
    circle(cr, cx, cy, size * 0.35);
    fillAndOutline(cr, colour::sun, size * 0.14);
}

// Horizontal wooden planks with grain and the odd knot.
void planks(cairo_t* cr, double w, double h, Rgb base, double plankHeight, std::uint64_t seed) {
    Random random(seed);
    const int count = static_cast<int>(std::ceil(h / plankHeight));
    for (int p = 0; p < count; ++p) {
        const double y = p * plankHeight;
        const Rgb tone = shade(base, random.uniform(-0.07, 0.07));
        cairo_rectangle(cr, 0, y, w, plankHeight);
        setColour(cr, tone);
        cairo_fill(cr);
        // Grain: long gentle waves in a darker tone.
        const int lines = 5;
        for (int g = 0; g < lines; ++g) {
            const double gy = y + plankHeight * (g + 0.5) / lines + random.uniform(-2, 2);
            const double phase = random.uniform(0, 2 * kPi);
            const double wave = random.uniform(0.8, 2.2);
            const double length = random.uniform(80, 200);
            cairo_new_path(cr);
            for (double x = -10; x <= w + 10; x += 6) {
                const double yy = gy + wave * std::sin(x / length * 2 * kPi + phase);
                if (x <= -10)
                    cairo_move_to(cr, x, yy);
                else
                    cairo_line_to(cr, x, yy);
            }
            setColour(cr, shade(tone, -0.25), 0.35);
            cairo_set_line_width(cr, random.uniform(0.8, 1.8));
            cairo_stroke(cr);
        }
        if (random.whole(0, 2) == 0) {
            const double kx = random.uniform(30, w - 30), ky = y + plankHeight * random.uniform(0.35, 0.65);
            ellipse(cr, kx, ky, random.uniform(7, 11), plankHeight * 0.16);
            setColour(cr, shade(tone, -0.3), 0.5);
            cairo_fill(cr);
            ellipse(cr, kx, ky, 3.5, plankHeight * 0.07);
            setColour(cr, shade(tone, -0.45), 0.6);
            cairo_fill(cr);
        }
        // Seam between planks: a dark groove with a light edge under it.
        cairo_move_to(cr, 0, y + 0.75);
        cairo_line_to(cr, w, y + 0.75);
        outline(cr, 1.5, shade(tone, -0.5), 0.7);
        cairo_move_to(cr, 0, y + 2.2);
        cairo_line_to(cr, w, y + 2.2);
        outline(cr, 1, shade(tone, 0.3), 0.5);
    }
}

void nail(cairo_t* cr, double x, double y) {
    circle(cr, x, y, 3.2);
    fillAndOutline(cr, Rgb{0.80, 0.80, 0.84}, 1.5, shade(colour::darkWood, -0.3));
    circle(cr, x - 0.9, y - 0.9, 1);
    setColour(cr, colour::white, 0.8);
    cairo_fill(cr);
}

void puffyCloud(cairo_t* cr, double cx, double cy, double width) {
    // Stroked first and filled over, so only the cloud's outer edge shows.
    cloud(cr, cx, cy, width);
    cairo_path_t* puffs = cairo_copy_path(cr);
    outline(cr, 6, colour::white, 0.45);
    cairo_append_path(cr, puffs);
    setColour(cr, colour::white);
    cairo_fill(cr);
    cairo_path_destroy(puffs);
}

}  // namespace

// Splash: the Jigwell mascot, a sunny jigsaw piece, waits for its face. Its
// eyes (centre 171.5, 89) and mouth (170.5, 111) fade in on top.
void paintSplashScreen(cairo_t* cr, const ArtFile& f) {
    const double w = f.width, h = f.height;
    verticalGradient(cr, 0, 0, w, h, Rgb{0.55, 0.82, 1.0}, Rgb{0.88, 0.96, 1.0});
    sunburst(cr, 171, 100, 900, 24, colour::white, 0.18);
    Random random(0x5a1a5);
    // Friends: jigsaw pieces drifting toward the mascot, with sparkles.
    struct Friend {
        double x, y, side, turn;
        Rgb c;
        bool top, right, bottom, left;
    };
    const Friend friends[] = {
        {330, 80, 60, -0.25, colour::coral, false, true, true, false},
        {440, 150, 70, 0.2, colour::sky, true, false, true, true},
        {545, 80, 56, -0.1, colour::leaf, true, true, false, true},
        {470, 60, 36, 0.5, colour::grape, true, false, false, true},
        {600, 170, 50, -0.35, colour::pink, false, true, true, true},
        {360, 190, 44, 0.4, colour::sun, true, true, false, false},
    };
    for (const Friend& p : friends) {
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y);
        cairo_rotate(cr, p.turn);
        puzzlePiece(cr, 0, 0, p.side, p.top, p.right, p.bottom, p.left);
        fillGradientAndOutline(cr, shade(p.c, 0.25), p.c, -p.side / 2, p.side / 2, 4.5);
        shine(cr, 0, 0, p.side / 2, p.side / 2, 0.35);
        cairo_restore(cr);
    }
    for (int i = 0; i < 22; ++i) {
        const double x = random.uniform(270, w - 10), y = random.uniform(15, 250);
        star(cr, x, y, random.uniform(4, 8), 2, 4, 0);
        setColour(cr, colour::white, 0.9);
        cairo_fill(cr);
    }
    // Hills.
    hill(cr, -40, 300, 380, 330, 250, h, colour::leaf, 5);
    hill(cr, 260, h + 20, w + 40, 300, 240, h, colour::grass, 5);
    for (double x : {60.0, 250.0, 420.0, 520.0, 640.0}) flower(cr, x, 318 + std::fmod(x, 17.0), 12, colour::pink);
    // The mascot, standing on the hill.
    const double cx = 171, cy = 102, side = 116;
    ellipse(cr, cx - 28, cy + side / 2 + 6, 17, 9);
    ellipse(cr, cx + 28, cy + side / 2 + 6, 17, 9);
    fillAndOutline(cr, colour::orange, 5);
    puzzlePiece(cr, cx, cy, side, true, true, false, false);
    fillGradientAndOutline(cr, shade(colour::sun, 0.35), colour::sun, cy - side / 2, cy + side / 2, 6);
    shine(cr, cx, cy, side / 2, side / 2, 0.5);
    circle(cr, cx - 37, cy + 8, 9);
    circle(cr, cx + 37, cy + 8, 9);
    setColour(cr, colour::coral, 0.45);
    cairo_fill(cr);
}

// Home: a sunny sky. The sun in the top-left corner carries the blinking face
// (centre 150.5, 68); the gallery strip crosses the middle and the bottom row
// of buttons stands on the hills.
void paintTitlePage(cairo_t* cr, const ArtFile& f) {
    const double w = f.width, h = f.height;
    verticalGradient(cr, 0, 0, w, h, Rgb{0.48, 0.78, 1.0}, Rgb{0.86, 0.95, 1.0});
    const double sx = 150.5, sy = 68;
    sunburst(cr, sx, sy, 900, 16, colour::white, 0.22);
    puffyCloud(cr, 300, 46, 90);
    puffyCloud(cr, 470, 30, 70);
    puffyCloud(cr, 610, 60, 100);
    puffyCloud(cr, 40, 120, 70);
    // Sun: rounded rays around a round face.
    for (int i = 0; i < 10; ++i) {
        const double a = 2 * kPi * i / 10 + 0.15;
        cairo_save(cr);
        cairo_translate(cr, sx + 33 * std::cos(a), sy + 33 * std::sin(a));
        cairo_rotate(cr, a);
        ellipse(cr, 0, 0, 7.5, 4.8);
        cairo_restore(cr);
        fillAndOutline(cr, colour::orange, 3);
    }
    circle(cr, sx, sy, 24);
    fillGradientAndOutline(cr, shade(colour::sun, 0.35), colour::sun, sy - 24, sy + 24, 3.5);
    // Soft green hills, then a light sandy meadow under the bottom row, pale
    // enough for the teal captions and labels drawn over it. No crest crosses
    // the settings labels' line (y 234..256 here): the green crests pass
    // behind the tiles above it, the meadow's below it.
    hill(cr, -30, 236, 380, 226, 204, h, Rgb{0.62, 0.86, 0.48}, 4);
    hill(cr, 300, 228, w + 30, 222, 200, h, Rgb{0.55, 0.82, 0.42}, 4);
    hill(cr, -30, 320, w + 30, 320, 272, h, Rgb{1.0, 0.96, 0.83}, 4);
    Random random(0x717e);
    for (int i = 0; i < 24; ++i) {
        ellipse(cr, random.uniform(0, w), random.uniform(305, 356), random.uniform(3, 6), random.uniform(1.5, 2.5));
        setColour(cr, Rgb{0.93, 0.86, 0.68});
        cairo_fill(cr);
    }
    // Flowers only where wide screens show more, clear of the labels.
    const Rgb petals[3] = {colour::pink, colour::sky, colour::grape};
    for (int i = 0; i < 6; ++i) {
        const double x = i < 3 ? random.uniform(10, 92) : random.uniform(600, w - 10);
        flower(cr, x, random.uniform(322, 348), random.uniform(6, 8), petals[i % 3]);
    }
}

// Parents' section: a calm night, dark enough for its cream and teal texts.
void paintCreditsPage(cairo_t* cr, const ArtFile& f) {
    const double w = f.width, h = f.height;
    verticalGradient(cr, 0, 0, w, h, Rgb{0.12, 0.13, 0.34}, Rgb{0.25, 0.20, 0.46});
    Random random(0xc4ed17);
    for (int i = 0; i < 90; ++i) {
        const double x = random.uniform(0, w), y = random.uniform(0, 320);
        const double r = random.uniform(0.6, 1.6);
        circle(cr, x, y, r);
        setColour(cr, colour::cream, random.uniform(0.35, 0.8));
        cairo_fill(cr);
    }
    for (int i = 0; i < 10; ++i) {
        const double x = random.uniform(10, w - 10), y = random.uniform(10, 300);
        star(cr, x, y, random.uniform(4, 7), 1.6, 4, 0);
        setColour(cr, colour::cream, 0.7);
        cairo_fill(cr);
    }
    // A sleepy smiling moon in the top-right corner (content 452, 34).
    const double mx = 558.5, my = 54;
    glow(cr, mx, my, 60, colour::cream, 0.18);
    cairo_save(cr);
    cairo_new_path(cr);
    circle(cr, mx, my, 26);
    cairo_clip(cr);
    cairo_rectangle(cr, mx - 40, my - 40, 80, 80);
    circle(cr, mx + 15, my - 9, 22);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColour(cr, Rgb{1.0, 0.93, 0.62});
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_arc(cr, mx - 15, my + 1, 3.5, 0.2, kPi - 0.2);
    outline(cr, 2, colour::ink);
    cairo_arc(cr, mx - 9, my + 11, 5, 0.4, kPi - 0.9);
    outline(cr, 2, colour::ink);
    // Hills fading into the dark.
    hill(cr, -30, 335, 420, h + 20, 306, h, Rgb{0.17, 0.22, 0.42}, 0);
    hill(cr, 280, h + 20, w + 30, 330, 308, h, Rgb{0.15, 0.19, 0.38}, 0);
}

// Delete scene: a light wooden table top, under a dark teal title.
void paintWoodAll(cairo_t* cr, const ArtFile& f) {
    planks(cr, f.width, f.height, Rgb{0.90, 0.73, 0.50}, 40, 0x3d0a11);
    cairo_pattern_t* vignette = cairo_pattern_create_radial(284, 180, 150, 284, 180, 380);
    cairo_pattern_add_color_stop_rgba(vignette, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(vignette, 1, 0.3, 0.15, 0, 0.25);
    cairo_rectangle(cr, 0, 0, f.width, f.height);
    cairo_set_source(cr, vignette);
    cairo_fill(cr);
    cairo_pattern_destroy(vignette);
}

// Crop view: a wooden picture frame. Its opening is the capture window, x 90
// to 475 and y 20 to 340 of the picture, left fully transparent; the wood
// covers everything else, the two button bands included.
void paintCropFrame(cairo_t* cr, const ArtFile& f) {
    const double wx = 90, wy = 20, ww = 385, wh = 320;
    planks(cr, f.width, f.height, colour::wood, 36, 0xf4a3e);
    // A bevel around the opening: shadow falling inward, a lit outer lip.
    cairo_rectangle(cr, wx - 12, wy - 12, ww + 24, wh + 24);
    outline(cr, 6, shade(colour::wood, 0.3), 0.6);
    cairo_rectangle(cr, wx - 5, wy - 5, ww + 10, wh + 10);
    outline(cr, 8, colour::darkWood, 0.9);
    cairo_rectangle(cr, wx - 1.5, wy - 1.5, ww + 3, wh + 3);
    outline(cr, 3, colour::ink);
    // Nails on the top and bottom rails, away from the buttons on the side bands.
    for (double x : {wx + ww * 0.25, wx + ww * 0.75})
        for (double y : {wy - 11.0, wy + wh + 11.0}) nail(cr, x, y);
    // Painted flowers on the side bands, clear of the buttons.
    flower(cr, 67, 170, 13, colour::pink);
    flower(cr, 500, 170, 13, colour::sky);
    flower(cr, 62, 110, 9, colour::sun);
    flower(cr, 506, 236, 9, colour::pink);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, wx, wy, ww, wh);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// Play board under the pieces and the faint help picture: a soft cream
// board, a little darker toward its edges.
void paintBoard(cairo_t* cr, const ArtFile& f) {
    const double w = f.width, h = f.height;
    cairo_rectangle(cr, 0, 0, w, h);
    setColour(cr, Rgb{0.97, 0.95, 0.89});
    cairo_fill(cr);
    for (int row = 0; row * 16 < h; ++row) {
        for (int col = 0; col * 16 < w; ++col) {
            circle(cr, col * 16 + (row % 2) * 8 + 4, row * 16 + 8, 1.3);
        }
    }
    setColour(cr, colour::deepTeal, 0.08);
    cairo_fill(cr);
    cairo_pattern_t* edge = cairo_pattern_create_radial(w / 2, h / 2, h * 0.45, w / 2, h / 2, w * 0.7);
    cairo_pattern_add_color_stop_rgba(edge, 0, 0.4, 0.3, 0.2, 0);
    cairo_pattern_add_color_stop_rgba(edge, 1, 0.4, 0.3, 0.2, 0.18);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, edge);
    cairo_fill(cr);
    cairo_pattern_destroy(edge);
}

// Play scene frame overlay: a playroom wall around the board. The board's
// opening (content x 95.5 to 480.5, y 0 to 320; here x 202 to 587, y 20 to
// 340) is fully transparent and everything else opaque, so reward items
// stay hidden until they cross the opening. The tray of waiting pieces is a
// light panel on the left.
void paintBoardFrame(cairo_t* cr, const ArtFile& f) {
    const double w = f.width, h = f.height;
    const double ox = 202, oy = 20, ow = 385, oh = 320;
    verticalGradient(cr, 0, 0, w, h, Rgb{0.44, 0.78, 0.86}, Rgb{0.34, 0.64, 0.80});
    for (int row = 0; row * 28 < h + 28; ++row) {
        for (int col = 0; col * 28 < w + 28; ++col) {
            circle(cr, col * 28 + (row % 2) * 14, row * 28, 5);
        }
    }
    setColour(cr, colour::white, 0.16);
    cairo_fill(cr);
    // The tray: content x 3 to 85, y 4 to 292.
    roundedRect(cr, 109.5, 24, 82, 288, 16);
    fillGradientAndOutline(cr, Rgb{1.0, 0.98, 0.92}, Rgb{0.97, 0.92, 0.80}, 24, 312, 4, colour::deepTeal);
    // A sunny rim around the board.
    roundedRect(cr, ox - 9, oy - 9, ow + 18, oh + 18, 12);
    fillAndOutline(cr, colour::sun, 3.5);
    cairo_rectangle(cr, ox - 2, oy - 2, ow + 4, oh + 4);
    setColour(cr, colour::ink);
    cairo_fill(cr);
    // Stars on the wall beyond the board, seen on wide screens.
    const double stars[4][3] = {{640, 70, 16}, {620, 200, 12}, {660, 300, 14}, {50, 250, 14}};
    const Rgb starColours[4] = {colour::sun, colour::pink, colour::cream, colour::sun};
    for (int i = 0; i < 4; ++i) {
        star(cr, stars[i][0], stars[i][1], stars[i][2], stars[i][2] * 0.5, 5, i * 11.0);
        fillAndOutline(cr, starColours[i], 3);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, ox, oy, ow, oh);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

}  // namespace assetgen::art
