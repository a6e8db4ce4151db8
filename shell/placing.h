#pragma once
// A picture of a scene placed by its centre, scaled and named for tests and
// dumps; it is decoded and kept no larger than it is drawn at that scale.
#include <memory>
#include <string>

#include "engine/display.h"
#include "engine/files.h"

namespace shell {

inline std::shared_ptr<eng::Image> placedImage(eng::Group& group, const std::string& file, float width, float height,
                                               float x, float y, float scale, const std::string& name,
                                               eng::Dir dir = eng::Dir::Resource) {
    auto image = eng::newImage(&group, file, width, height, dir, scale);
    image->x = x;
    image->y = y;
    image->xScale = image->yScale = scale;
    image->name = name;
    return image;
}

}  // namespace shell
