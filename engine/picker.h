#pragma once
// The photo library's picker on a desktop: a screen in the overlay showing a
// folder's pictures as thumbnails, scrolled by dragging. A tap on a thumbnail
// picks it; the back control (top left) and the back key close the screen
// without a picture. It takes every touch and key while open, below alerts.
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace eng {

// Called once, when the screen closes: the picked file, or nothing.
using PickerClosed = std::function<void(std::optional<std::filesystem::path> picked)>;

// False (and onClose is not called) when a picker is open already.
bool openPicker(std::vector<std::filesystem::path> pictures, PickerClosed onClose);
bool pickerOpen();

}  // namespace eng
