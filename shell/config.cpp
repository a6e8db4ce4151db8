/*
 * Hands out the content figures and the build identity as constants built on first use, and turns
 * the portrait figures into the landscape configuration the engine takes.
 */
#include "shell/config.h"

#include <string>

#include "shell/fonts.h"

namespace shell::config {

const Content& content() {
    static const Content values;
    return values;
}

const Build& build() {
    static const Build values;
    return values;
}

eng::ContentConfig engineContent() {
    const Content& c = content();
    eng::ContentConfig out;
    // Given in portrait terms; shown in landscape.
    out.width = static_cast<float>(c.height);
    // With the defaults, 320 x 480 in portrait becomes 480 wide and 320 high.
    out.height = static_cast<float>(c.width);
    out.framesPerSecond = c.fps;
    for (const ImageSuffix& s : c.imageSuffix) out.imageVariants.push_back({std::string(s.suffix), s.fromFactor});
    out.fonts = &fonts::fontFor;
    return out;
}

}  // namespace shell::config
