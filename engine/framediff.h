#pragma once
// What changed between two frames, as lists of the draws that made them: the
// areas of the output where their pixels may differ. A frame whose output
// still holds the last one redraws only those areas.
#include <functional>
#include <vector>

#include "engine/backend.h"

namespace eng {

// One draw of a frame: a backend texture and how it was drawn.
struct RecordedDraw {
    int texture = 0;
    DrawCommand command;
};

// The device pixels a draw may touch, widened by a pixel for filtering.
PixelRect drawBounds(const DrawCommand& command);

// The areas (device pixels, inside the output) where the frame drawn by
// `now` may differ from the one drawn by `before`: wherever a draw that is
// not common to both, in the same order, lies. Areas that meet or lie close
// are joined; an area takes in every scaled or turned draw it meets whose
// clipping is not exact (clipsExactly: the backend's word on a draw; none
// when not given).
std::vector<PixelRect> changedAreas(const std::vector<RecordedDraw>& before, const std::vector<RecordedDraw>& now,
                                    int outputWidth, int outputHeight,
                                    const std::function<bool(const DrawCommand&)>& clipsExactly = {});

bool intersects(const PixelRect& a, const PixelRect& b);

// For each draw of `b`, the draw of `a` it is matched with in a longest run
// of draws common to both, in order; -1 for a draw not in it.
std::vector<int> matchedDraws(const std::vector<RecordedDraw>& a, const std::vector<RecordedDraw>& b);

}  // namespace eng
