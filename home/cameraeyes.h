#pragma once
// The camera-eyes sheet: eleven trimmed pictures of a pair of eyes packed in
// "cameraeyes.png", for the sprites on the camera icons of empty slots.
#include <optional>
#include <string_view>

#include "engine/display.h"

namespace cameraeyes {

// The frame table with the sheet's content size, for newImageSheet.
const eng::ImageSheetData& getSheet();

// The frame number of a picture name ("cameraeyes1@4x" ...), nothing for an unknown name.
std::optional<int> getFrameIndex(std::string_view name);

}  // namespace cameraeyes
