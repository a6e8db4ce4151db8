#pragma once
// Drawing kit shared by the art painters: a canvas at a pixel factor, the
// house palette, a few rounded shapes and a seeded random source. Painters
// draw in the image's content units; the canvas scales them to pixels.
#include <cairo.h>

#include <cstdint>
#include <filesystem>

namespace assetgen::art {

// An ARGB surface of (width x factor) by (height x factor) pixels whose
// context draws in content units.
class Canvas {
public:
    Canvas(int width, int height, int factor);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* context() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int factor() const { return factor_; }

    void writePng(const std::filesystem::path& file) const;
    // Writes the picture as a baseline JPEG, flattened onto white.
    void writeJpeg(const std::filesystem::path& file, int quality) const;

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
    int factor_;
};

struct Rgb {
    double r, g, b;
};

// The house palette: bright, warm and soft.
namespace colour {
inline constexpr Rgb ink{0.24, 0.20, 0.36};  // every outline
inline constexpr Rgb white{1.0, 1.0, 1.0};
inline constexpr Rgb cream{1.0, 0.97, 0.86};
inline constexpr Rgb sun{1.0, 0.82, 0.25};
inline constexpr Rgb orange{1.0, 0.60, 0.25};
inline constexpr Rgb coral{1.0, 0.45, 0.42};
inline constexpr Rgb pink{1.0, 0.62, 0.72};
inline constexpr Rgb berry{0.86, 0.28, 0.52};
inline constexpr Rgb grape{0.58, 0.42, 0.86};
inline constexpr Rgb sky{0.40, 0.72, 0.96};
inline constexpr Rgb teal{0.278, 0.749, 0.733};
inline constexpr Rgb deepTeal{0.114, 0.431, 0.447};
inline constexpr Rgb leaf{0.45, 0.80, 0.35};
inline constexpr Rgb grass{0.36, 0.70, 0.30};
inline constexpr Rgb wood{0.80, 0.56, 0.33};
inline constexpr Rgb darkWood{0.56, 0.36, 0.20};
inline constexpr Rgb cameraBody{1.0, 0.45, 0.42};  // shared by the camera and its eyelids
}  // namespace colour

Rgb mix(Rgb a, Rgb b, double t);
Rgb shade(Rgb c, double t);  // t < 0 darkens toward black, t > 0 lightens toward white

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0);

// Paths (each starts a new sub-path; none fills or strokes).
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
void circle(cairo_t* cr, double cx, double cy, double radius);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turnDegrees);
void heart(cairo_t* cr, double cx, double cy, double size);
void cloud(cairo_t* cr, double cx, double cy, double width);
// A jigsaw piece: a square of the given side with a round knob on each side
// whose flag is set.
void puzzlePiece(cairo_t* cr, double cx, double cy, double side, bool top, bool right, bool bottom, bool left);

// Fills the current path with a colour, then strokes it with the house
// outline: round joins and caps, ink colour unless given.
void fillAndOutline(cairo_t* cr, Rgb fill, double outlineWidth, Rgb outline = colour::ink);
// Fills the current path with a top-to-bottom gradient from light to base.
void fillGradientAndOutline(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1, double outlineWidth,
                            Rgb outline = colour::ink);
void outline(cairo_t* cr, double width, Rgb c = colour::ink, double alpha = 1.0);
// For shapes made of overlapping parts (clouds): strokes the current path at
// twice the width, then fills over it, so only the outer edge of the whole
// shape shows the outline.
void fillOverOutline(cairo_t* cr, Rgb fill, double outlineWidth, Rgb outline = colour::ink);

// A soft white shine across the upper left of a round shape.
void shine(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.55);

// A radial glow: colour at the centre fading to transparent at radius.
void glow(cairo_t* cr, double cx, double cy, double radius, Rgb c, double alpha);

// A small deterministic random source, so textures are the same every run.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double uniform(double lo, double hi);  // in [lo, hi)
    int whole(int lo, int hi);            // in [lo, hi]

private:
    std::uint64_t state_;
};

}  // namespace assetgen::art
