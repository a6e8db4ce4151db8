/*
 * Draws shapes with cairo on an in-memory picture and saves the result as PNG or JPEG. The shape
 * functions append sub-paths to the context's current path, and the painting functions then fill
 * or stroke that path and use it up, so a shape needed twice has to be copied or built again.
 * Canvas owns the surface and the context, whose scale lets drawing code work in content units.
 * JPEG output flattens the pixels onto white before handing them to libjpeg, with failures turned
 * into exceptions.
 */
#include "tools/assetgen/art_draw.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace assetgen::art {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The manager has to stay the first member: the error handler gets only a pointer to it and casts
// that back to the whole struct.
struct JpegErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's standard error_exit ends the process, and a replacement must not return to the
// library, hence the jump.
[[noreturn]] void jumpOnJpegError(j_common_ptr info) {
    auto* trap = reinterpret_cast<JpegErrorTrap*>(info->err);
    std::longjmp(trap->jump, 1);
}

// Kept free of C++ objects with destructors: libjpeg reports errors by a long
// jump back into this function.
bool compressJpeg(std::FILE* out, const unsigned char* rgb, int width, int height, int quality) {
    jpeg_compress_struct info;
    JpegErrorTrap trap;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = jumpOnJpegError;
    // The jump target has to be set before the first library call that can fail. A later error
    // lands here with a non-zero value and takes the cleanup branch.
    if (setjmp(trap.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. They also fill in comp_info and
    // the sampling factors, which is why the loop below comes after this call.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Full colour resolution: the art has crisp coloured edges.
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances next_scanline, which is what ends this loop. The cast is
        // there because libjpeg's row type is not const.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

Canvas::Canvas(int width, int height, int factor)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * factor, height * factor)),
      cr_(cairo_create(surface_)),
      factor_(factor) {
    // On failure cairo hands back a surface in an error state, not a null pointer, so the status
    // is what has to be checked.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot make a canvas");
    cairo_scale(cr_, factor, factor);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    // The context holds its own reference to the surface, so it goes first and the second call
    // drops the last one held here.
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::writePng(const std::filesystem::path& file) const {
    cairo_surface_flush(surface_);
    if (cairo_surface_write_to_png(surface_, file.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + file.string());
}

void Canvas::writeJpeg(const std::filesystem::path& file, int quality) const {
    cairo_surface_flush(surface_);
    const int width = cairo_image_surface_get_width(surface_);
    const int height = cairo_image_surface_get_height(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // Rows are found by stride, which may be wider than the pixels need. Each pixel is one
        // native-endian 32-bit word, so the shifts below work on either byte order.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // Premultiplied ARGB over white: c + (255 - alpha).
            const std::uint32_t p = row[x];
            // Premultiplied channels never exceed alpha, so the sums stay within 255. Half-clear
            // red with alpha 128 and red 128 gives 128 + 127 = 255 for red and 0 + 127 = 127 for
            // green and blue.
            const unsigned alpha = p >> 24;
            unsigned char* out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            out[0] = static_cast<unsigned char>(((p >> 16) & 0xff) + (255 - alpha));
            out[1] = static_cast<unsigned char>(((p >> 8) & 0xff) + (255 - alpha));
            out[2] = static_cast<unsigned char>((p & 0xff) + (255 - alpha));
        }
    }
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + file.string());
    const bool written = compressJpeg(out, rgb.data(), width, height, quality);
    // The file is closed even if compression failed, and the result counts because buffered bytes
    // may only reach the disk here.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) throw std::runtime_error("cannot write " + file.string());
}

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The size of t is the share of black or white mixed in: -0.1 turns a channel of 1.0 into 0.9, and
// 0.2 turns 0.82 into 0.856.
Rgb shade(Rgb c, double t) {
    return t < 0 ? mix(c, Rgb{0, 0, 0}, -t) : mix(c, colour::white, t);
}

void setColour(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// The radius is capped at half the shorter side, which gives a pill. Cairo joins each arc to the
// previous one with a straight line, so the sides need no calls of their own.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    const double r = std::min(radius, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    cairo_close_path(cr);
}

// The scale is undone before anyone strokes, so the outline keeps an even width; the path itself
// survives the restore. Both radii must be non-zero, or the scale puts the context into an error
// state.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turnDegrees) {
    cairo_new_sub_path(cr);
    // The quarter turn back makes the first outer point face up when turnDegrees is 0. Outer and
    // inner corners then alternate, 36 degrees apart for five points.
    const double turn = turnDegrees * kPi / 180 - kPi / 2;
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = turn + i * kPi / points;
        const double x = cx + r * std::cos(a);
        const double y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void heart(cairo_t* cr, double cx, double cy, double size) {
    const double s = size / 2;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + s);
    cairo_curve_to(cr, cx - s * 1.6, cy - s * 0.1, cx - s * 0.9, cy - s * 1.3, cx, cy - s * 0.45);
    cairo_curve_to(cr, cx + s * 0.9, cy - s * 1.3, cx + s * 1.6, cy - s * 0.1, cx, cy + s);
    cairo_close_path(cr);
}

// The parts all run in the same direction, so overlaps fill solid under cairo's default winding
// rule. A plain stroke would show the inner edges; fillOverOutline hides them.
void cloud(cairo_t* cr, double cx, double cy, double width) {
    const double u = width / 10;
    // Overlapping puffs along a flat base; they are filled together.
    circle(cr, cx - 2.6 * u, cy + 0.4 * u, 1.9 * u);
    circle(cr, cx - 0.6 * u, cy - 0.9 * u, 2.6 * u);
    circle(cr, cx + 1.9 * u, cy - 0.2 * u, 2.2 * u);
    circle(cr, cx + 3.3 * u, cy + 0.8 * u, 1.5 * u);
    roundedRect(cr, cx - 4.4 * u, cy + 0.2 * u, 9.2 * u, 2.1 * u, 1.05 * u);
}

// Traces the edge clockwise on screen from the top left. Knobs reach 1.8 k, about 0.31 of the
// side, beyond the square, so the picture needs that much margin.
void puzzlePiece(cairo_t* cr, double cx, double cy, double side, bool top, bool right, bool bottom, bool left) {
    const double h = side / 2;
    const double k = side * 0.17;    // knob radius
    const double neck = side * 0.1;  // half-width of the knob's neck
    const double r = side * 0.12;    // corner radius
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx - h + r, cy - h);
    if (top) {
        cairo_line_to(cr, cx - neck, cy - h);
        // The arc leaves a gap of 0.62 radians either side of the neck's middle. Its ends lie k *
        // sin(0.62), about 0.099 of the side, off centre, which meets the neck at 0.1. The end
        // angle is kept above the start so the arc goes the long way round.
        cairo_arc(cr, cx, cy - h - k * 0.8, k, kPi * 0.5 + 0.62, kPi * 2.5 - 0.62);
    }
    cairo_line_to(cr, cx + h - r, cy - h);
    cairo_arc(cr, cx + h - r, cy - h + r, r, -kPi / 2, 0);
    if (right) {
        cairo_line_to(cr, cx + h, cy - neck);
        cairo_arc(cr, cx + h + k * 0.8, cy, k, kPi + 0.62, kPi * 3 - 0.62);
    }
    cairo_line_to(cr, cx + h, cy + h - r);
    cairo_arc(cr, cx + h - r, cy + h - r, r, 0, kPi / 2);
    if (bottom) {
        cairo_line_to(cr, cx + neck, cy + h);
        cairo_arc(cr, cx, cy + h + k * 0.8, k, -kPi / 2 + 0.62, kPi * 1.5 - 0.62);
    }
    cairo_line_to(cr, cx - h + r, cy + h);
    cairo_arc(cr, cx - h + r, cy + h - r, r, kPi / 2, kPi);
    if (left) {
        cairo_line_to(cr, cx - h, cy + neck);
        cairo_arc(cr, cx - h - k * 0.8, cy, k, 0.62, kPi * 2 - 0.62);
    }
    cairo_line_to(cr, cx - h, cy - h + r);
    cairo_arc(cr, cx - h + r, cy - h + r, r, kPi, kPi * 1.5);
    cairo_close_path(cr);
}

// Stroking clears the path, while the colour, width, joins and caps stay set on the context for
// later drawing.
void outline(cairo_t* cr, double width, Rgb c, double alpha) {
    setColour(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The stroke is centred on the edge, so half its width covers the fill. With a width of zero or
// less the plain fill still uses up the path.
void fillAndOutline(cairo_t* cr, Rgb fill, double outlineWidth, Rgb outlineColour) {
    setColour(cr, fill);
    if (outlineWidth > 0) {
        cairo_fill_preserve(cr);
        outline(cr, outlineWidth, outlineColour);
    } else {
        cairo_fill(cr);
    }
}

void fillOverOutline(cairo_t* cr, Rgb fill, double outlineWidth, Rgb outlineColour) {
    cairo_path_t* shape = cairo_copy_path(cr);
    // The fill hides the inner half: a width of 3 is stroked as 6 and leaves 3 showing outside the
    // shape.
    outline(cr, outlineWidth * 2, outlineColour);
    cairo_append_path(cr, shape);
    setColour(cr, fill);
    cairo_fill(cr);
    cairo_path_destroy(shape);
}

// y0 and y1 are positions in user space, not offsets within the shape; beyond them the end colours
// carry on.
void fillGradientAndOutline(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1, double outlineWidth,
                            Rgb outlineColour) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    if (outlineWidth > 0) {
        cairo_fill_preserve(cr);
        outline(cr, outlineWidth, outlineColour);
    } else {
        cairo_fill(cr);
    }
    cairo_pattern_destroy(p);
}

// For radii of 10 the ellipse sits 2.8 left of and 4.2 above the centre, with half-axes 4.2 and 2.
// Any path still pending would be filled along with it.
void shine(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx - rx * 0.28, cy - ry * 0.42);
    cairo_rotate(cr, -0.5);
    cairo_scale(cr, rx * 0.42, ry * 0.2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    setColour(cr, colour::white, alpha);
    cairo_fill(cr);
}

void glow(cairo_t* cr, double cx, double cy, double radius, Rgb c, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
    // Same colour at zero opacity, so the glow fades out exactly at the circle's edge and leaves
    // no visible rim.
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    circle(cr, cx, cy, radius);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Each call moves the state on, so an extra draw in a painter changes every value drawn after it.
std::uint64_t Random::next() {
    // splitmix64: small, fast and the same on every platform.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double Random::uniform(double lo, double hi) {
    // The top 53 bits fit a double exactly; dividing by 2^53 gives a fraction from 0 to just under
    // 1.
    return lo + (hi - lo) * static_cast<double>(next() >> 11) / 9007199254740992.0;
}

// For 1 to 6 the remainder is 0 to 5, giving 1 to 6. hi must not be below lo: one less would make
// the divisor zero.
int Random::whole(int lo, int hi) {
    return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
}

}  // namespace assetgen::art
