#pragma once
// The one table of every image file the game loads (piece masks and outline
// overlays excepted: they come from the mask and outline generators). The art
// generator draws from it, and tests and the game can check against it.
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

struct ArtFile {
    std::string name;  // file name as the game asks for it, e.g. "titlepage.jpg"
    int width;         // content size in content units; the plain file has this
    int height;        // many pixels, "@2x" twice and "@4x" four times as many
    bool hasVariants;  // "@2x" and "@4x" files exist beside the plain one
};

// Every image file, in the order the scenes first use them.
const std::vector<ArtFile>& artCatalog();

// The entry for a file name, or nullptr when the name is not in the table.
const ArtFile* findArt(std::string_view name);

// The language codes of the per-language advert texts.
const std::vector<std::string>& advertLanguages();

// The file of a variant: "titlepage.jpg" with factor 2 is "titlepage@2x.jpg";
// factor 1 gives the plain name.
std::string variantName(std::string_view name, int factor);

// True for names ending in ".jpg" (written as JPEG, always opaque).
bool isJpeg(std::string_view name);

}  // namespace assetgen
