#pragma once
// Lettering for the few pictures that are labels. Text is shaped with
// HarfBuzz (Arabic joins, kerning) and drawn as cairo paths from the font
// outlines, so it is the same at every pixel factor and on every run.
#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

#include "tools/assetgen/art_draw.h"

namespace assetgen::art {

enum class Typeface {
    Rounded,  // Comfortaa Bold: Latin and Cyrillic
    Cjk,      // Droid Sans Fallback: Chinese and Japanese
    Hangul,   // Nanum Square Round Bold: Korean (the fallback font lacks most syllables)
    Arabic,   // Lemonada Bold
};

Typeface typefaceFor(std::string_view languageCode);

struct Box {
    double x, y, w, h;
};

struct Lettering {
    Rgb fill;
    Rgb outline;
    double outlineWidth;  // 0 for none
    double maxSize;       // font size never grows beyond this
    double lineSpacing = 1.2;
};

// Draws the lines centred under each other, as large as fits in the box (up
// to maxSize), with their ink centred on the box. Right-to-left scripts are
// shaped as such. Throws when the typeface lacks a glyph for the text.
// Returns the font size used.
double drawLines(cairo_t* cr, std::string_view languageCode, const std::vector<std::string>& lines, Box box,
                 const Lettering& style);

}  // namespace assetgen::art
