#pragma once
// A picture of a scene placed by its centre, scaled and named for tests and dumps.
#include <memory>
#include <string>

#include "engine/display.h"
#include "engine/files.h"

namespace shell {

inline std::shared_ptr<eng::Image> placedImage(eng::Group& group, const std::string& file, float width, float height,
                                               float x, float y, float scale, const std::string& name,
                                               eng::Dir dir = eng::Dir::Resource) {
    auto image = eng::newImage(&group, file, width, height, dir);
    image->x = x;
    image->y = y;
    image->xScale = image->yScale = scale;
    image->name = name;
    return image;
}

}  // namespace shell
