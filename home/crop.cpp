// The crop view: the picture under the wooden frame, slid sideways, and its
// accept, which writes what the capture window shows as the slot's photo,
// and its cancel.
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/activity.h"
#include "engine/capture.h"
#include "engine/runtime.h"
#include "home/homescene.h"
#include "shell/game.h"

namespace title {

namespace {

// The part of the screen the slot photo holds, in content units.
constexpr float windowX = 46, windowY = 0, windowWidth = 385, windowHeight = 320;
// How far the picture's centre may slide.
constexpr float leftmost = 220, rightmost = 261;
// The buttons of the sideways layout stand turned on the right.
constexpr float sidewaysTurn = -90;
constexpr float sidewaysX = 445, sidewaysAcceptY = 40, sidewaysCancelY = 310;
// The capture waits for the accept's frame to be drawn.
constexpr double captureDelayMs = 50;

}  // namespace

void HomeScene::buildCropView() {
    startup = scope.guard([this](const eng::TouchEvent&) { return accept(); });
}

void HomeScene::buildCropParts() {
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

// Shown at once above everything; what was on the screen stays beneath.
void HomeScene::showCropView(std::shared_ptr<eng::Image> picture, bool turned) {
    if (!cropFrame) buildCropParts();
    cropPicture = std::move(picture);
    cropShown = true;
    if (turned) turnCropButtons();
    for (eng::Object* o : {static_cast<eng::Object*>(cropPicture.get()), static_cast<eng::Object*>(cropFrame.get()),
                           static_cast<eng::Object*>(acceptButton.get()), static_cast<eng::Object*>(slideHint.get()),
                           static_cast<eng::Object*>(cancelButton.get())})
        o->toFront();
    for (eng::Image* o : {acceptButton.get(), slideHint.get(), cancelButton.get(), cropFrame.get()}) o->visible = true;
    scope.setTouchListener(*acceptButton, startup);
    scope.setTouchListener(*cancelButton, [this](const eng::TouchEvent& e) { return onCancelTouch(e); });
    scope.setTouchListener(*cropPicture, [this](const eng::TouchEvent& e) { return onPictureTouch(e); });
}

void HomeScene::turnCropButtons() {
    acceptButton->rotation = cancelButton->rotation = sidewaysTurn;
    acceptButton->x = cancelButton->x = sidewaysX;
    acceptButton->y = sidewaysAcceptY;
    cancelButton->y = sidewaysCancelY;
    rotatedpic = true;
}

// The slide takes every event that reaches the picture. A finger that began
// elsewhere may take hold by moving onto it, but only once some slide has
// ended since the app started.
bool HomeScene::onPictureTouch(const eng::TouchEvent& event) {
    switch (event.phase) {
        case eng::Phase::Began: grabPicture(event); break;
        case eng::Phase::Moved:
            if (pictureGrabbed) {
                slidePicture(event);
            } else if (firstmove.value_or(false)) {
                grabPicture(event);
            }
            break;
        case eng::Phase::Ended:
        case eng::Phase::Cancelled:
            if (pictureGrabbed) letGoOfPicture();
            break;
    }
    return true;
}

void HomeScene::grabPicture(const eng::TouchEvent& event) {
    firstmove = false;
    eng::rt().setFocus(cropPicture.get());
    pictureGrabbed = true;
    grabOffset = event.x - cropPicture->x;
}

// Sideways only, within its range; the offset holds, so past a limit the
// picture waits until the finger comes back.
void HomeScene::slidePicture(const eng::TouchEvent& event) {
    float x = event.x - grabOffset;
    if (x <= leftmost) x = leftmost;
    if (x >= rightmost) x = rightmost;
    cropPicture->x = x;
}

void HomeScene::letGoOfPicture() {
    eng::rt().setFocus(nullptr);
    pictureGrabbed = false;
    firstmove = true;
}

// On the first touch event of any kind that reaches the button. Its own
// listener goes with the other two, so it runs once.
bool HomeScene::accept() {
    eng::setActivityIndicator(true);
    removeCropListeners();
    const int slot = static_cast<int>(shell::numberOr(*settings, "puzzlepick", 0));
    scope.performWithDelay(captureDelayMs, [this, slot] { writeSlotPhoto(slot); });
    return true;
}

// The slot counts as filled only once its photo is written whole; otherwise
// its flags and any earlier photo stay as they were.
void HomeScene::writeSlotPhoto(int slot) {
    slideHint->visible = false;
    const std::string n = std::to_string(slot);
    const std::string file = shell::slotPhotoName(slot);
    if (mayWriteSlotPhoto(file) && saveCaptureWindow(file)) {
        settings->store("puzzleactive" + n, true);
        settings->store("puzzlerotate" + n, rotatedpic);
    }
    eng::setActivityIndicator(false);
    homeRebuild();
}

// A settings box this run leaves as it is may list a puzzle whose photo lies
// under the slot's name, to be shown again once the box can be read: that
// photo stays as it is, and the new one is not kept.
bool HomeScene::mayWriteSlotPhoto(const std::string& file) {
    if (!settings->leavesFileAsItIs()) return true;
    const std::filesystem::path path = eng::pathFor(file, eng::Dir::Documents);
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) return true;
    eng::rt().reportError("not writing " + path.string() + " over the photo there: " +
                          eng::Box::filePath("settings").string() +
                          " could not be read, and it may list a puzzle of that photo");
    return false;
}

bool HomeScene::saveCaptureWindow(const std::string& file) {
    const eng::Bitmap shot = eng::captureContent(windowX, windowY, windowWidth, windowHeight);
    if (shot.empty()) {
        eng::rt().reportError("cannot capture the crop window for " + file);
        return false;
    }
    if (!eng::saveJpeg(shot, file, eng::Dir::Documents)) {
        eng::rt().reportError("cannot write " + eng::pathFor(file, eng::Dir::Documents).string());
        return false;
    }
    return true;
}

// Only a press cancels; the button dims and stays so until the scene goes.
bool HomeScene::onCancelTouch(const eng::TouchEvent& event) {
    if (event.phase != eng::Phase::Began) return true;
    cancelButton->alpha = shell::dimmedAlpha;
    removeCropListeners();
    homeRebuild();
    return true;
}

void HomeScene::removeCropListeners() {
    acceptButton->clearTouchListener();
    cancelButton->clearTouchListener();
    cropPicture->clearTouchListener();
}

}  // namespace title
