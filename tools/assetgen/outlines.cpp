// Outline overlays: "9outline.png" to "24outline.png", 388 x 320 content
// units, plain, @2x and @4x. They draw the cut lines of the piece masks as a
// soft white line with a faint dark halo, so the line reads on light and dark
// photos alike; everything else is transparent.
#include <cairo.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "tools/assetgen/cutlines.h"
#include "tools/assetgen/generators.h"

namespace assetgen {

namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// Line widths in content units.
constexpr double kHaloWidth = 2.6;
constexpr double kLineWidth = 1.1;

void strokeCuts(cairo_t* cr, const PuzzleCuts& cuts, double width, double r, double g, double b, double a) {
    cairo_set_line_width(cr, width);
    cairo_set_source_rgba(cr, r, g, b, a);
    for (const CutLine& cut : cuts.verticalCuts) {
        traceCutLine(cr, cut);
        cairo_stroke(cr);
    }
    for (const CutLine& cut : cuts.horizontalCuts) {
        traceCutLine(cr, cut);
        cairo_stroke(cr);
    }
}

void writeOutline(const PuzzleCuts& cuts, int factor, const std::filesystem::path& file) {
    SurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kOutlineWidth * factor, kOutlineHeight * factor),
        cairo_surface_destroy);
    ContextPtr cr(cairo_create(surface.get()), cairo_destroy);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make an outline surface for " + file.filename().string());
    cairo_scale(cr.get(), factor, factor);
    // Lines stop at the picture's edge, where every placed piece's picture still reaches.
    PictureEdges shared = cuts.board;
    for (const PictureEdges& e : cuts.pictureEdges) {
        shared.left = std::max(shared.left, e.left);
        shared.right = std::min(shared.right, e.right);
        shared.top = std::max(shared.top, e.top);
        shared.bottom = std::min(shared.bottom, e.bottom);
    }
    cairo_rectangle(cr.get(), shared.left, shared.top, shared.right - shared.left, shared.bottom - shared.top);
    cairo_clip(cr.get());
    cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
    strokeCuts(cr.get(), cuts, kHaloWidth, 0.1, 0.1, 0.1, 0.3);
    strokeCuts(cr.get(), cuts, kLineWidth, 1, 1, 1, 0.9);
    cairo_surface_flush(surface.get());
    if (cairo_surface_write_to_png(surface.get(), file.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

void generateOutlines(const std::filesystem::path& outDir) {
    for (int count : play::kPieceCounts) {
        const PuzzleCuts cuts = puzzleCuts(count);
        const std::string stem = std::to_string(count) + "outline";
        writeOutline(cuts, 1, outDir / (stem + ".png"));
        writeOutline(cuts, 2, outDir / (stem + "@2x.png"));
        writeOutline(cuts, 4, outDir / (stem + "@4x.png"));
    }
}

}  // namespace assetgen
