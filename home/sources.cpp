// The picture sources: the start of making a puzzle, the source chooser,
// the camera (with its permission and its absence), the photo library, and
// the picture they bring back, prepared for the crop view.
#include <optional>
#include <string>
#include <utility>

#include "engine/alerts.h"
#include "engine/camera.h"
#include "engine/device.h"
#include "engine/runtime.h"
#include "home/homescene.h"
#include "shell/pushbutton.h"

namespace title {

namespace {

constexpr eng::Color chooserColour{0.984f, 0.988f, 0.824f, 1};
constexpr double chooserFadeMs = 600;
constexpr const char* cameraShot = "camerashot.jpg";
// Every picture stands the content's height in the crop view, centred on the content.
constexpr float pictureHeight = 320;
constexpr float contentCentreX = 240, contentCentreY = 160;
// A portrait picture lies turned, its top towards the left.
constexpr float sidewaysTurn = -90;

// The rectangle the photo picker points from, beside the film roll.
constexpr float anchorX = 300, anchorY = 166, anchorWidth = 80, anchorHeight = 70;

}  // namespace

// Made at alpha 0 when start creation fades them in (stored pictures allowed),
// in their place in the stacking order.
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
    stackInPlace({back.get(), cameraButton.get(), filmRollButton.get()});
    attachChooserListeners();
}

// Live from the chooser's build to the chooser sweep.
void HomeScene::attachChooserListeners() {
    scope.setTouchListener(*cameraButton, [this](const eng::TouchEvent& e) {
        return onChooserButtonTouch(*cameraButton, &HomeScene::useCameraButton, e);
    });
    scope.setTouchListener(*filmRollButton, [this](const eng::TouchEvent& e) {
        return onChooserButtonTouch(*filmRollButton, &HomeScene::useFilmRollButton, e);
    });
}

// A tap on an empty slot: nothing of the home screen reacts from here on,
// only the chooser's buttons.
void HomeScene::startCreation() {
    eng::rt().setFocus(nullptr);
    listenerSweep();
    if (photoaccess) {
        fadeInChooser();
    } else {
        cameraPath(true);
    }
}

void HomeScene::fadeInChooser() {
    if (!cameraButton) buildChooser();
    if (auto back = woodback.get()) fade(*back, 1, chooserFadeMs);
    fade(*cameraButton, 1, chooserFadeMs);
    fade(*filmRollButton, 1, chooserFadeMs);
}

// Beneath the crop view the chooser's buttons take no part, so no second
// picture can come while one is being framed.
bool HomeScene::onChooserButtonTouch(eng::Image& button, void (HomeScene::*act)(), const eng::TouchEvent& event) {
    if (cropShown) return false;
    return shell::pushButton(button, {.releaseOverActs = true}, pressedControl, buttonclick, event,
                             [this, act] { (this->*act)(); });
}

void HomeScene::useCameraButton() {
    eng::rt().setFocus(nullptr);
    listenerSweep();
    cameraPath(false);
}

void HomeScene::useFilmRollButton() {
    eng::rt().setFocus(nullptr);
    listenerSweep();
    // Without a photo library the chooser simply stays.
    if (eng::photoLibraryAvailable()) pickFromLibrary();
}

// The first that applies: capture; ask for the permission; say there is no camera.
void HomeScene::cameraPath(bool direct) {
    const eng::CameraAvailability camera = eng::cameraAvailability();
    if (camera.usableNow) {
        capture();
    } else if (camera.permissionCouldHelp && eng::canRequestPermissions()) {
        requestCameraPermission(direct);
    } else {
        showCameraNotFound();
    }
}

void HomeScene::capture() {
    eng::capturePhoto(cameraShot, eng::Dir::Temporary,
                      scope.guard([this](bool completed) { pictureResult(completed); }));
}

// From a tapped slot the request says why it is needed and, whatever the
// answer, the home screen comes back; a new tap then tries again. From the
// chooser it asks for the camera alone and the chooser stays.
void HomeScene::requestCameraPermission(bool direct) {
    eng::PermissionRequest request;
    request.permissions = {"Camera"};
    if (direct) {
        if (eng::deviceInfo().platformName == "Android") request.permissions.push_back("Storage");
        request.urgency = "Normal";
        request.rationaleTitle = "App Needs Camera Permission to Work";
        request.rationaleText = "Permission to use the camera is needed in order to create the fun puzzles.";
        request.onClose = scope.guard([this] { homeRebuild(); });
    }
    eng::requestPermissions(std::move(request));
}

// However the alert is closed, its button or the back key, the home screen
// comes back: nothing else is left listening to leave this screen.
void HomeScene::showCameraNotFound() {
    const std::string notFound = translated("Camera not found!");
    eng::showAlert(notFound, notFound, {translated("OK")}, scope.guard([this](int) { homeRebuild(); }));
}

void HomeScene::pickFromLibrary() {
    if (auto old = pickerAnchor) old->removeSelf();
    pickerAnchor = eng::newRect(group.get(), anchorX, anchorY, anchorWidth, anchorHeight);
    pickerAnchor->name = "pickeranchor";
    pickerAnchor->visible = false;
    const eng::Rect& at = *pickerAnchor;
    const eng::PickerAnchor anchor{at.x - at.width / 2, at.y - at.height / 2, at.width, at.height, "right"};
    eng::pickPhoto(anchor, cameraShot, eng::Dir::Temporary,
                   scope.guard([this](bool completed) { pictureResult(completed); }));
}

// A picture that came back but cannot be shown ends the creation like one
// that never came.
void HomeScene::pictureResult(bool completed) {
    if (cropShown) return;
    const auto size = completed ? cameraShotSize() : std::nullopt;
    const bool portrait = size && size->first < size->second;
    const float scale = size ? pictureHeight / static_cast<float>(portrait ? size->first : size->second) : 0;
    auto picture = size ? loadCameraShot(*size, scale) : nullptr;
    if (!picture) {
        homeRebuild();
        return;
    }
    picture->xScale = picture->yScale = scale;
    if (portrait) picture->rotation = sidewaysTurn;
    picture->x = contentCentreX;
    picture->y = contentCentreY;
    showCropView(std::move(picture), portrait);
}

// The picture's natural width and height, from its header, so that it is
// decoded only as large as the crop view draws it.
std::optional<std::pair<int, int>> HomeScene::cameraShotSize() {
    const auto header = shell::globals().pngLib.getJpegInfo(cameraShot, eng::Dir::Temporary);
    if (header.failed() || !header.info || header.info->width <= 0 || header.info->height <= 0) {
        eng::rt().reportError(std::string("cannot read the size of ") + cameraShot + ": " +
                              (header.failed() ? header.error : "no frame header"));
        return std::nullopt;
    }
    return std::make_pair(header.info->width, header.info->height);
}

// The picture in its natural size, decoded no larger than it is drawn at
// the given scale on this screen; nothing when it cannot be read.
std::shared_ptr<eng::Image> HomeScene::loadCameraShot(std::pair<int, int> size, float drawnScale) {
    auto picture = eng::newImage(group.get(), cameraShot, static_cast<float>(size.first),
                                 static_cast<float>(size.second), eng::Dir::Temporary, drawnScale);
    if (!picture->texture) {
        picture->removeSelf();
        return nullptr;
    }
    picture->name = "croppicture";
    return picture;
}

}  // namespace title
