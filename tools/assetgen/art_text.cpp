/*
 * Turns lines of text into filled and optionally outlined glyph shapes, sized to fit a box. The
 * language code selects a typeface, HarfBuzz shapes each line into glyph ids and positions, and
 * cairo adds their outlines to a path. That path is built twice, first at a reference size to
 * measure the ink, then at the final size and place. The shaper's glyph ids go straight to cairo,
 * so both must open the same font file and face index.
 */
#include "tools/assetgen/art_text.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace assetgen::art {

namespace {

const char* fontFile(Typeface face) {
    switch (face) {
        case Typeface::Rounded: return "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
        case Typeface::Cjk: return "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
        case Typeface::Hangul: return "/usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf";
        case Typeface::Arabic: return "/usr/share/fonts/opentype/lemonada/Lemonada-Bold.otf";
    }
    throw std::logic_error("unknown typeface");
}

FT_Library freeType() {
    // The library is never shut down, so faces that cairo releases as late as program exit can
    // still be freed through it. If the start fails, the static stays unset and the next call
    // tries again.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("cannot start FreeType");
        return lib;
    }();
    return library;
}

void releaseFace(void* face) {
    FT_Done_Face(static_cast<FT_Face>(face));
}

// One loaded typeface: the cairo face draws the outlines, the HarfBuzz font
// shapes the text. Loaded once and kept for the run.
struct LoadedFace {
    cairo_font_face_t* cairoFace = nullptr;
    hb_font_t* shaper = nullptr;
    double unitsPerEm = 1000;

    explicit LoadedFace(Typeface which) {
        const char* file = fontFile(which);
        FT_Face face = nullptr;
        if (FT_New_Face(freeType(), file, 0, &face) != 0) throw std::runtime_error(std::string("cannot load ") + file);
        cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
        // cairo identifies user data by the key's address, so the key has to be static.
        static cairo_user_data_key_t faceKey;
        // cairo may hold the face in its caches past our release; it frees the
        // FreeType face when its last reference goes.
        cairo_font_face_set_user_data(cairoFace, &faceKey, face, releaseFace);
        hb_blob_t* blob = hb_blob_create_from_file(file);
        hb_face_t* hbFace = hb_face_create(blob, 0);
        unitsPerEm = hb_face_get_upem(hbFace);
        shaper = hb_font_create(hbFace);
        // With the scale equal to the units per em, positions come back in font units. An advance
        // of 600 in a 1000-unit font is 0.6 at size 1, or 60 at size 100.
        hb_font_set_scale(shaper, static_cast<int>(unitsPerEm), static_cast<int>(unitsPerEm));
        // The font keeps its own reference to the face, and the face to the blob, so the local
        // ones can go.
        hb_face_destroy(hbFace);
        hb_blob_destroy(blob);
    }
    ~LoadedFace() {
        hb_font_destroy(shaper);
        cairo_font_face_destroy(cairoFace);
    }
    LoadedFace(const LoadedFace&) = delete;
    LoadedFace& operator=(const LoadedFace&) = delete;
};

const LoadedFace& loaded(Typeface which) {
    // The first call loads all four typefaces, whichever is asked for, so every font file must be
    // present even for English text.
    static LoadedFace rounded(Typeface::Rounded);
    static LoadedFace cjk(Typeface::Cjk);
    static LoadedFace hangul(Typeface::Hangul);
    static LoadedFace arabic(Typeface::Arabic);
    switch (which) {
        case Typeface::Rounded: return rounded;
        case Typeface::Cjk: return cjk;
        case Typeface::Hangul: return hangul;
        case Typeface::Arabic: return arabic;
    }
    throw std::logic_error("unknown typeface");
}

struct ShapedLine {
    std::vector<cairo_glyph_t> glyphs;  // positions at size 1, pen starting at 0
    double width = 0;
};

ShapedLine shape(const LoadedFace& face, std::string_view language, bool rightToLeft, const std::string& text) {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // An explicit language keeps shaping free of the machine's locale.
    hb_buffer_set_language(buffer, hb_language_from_string(language.data(), static_cast<int>(language.size())));
    // Fills in only what is still unset, here the script, so it has to follow the direction and
    // language.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face.shaper, buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    ShapedLine line;
    double pen = 0;
    bool missing = false;
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, codepoint holds a glyph id, and 0 is the font's missing-glyph mark. The
        // throw waits until the buffer has been destroyed.
        if (info[i].codepoint == 0) missing = true;
        // HarfBuzz returns right-to-left text in visual order, so the pen moves rightwards for
        // Arabic too. Its y axis points up and cairo's down, hence the minus sign.
        line.glyphs.push_back({info[i].codepoint, (pen + pos[i].x_offset) / face.unitsPerEm,
                               -pos[i].y_offset / face.unitsPerEm});
        pen += pos[i].x_advance;
    }
    line.width = pen / face.unitsPerEm;
    hb_buffer_destroy(buffer);
    if (missing) throw std::runtime_error("the typeface has no glyph for \"" + text + "\"");
    return line;
}

// Adds the glyph outlines of every line to the current path: font size `size`,
// line i's baseline at originY + i * spacing, each line centred on originX.
void addLinesPath(cairo_t* cr, const LoadedFace& face, const std::vector<ShapedLine>& lines, double size,
                  double originX, double originY, double spacing) {
    // Without hinting, outlines scale evenly with the size, which lets drawLines apply what it
    // measured at one size to another.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_font_face(cr, face.cairoFace);
    cairo_set_font_size(cr, size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<cairo_glyph_t> placed = lines[i].glyphs;
        const double left = originX - lines[i].width * size / 2;
        const double baseline = originY + static_cast<double>(i) * spacing;
        for (cairo_glyph_t& g : placed) {
            g.x = left + g.x * size;
            g.y = baseline + g.y * size;
        }
        cairo_glyph_path(cr, placed.data(), static_cast<int>(placed.size()));
    }
}

}  // namespace

// Codes must match exactly; any other code gets the rounded face, and shape() throws if that lacks
// a character.
Typeface typefaceFor(std::string_view code) {
    if (code == "zh-Hans" || code == "zh-Hant" || code == "ja") return Typeface::Cjk;
    if (code == "ko") return Typeface::Hangul;
    if (code == "ar") return Typeface::Arabic;
    return Typeface::Rounded;
}

double drawLines(cairo_t* cr, std::string_view code, const std::vector<std::string>& texts, Box box,
                 const Lettering& style) {
    const LoadedFace& face = loaded(typefaceFor(code));
    const bool rightToLeft = code == "ar";
    std::vector<ShapedLine> lines;
    for (const std::string& t : texts) lines.push_back(shape(face, code, rightToLeft, t));

    // Measure the ink at a reference size, then scale it into the box.
    constexpr double reference = 100;
    cairo_save(cr);
    cairo_new_path(cr);
    addLinesPath(cr, face, lines, reference, 0, 0, reference * style.lineSpacing);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    // The path is not part of what cairo_save keeps, so the measuring path has to be cleared by
    // hand.
    cairo_new_path(cr);
    cairo_restore(cr);
    // No lines, or only blanks, leave no ink to scale, and the 0 tells the caller that nothing was
    // drawn.
    if (x2 <= x1 || y2 <= y1) return 0;

    const double room = style.outlineWidth;
    // Half the stroke lies outside the ink on each side, which costs one full outline width per
    // direction. For a 143 x 83 box, outline 3 and maximum 30, ink of 700 x 300 gives min(140 /
    // 700, 80 / 300, 0.3) = 0.2, so size 20.
    const double scale = std::min({(box.w - room) / (x2 - x1), (box.h - room) / (y2 - y1), style.maxSize / reference});
    const double size = reference * scale;
    // Centres the measured ink, not the advance widths or baselines, in the box.
    const double originX = box.x + box.w / 2 - (x1 + x2) / 2 * scale;
    const double originY = box.y + box.h / 2 - (y1 + y2) / 2 * scale;

    cairo_save(cr);
    cairo_new_path(cr);
    addLinesPath(cr, face, lines, size, originX, originY, size * style.lineSpacing);
    // The fill afterwards covers the inner half of the stroke, so an outline of 3 shows as a rim
    // of 1.5. Round joins avoid spikes at sharp corners.
    if (style.outlineWidth > 0) {
        setColour(cr, style.outline);
        cairo_set_line_width(cr, style.outlineWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setColour(cr, style.fill);
    cairo_fill(cr);
    cairo_restore(cr);
    return size;
}

}  // namespace assetgen::art
