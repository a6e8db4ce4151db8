// What bench/idle_cpu.sh needs to play a 9-piece puzzle in a real window:
//
//   puzzle_tool photo PHOTOGRAPH SLOT.jpg PIXELS.ppm
//     the middle of the photograph at the slot's shape, shrunk to a slot photo
//     of the 2x set (which a 960 x 640 window plays), saved as the JPEG the
//     game plays and, as decoded again, as a PPM a script can compare the
//     screen with;
//   puzzle_tool targets
//     where each of the 9 pieces' reference point lies once placed, content
//     units, one "k x y" line a piece.
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/bitmap.h"
#include "engine/resample.h"
#include "engine/sdl/sdl_backend.h"
#include "play/pieces.h"
#include "shell/game.h"

namespace {

int fail(const std::string& why) {
    std::fprintf(stderr, "puzzle_tool: %s\n", why.c_str());
    return 1;
}

bool savePpm(const eng::Bitmap& b, const std::string& path) {
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << b.width << " " << b.height << "\n255\n";
    for (std::size_t i = 0; i < b.rgba.size(); i += 4) f.write(reinterpret_cast<const char*>(&b.rgba[i]), 3);
    return static_cast<bool>(f);
}

int photo(const std::string& photograph, const std::string& jpeg, const std::string& ppm) {
    const auto whole = eng::sdl::decodeImageFile(photograph);
    if (!whole) return fail("cannot read " + photograph);
    const int width = static_cast<int>(shell::slotPhotoWidth * 2), height = static_cast<int>(shell::slotPhotoHeight * 2);
    // The largest part of the slot's shape, from the middle.
    int w = whole->width, h = w * height / width;
    if (h > whole->height) h = whole->height, w = h * width / height;
    if (w < width || h < height) return fail(photograph + " is smaller than a slot photo");
    if (!eng::sdl::saveJpegFile(eng::shrunk(eng::middleOf(*whole, w, h), width, height), jpeg, 90))
        return fail("cannot write " + jpeg);
    const auto saved = eng::sdl::decodeImageFile(jpeg);
    if (!saved || !savePpm(*saved, ppm)) return fail("cannot write " + ppm);
    return 0;
}

int targets() {
    const play::PieceTable& table = play::pieceTable(9);
    for (int k = 1; k <= table.pieceCount; ++k) {
        const play::ContentPoint t = table.piece(k).targetPoint;
        std::printf("%d %d %d\n", k, t.x, t.y);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "photo" && argc == 5) return photo(argv[2], argv[3], argv[4]);
    if (verb == "targets" && argc == 2) return targets();
    return fail("usage: puzzle_tool photo PHOTOGRAPH SLOT.jpg PIXELS.ppm | puzzle_tool targets");
}
