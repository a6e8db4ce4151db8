// Builds the whole resource directory from code: art, masks, outlines, sounds, fonts.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "tools/assetgen/generators.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    try {
        std::filesystem::create_directories(out);
        assetgen::generateArt(out);
        assetgen::generateMasks(out);
        assetgen::generateOutlines(out);
        assetgen::generateSounds(out);
        assetgen::copyFonts(out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
