#pragma once
// Whether a frame the runtime redrew only where it changed shows what the
// whole frame shows.
#include <cstddef>

#include "engine/bitmap.h"
#include "engine/runtime.h"

// The bytes where `parts`, a screenshot of the frame drawn from its changes,
// differs from the same frame drawn whole (every byte when their sizes differ).
inline std::size_t bytesOffTheWholeFrame(eng::Runtime& rt, const eng::Bitmap& parts) {
    rt.redrawWhole();
    const eng::Bitmap whole = rt.screenshot();
    if (whole.width != parts.width || whole.height != parts.height) return whole.rgba.size() + parts.rgba.size();
    std::size_t off = 0;
    for (std::size_t i = 0; i < whole.rgba.size(); ++i) off += parts.rgba[i] != whole.rgba[i];
    return off;
}
