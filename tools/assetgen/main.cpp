// Builds the whole resource directory from code: art, masks, outlines, sounds, fonts.
// "--only PART" builds just one part (art, masks, outlines, sounds or fonts).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/assetgen/generators.h"

namespace {

using Generator = void (*)(const std::filesystem::path&);

struct Part {
    const char* name;
    Generator generate;
};

// The names are what "--only" is matched against, and a full build runs the parts in this order.
constexpr Part kParts[] = {
    {"art", assetgen::generateArt},         {"masks", assetgen::generateMasks},
    {"outlines", assetgen::generateOutlines}, {"sounds", assetgen::generateSounds},
    {"fonts", assetgen::copyFonts},
};

int usage() {
    std::fprintf(stderr, "usage: assetgen [--only art|masks|outlines|sounds|fonts] OUTPUT_DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string only;
    std::filesystem::path out;
    if (argc == 2) {
        out = argv[1];
    } else if (argc == 4 && std::string(argv[1]) == "--only") {
        only = argv[2];
        out = argv[3];
    } else {
        return usage();
    }
    // The part name is checked before anything is created, so a mistyped one leaves no output
    // directory behind. An empty name stands for all parts.
    bool known = only.empty();
    for (const Part& part : kParts) known = known || only == part.name;
    if (!known) return usage();
    // Generators report failure by throwing. The first exception skips the remaining parts and
    // gives exit status 1, while a wrong command line gives 2; files already written are kept.
    try {
        std::filesystem::create_directories(out);
        for (const Part& part : kParts)
            if (only.empty() || only == part.name) part.generate(out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
