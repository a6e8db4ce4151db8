// libFuzzer target for the one picture loader: every input is written to a
// file and decoded for a few readers' requests. Whatever the bytes, the loader
// returns, and a picture it takes has pixels, no side longer than the
// request's largest, and no more pixels than any camera makes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/picture.h"
#include "engine/sdl/sdl_backend.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// A slot photo's place, a reduced decode for a thumbnail, and the full size
// under a small largest side, so the shrinking and the halving steps both run.
constexpr eng::PictureRequest kRequests[] = {{385, 320, 2048}, {48, 32, 0}, {0, 0, 256}};

void check(const eng::Bitmap& picture, const eng::PictureRequest& request) {
    if (picture.width <= 0 || picture.height <= 0) std::abort();
    if (static_cast<long long>(picture.width) * picture.height > eng::kMostPicturePixels) std::abort();
    if (request.largest > 0 && (picture.width > request.largest || picture.height > request.largest)) std::abort();
    if (picture.rgba.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzinput::writeInput("picture-input", data, size);
    for (const eng::PictureRequest& request : kRequests) {
        std::string refusal;
        const auto picture = eng::sdl::decodeImageFile(path, request, &refusal);
        if (picture) check(*picture, request);
        else if (refusal.empty()) std::abort();
    }
    return 0;
}
