#pragma once
// The content configuration and the identity of the build: the figures the
// game is made for, which the engine is given at start (engineContent).
#include <array>
#include <string_view>

#include "engine/content.h"

namespace shell::config {

// An image variant and the device pixels per content unit from which it is loaded.
struct ImageSuffix {
    std::string_view suffix;
    float fromFactor;
};

struct Content {
    // In the device's portrait terms; the app runs in landscape, 480 x 320.
    int width = 320;
    int height = 480;
    std::string_view scale = "letterbox";
    int fps = 30;
    std::array<ImageSuffix, 2> imageSuffix = {{{"@2x", 1.5f}, {"@4x", 3.0f}}};
};

struct Build {
    std::string_view name = "Jigwell";
    std::string_view version = "2.15";
    std::string_view mode = "release";
};

const Content& content();
const Build& build();

// The content configuration as the engine takes it: landscape, with the game's font table.
eng::ContentConfig engineContent();

}  // namespace shell::config
