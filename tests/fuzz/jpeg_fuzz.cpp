// libFuzzer target for the JPEG segment walker. Any input is walked without a
// read outside it, and an end marker added after the input keeps what the walk
// found in it: the frame size stays, and a scan that was cut now ends.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/jpeg.h"

namespace jpeg = eng::jpeg;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const jpeg::Layout layout = jpeg::readLayout({data, size});
    if (layout.ending == jpeg::Ending::NotJpeg && layout.frame) std::abort();

    std::vector<std::uint8_t> ended(data, data + size);
    ended.insert(ended.end(), {jpeg::kMarker, jpeg::kEndOfImage});
    const jpeg::Layout longer = jpeg::readLayout(ended);
    if (layout.frame && longer.frame != layout.frame) std::abort();
    const bool scanReached = layout.ending == jpeg::Ending::Whole || layout.ending == jpeg::Ending::CutInScan;
    if (scanReached && longer.ending != jpeg::Ending::Whole) std::abort();
    if (layout.ending == jpeg::Ending::Malformed && longer.ending != jpeg::Ending::Malformed) std::abort();
    return 0;
}
