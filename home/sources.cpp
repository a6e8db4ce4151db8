// The source chooser's objects, and the start of making a puzzle.
#include "engine/runtime.h"
#include "home/homescene.h"

namespace title {

namespace {

constexpr eng::Color chooserColour{0.984f, 0.988f, 0.824f, 1};

}  // namespace

// Made at alpha 0; start creation fades them in when stored pictures are allowed.
void HomeScene::buildChooser() {
    auto back = eng::newRect(group.get(), 0, 0, 568, 360);
    back->name = "woodback";
    back->anchorX = back->anchorY = 0;
    back->x = -44, back->y = -20;
    back->fill = chooserColour;
    back->alpha = 0;
    woodback = back;
    cameraButton = addImage("cam.png", 179, 136, 130, 160, 0.85f, "camerabutton");
    filmRollButton = addImage("filmroll.png", 181, 192, 340, 162, 0.5f, "filmroll");
    cameraButton->alpha = filmRollButton->alpha = 0;
}

// A tap on an empty slot. Until the camera and the picker are part of the
// home screen, the creation ends as a camera that came back without a picture.
void HomeScene::startCreation() {
    eng::rt().setFocus(nullptr);
    listenerSweep();
    homeRebuild();
}

}  // namespace title
