// The crop view's frame and buttons, made hidden with the home screen.
#include "home/homescene.h"

namespace title {

void HomeScene::buildCropView() {
    // Each is placed by its top-left corner, which is also the point it turns about.
    const auto corner = [this](const char* file, float w, float h, float x, float y, const char* name) {
        auto image = addImage(file, w, h, x, y, 1, name);
        image->anchorX = image->anchorY = 0;
        image->visible = false;
        return image;
    };
    cropFrame = corner("wood.png", 568, 360, -44, -20, "cropframe");
    acceptButton = corner("greencheck.png", 30, 30, 445, 282, "accept");
    slideHint = corner("twoway.png", 30, 30, 380, 16, "slidehint");
    cancelButton = corner("cancelbutton.png", 30, 30, 7, 282, "cancel");
}

}  // namespace title
