// Writes a review sheet of every catalog image at its plain size, each on a
// checkerboard (so transparency shows) and labelled with its name and size.
// Usage: contactsheet RESOURCE_DIR OUTPUT.png
#include <cairo.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "tools/assetgen/catalog.h"

namespace {

// The manager must stay the first member: libjpeg hands back only a pointer to it, and
// jumpOnJpegError casts that to the whole trap to reach the jump buffer.
struct JpegErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// An error_exit handler must not return to libjpeg, and the default one ends the process. Jumping
// back to the setjmp in decodeJpegInto turns a bad file into an ordinary failure.
[[noreturn]] void jumpOnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrorTrap*>(info->err)->jump, 1);
}

// Decodes into an existing RGB24 surface of the right size; false on failure.
bool decodeJpegInto(std::FILE* in, cairo_surface_t* surface) {
    jpeg_decompress_struct info;
    JpegErrorTrap trap;
    // The error manager has to be in place before jpeg_create_decompress, which can itself report
    // an error.
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = jumpOnJpegError;
    // setjmp gives 0 on the direct call and 1 when an error jumps back here. The jump runs no
    // destructors, so nothing that needs one may be created below; the file stays with the caller,
    // who closes it.
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, in);
    jpeg_read_header(&info, TRUE);
    // Asking for RGB makes libjpeg deliver three bytes per pixel, grayscale files included, as the
    // row buffer and the copy loop expect.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    // The output size is known only after jpeg_start_decompress. It must equal the surface's size,
    // or the copy loop would write outside the pixel data.
    if (static_cast<int>(info.output_width) != width || static_cast<int>(info.output_height) != height) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Holds one scanline of at most 8192 pixels; wider images are turned away before any scanline
    // is read.
    JSAMPLE row[8192 * 3];
    if (width > 8192) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&info, rows, 1);
        // RGB24 pixels are native 32-bit words with red in the higher bits, so the bytes 255, 128,
        // 0 become 0xffff8000. Rows are found by stride, which may exceed the width in bytes.
        auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            out[x] = 0xff000000u | (std::uint32_t{row[x * 3]} << 16) | (std::uint32_t{row[x * 3 + 1]} << 8) |
                     row[x * 3 + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The caller must destroy the result, also on failure: that shows in the surface's status, not as
// a null pointer.
cairo_surface_t* loadImage(const std::filesystem::path& file, const assetgen::ArtFile& art) {
    if (!assetgen::isJpeg(art.name)) return cairo_image_surface_create_from_png(file.c_str());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, art.width, art.height);
    std::FILE* in = std::fopen(file.c_str(), "rb");
    bool ok = in && decodeJpegInto(in, surface);
    if (in) std::fclose(in);
    if (!ok) {
        cairo_surface_destroy(surface);
        // An invalid format gives a surface in an error state, so a bad JPEG looks to the caller
        // just like a PNG that cairo could not read.
        return cairo_image_surface_create(CAIRO_FORMAT_INVALID, 0, 0);
    }
    // The pixels were written directly, so cairo must be told before it draws from them.
    cairo_surface_mark_dirty(surface);
    return surface;
}

// The clip trims the outer squares: a width of 30 takes columns at 0, 8, 16 and 24, the last cut
// to 6. Restoring lifts the clip again for later drawing.
void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    for (int row = 0; row * 8 < h; ++row)
        for (int col = 0; col * 8 < w; ++col) {
            const double g = (row + col) % 2 ? 0.80 : 0.92;
            cairo_set_source_rgb(cr, g, g, g);
            cairo_rectangle(cr, x + col * 8, y + row * 8, 8, 8);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

struct Placed {
    const assetgen::ArtFile* art;
    double x, y;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: contactsheet RESOURCE_DIR OUTPUT.png\n");
        return 2;
    }
    const std::filesystem::path resources = argv[1];
    // The label height leaves room for two lines of text, with baselines 13 and 25 below the
    // image.
    constexpr double sheetWidth = 1460, gap = 14, label = 28;

    // Flow the images into rows.
    std::vector<Placed> placed;
    double x = gap, y = gap, rowHeight = 0;
    for (const assetgen::ArtFile& art : assetgen::artCatalog()) {
        const double cellWidth = std::max<double>(art.width, 130);
        // The second test keeps an image too wide for any row from leaving an empty row above it.
        // With the catalog's first entries x runs 14, 721, 865, 1009, 1153; "titlepage.jpg" would
        // then need 1153 + 693 + 14 = 1860, so it starts a new row at y = 14 + 360 + 28 + 14 =
        // 416.
        if (x + cellWidth + gap > sheetWidth && x > gap) {
            x = gap;
            y += rowHeight + label + gap;
            rowHeight = 0;
        }
        placed.push_back({&art, x, y});
        x += cellWidth + gap;
        rowHeight = std::max<double>(rowHeight, art.height);
    }
    // The loop adds a row's height only on wrapping, so the last row is added here. The surface
    // needs this height up front, hence placing first and drawing afterwards.
    const double sheetHeight = y + rowHeight + label + gap;

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(sheetWidth),
                                                        static_cast<int>(sheetHeight));
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    int missing = 0;
    for (const Placed& p : placed) {
        const assetgen::ArtFile& art = *p.art;
        checkerboard(cr, p.x, p.y, art.width, art.height);
        cairo_surface_t* image = loadImage(resources / art.name, art);
        if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
            cairo_set_source_surface(cr, image, p.x, p.y);
            cairo_paint(cr);
        } else {
            // A red block marks the gap and the sheet goes on, so one run shows every unreadable
            // image.
            ++missing;
            cairo_set_source_rgb(cr, 1, 0, 0);
            cairo_rectangle(cr, p.x, p.y, art.width, art.height);
            cairo_fill(cr);
        }
        cairo_surface_destroy(image);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, p.x, p.y + art.height + 13);
        cairo_show_text(cr, art.name.c_str());
        const std::string size = std::to_string(art.width) + " x " + std::to_string(art.height);
        cairo_move_to(cr, p.x, p.y + art.height + 25);
        cairo_show_text(cr, size.c_str());
    }
    cairo_destroy(cr);
    // The sheet is written even when images are missing; the exit status is still 1 then.
    const bool written = cairo_surface_write_to_png(sheet, argv[2]) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    if (!written) {
        std::fprintf(stderr, "contactsheet: cannot write %s\n", argv[2]);
        return 1;
    }
    if (missing > 0) std::fprintf(stderr, "contactsheet: %d images could not be read\n", missing);
    return missing > 0 ? 1 : 0;
}
