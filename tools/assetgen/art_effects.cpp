// Reward items and particle images.
#include <cmath>
#include <vector>

#include "tools/assetgen/art_draw.h"
#include "tools/assetgen/art_painters.h"

namespace assetgen::art {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

void paintStar(cairo_t* cr, const ArtFile&) {
    // A plump smiling star; round joins soften its points.
    star(cr, 16, 17, 14, 7.2, 5, 0);
    cairo_set_line_width(cr, 3.2);
    setColour(cr, colour::ink);
    cairo_stroke_preserve(cr);
    setColour(cr, colour::sun);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    star(cr, 16, 17, 9, 4.8, 5, 0);
    setColour(cr, shade(colour::sun, 0.45), 0.7);
    cairo_fill(cr);
    circle(cr, 13, 16, 1.3);
    circle(cr, 19, 16, 1.3);
    setColour(cr, colour::ink);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, 16, 18.2, 2.6, 0.35, kPi - 0.35);
    outline(cr, 1.1);
}

void paintBubble(cairo_t* cr, const ArtFile&) {
    // A soap bubble: nearly clear, a rainbow sheen at the rim, two glints.
    cairo_pattern_t* film = cairo_pattern_create_radial(13, 12, 2, 16, 16, 14.5);
    cairo_pattern_add_color_stop_rgba(film, 0, 1, 1, 1, 0.08);
    cairo_pattern_add_color_stop_rgba(film, 0.7, 0.6, 0.85, 1, 0.22);
    cairo_pattern_add_color_stop_rgba(film, 0.88, 0.85, 0.6, 1, 0.5);
    cairo_pattern_add_color_stop_rgba(film, 1, 0.55, 0.95, 0.85, 0.75);
    circle(cr, 16, 16, 14.5);
    cairo_set_source(cr, film);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(film);
    outline(cr, 1.4, Rgb{0.35, 0.55, 0.85}, 0.9);
    cairo_new_path(cr);
    cairo_arc(cr, 16, 16, 10.5, kPi * 1.05, kPi * 1.45);
    outline(cr, 2.4, colour::white, 0.9);
    circle(cr, 22.5, 22, 1.6);
    setColour(cr, colour::white, 0.85);
    cairo_fill(cr);
}

void paintFairyDust(cairo_t* cr, const ArtFile&) {
    // Drawn bright on transparent: the sparkle is blended additively.
    glow(cr, 64, 64, 60, Rgb{1.0, 0.95, 0.7}, 0.35);
    // A four-pointed glint in the middle.
    star(cr, 64, 64, 44, 8, 4, 0);
    setColour(cr, Rgb{1.0, 0.98, 0.85}, 0.95);
    cairo_fill(cr);
    glow(cr, 64, 64, 16, colour::white, 1.0);
    // Little coloured stars around it.
    const Rgb colours[6] = {colour::pink, colour::sky, colour::sun, colour::leaf, colour::grape, colour::orange};
    for (int i = 0; i < 6; ++i) {
        const double a = i * kPi / 3 + 0.4;
        const double r = i % 2 == 0 ? 40 : 30;
        const double x = 64 + r * std::cos(a), y = 64 + r * std::sin(a);
        glow(cr, x, y, 13, colours[i], 0.5);
        star(cr, x, y, 9, 4, 5, i * 17.0);
        setColour(cr, shade(colours[i], 0.35));
        cairo_fill(cr);
    }
}

void paintConfetti(cairo_t* cr, const ArtFile&) {
    // A handful of paper bits in party colours.
    struct Bit {
        double x, y, w, h, turn;
        Rgb c;
    };
    const Bit bits[] = {
        {10, 9, 9, 5, 0.5, colour::coral}, {23, 10, 8, 5, -0.7, colour::sky},
        {9, 23, 8, 5, -0.3, colour::leaf}, {23, 23, 9, 5, 0.9, colour::grape},
    };
    for (const Bit& b : bits) {
        cairo_save(cr);
        cairo_translate(cr, b.x, b.y);
        cairo_rotate(cr, b.turn);
        roundedRect(cr, -b.w / 2, -b.h / 2, b.w, b.h, 1.5);
        setColour(cr, b.c);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    circle(cr, 16, 16.5, 3.2);
    setColour(cr, colour::sun);
    cairo_fill(cr);
}

namespace {

// A blob with wobbly edges: `lobes` bumps around a circle.
void blob(cairo_t* cr, double cx, double cy, double radius, int lobes, double wobble, Random& random) {
    cairo_new_sub_path(cr);
    const int steps = 96;
    std::vector<double> bumps(static_cast<std::size_t>(lobes));
    for (double& b : bumps) b = random.uniform(0.3, 1.0);
    for (int i = 0; i <= steps; ++i) {
        const double a = 2 * kPi * i / steps;
        // Smooth bumps: a raised cosine around each lobe.
        double r = radius;
        for (int k = 0; k < lobes; ++k) {
            const double centre = 2 * kPi * k / lobes;
            double d = std::remainder(a - centre, 2 * kPi);
            const double width = 2 * kPi / lobes * 0.6;
            if (std::abs(d) < width) r += radius * wobble * bumps[static_cast<std::size_t>(k)] * 0.5 * (1 + std::cos(kPi * d / width));
        }
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

}  // namespace

// The splats are white so that the particle's tint gives them their colour.
void paintSplat(cairo_t* cr, const ArtFile&) {
    Random random(0x5b1a7);
    blob(cr, 64, 64, 38, 9, 0.35, random);
    for (int i = 0; i < 7; ++i) {
        const double a = random.uniform(0, 2 * kPi);
        const double d = random.uniform(46, 56);
        circle(cr, 64 + d * std::cos(a), 64 + d * std::sin(a), random.uniform(3, 6.5));
    }
    setColour(cr, colour::white);
    cairo_fill(cr);
}

void paintSmallSplat(cairo_t* cr, const ArtFile&) {
    // A drop flying off from the burst, its tail toward the emitter above.
    cairo_new_path(cr);
    cairo_move_to(cr, 64, 14);
    cairo_curve_to(cr, 70, 40, 92, 60, 92, 82);
    cairo_arc(cr, 64, 82, 28, 0, kPi);
    cairo_curve_to(cr, 36, 60, 58, 40, 64, 14);
    cairo_close_path(cr);
    circle(cr, 96, 112, 6);
    circle(cr, 30, 114, 4.5);
    setColour(cr, colour::white);
    cairo_fill(cr);
}

}  // namespace assetgen::art
