// The gallery strip: the 20 slots, scrolling by slot and by backdrop, and
// the taps that open a puzzle or start making one.
#include <algorithm>
#include <string>

#include "engine/runtime.h"
#include "home/homescene.h"

namespace title {

namespace {

// Scrolling keeps slot 1's centre strictly below 100 and the last slot's strictly above 385.
constexpr float firstSlotLimit = 100;
constexpr float lastSlotLimit = 385;
// The backdrop moves the strip further than the finger goes.
constexpr float backdropDragFactor = 1.25f;
constexpr double puzzleChangeDelayMs = 100;

// Slot frames and photos are drawn at the slot photo's own 385 x 320 shape.
constexpr float photoWidth = shell::slotPhotoWidth, photoHeight = shell::slotPhotoHeight;
constexpr float frameCornerRadius = 10;
constexpr eng::Color frameColour = shell::slotFrameColour;
constexpr float frameScale = 0.45f, sidewaysFrameScale = 0.374f;
constexpr float pictureScale = 0.42f, sidewaysPictureScale = 0.349f;
// A sideways photo lies turned -90 degrees; the gallery turns it back.
constexpr float sidewaysTurn = 90;
// The eyes sit on the camera icon, right of and above the slot's centre.
constexpr float eyesDx = 6, eyesDy = -19;

// Neighbouring slots stand closer when one or both hold a sideways photo.
float gapAfter(const Slot& slot, const Slot& next) {
    const int sideways = (slot.sideways ? 1 : 0) + (next.sideways ? 1 : 0);
    return 200.0f - 25.0f * static_cast<float>(sideways);
}

void setAlpha(const Slot& slot, float alpha) {
    slot.picture->alpha = alpha;
    if (slot.cameraIcon) slot.cameraIcon->alpha = alpha;
    if (slot.eyes) slot.eyes->alpha = alpha;
}

}  // namespace

// A stored place outside this strip's limits (left at the far end before
// sideways photos shortened the strip, or from an older box) is brought to
// the nearest limit, from where every drag back inside applies.
void HomeScene::buildStrip() {
    stripLength = 0;
    for (std::size_t i = 1; i < slots.size(); ++i) stripLength += gapAfter(slots[i - 1], slots[i]);
    stripPosition = std::clamp(stripPosition, lastSlotLimit - stripLength, firstSlotLimit);
    float x = stripPosition;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (i > 0) x += gapAfter(slots[i - 1], slots[i]);
        slots[i].x = x;
        buildSlot(slots[i]);
    }
}

// A filled slot whose photo cannot be read shows as empty for this visit;
// nothing stored changes and the file stays where it is.
void HomeScene::buildSlot(Slot& slot) {
    const std::string n = std::to_string(slot.choice);
    slot.frame = eng::newRoundedRect(group.get(), slot.x, stripY, photoWidth, photoHeight, frameCornerRadius);
    slot.frame->name = "slotframe" + n;
    slot.frame->fill = frameColour;
    slot.frame->xScale = slot.frame->yScale = slot.sideways ? sidewaysFrameScale : frameScale;
    if (slot.sideways) slot.frame->rotation = sidewaysTurn;

    if (slot.taken) {
        // Decoded no larger than the strip draws it.
        const float scale = slot.sideways ? sidewaysPictureScale : pictureScale;
        auto photo = eng::newImage(group.get(), shell::slotPhotoName(slot.choice), photoWidth, photoHeight,
                                   eng::Dir::Documents, scale);
        if (photo->texture) {
            photo->name = "slot" + n;
            photo->x = slot.x, photo->y = stripY;
            photo->xScale = photo->yScale = scale;
            if (slot.sideways) photo->rotation = sidewaysTurn;
            slot.picture = photo;
            return;
        }
        photo->removeSelf();
        slot.taken = false;
    }
    slot.picture = addImage("puz2.jpg", 182, 148, slot.x, stripY, 0.9f, "slot" + n);
    slot.cameraIcon = addImage("cam.png", 176, 136, slot.x, stripY, cameraScale, "camera" + n);
    slot.eyes = eng::newSprite(group.get(), eyesSheet, eyesSequences);
    slot.eyes->name = "cameraeyes" + n;
    slot.eyes->x = slot.x + eyesDx;
    slot.eyes->y = stripY + eyesDy;
    slot.eyes->xScale = slot.eyes->yScale = cameraScale;
    slot.eyes->setSequence("blink");
}

// A step that would take the strip to a limit or past it is dropped whole.
void HomeScene::scroll(float step) {
    const float first = slots.front().x + step;
    if (!(first < firstSlotLimit && first > lastSlotLimit - stripLength)) return;
    stripPosition += step;
    for (Slot& slot : slots) {
        slot.x += step;
        for (eng::Object* part : slot.parts()) part->x += step;
    }
}

// The backdrop, the 20 slot pictures and the settings button.
void HomeScene::attachGalleryListeners() {
    scope.setTouchListener(*backdrop, [this](const eng::TouchEvent& e) { return onBackdropTouch(e); });
    for (Slot& slot : slots)
        scope.setTouchListener(*slot.picture, [this, &slot](const eng::TouchEvent& e) { return onSlotTouch(slot, e); });
    scope.setTouchListener(*settingsButton, [this](const eng::TouchEvent& e) { return onSettingsButtonTouch(e); });
}

void HomeScene::detachGalleryListeners() {
    backdrop->clearTouchListener();
    for (Slot& slot : slots) slot.picture->clearTouchListener();
    settingsButton->clearTouchListener();
}

// Slots never stop a touch: what a slot does not use goes on to the objects beneath.
bool HomeScene::onSlotTouch(Slot& slot, const eng::TouchEvent& event) {
    if (event.phase == eng::Phase::Began) {
        pressSlot(slot, event);
        return false;
    }
    if (event.phase == eng::Phase::Moved && slot.active) {
        dragSlot(slot, event);
        return false;
    }
    eng::rt().setFocus(nullptr);
    // A cancelled touch leaves the slot pressed until its next press or release.
    if (event.phase == eng::Phase::Ended && slot.active) releaseSlot(slot, event);
    return false;
}

void HomeScene::pressSlot(Slot& slot, const eng::TouchEvent& event) {
    setAlpha(slot, shell::dimmedAlpha);
    slot.active = true;
    eng::rt().setFocus(slot.picture.get());
    scrollStep = 0;
    pressX = dragAnchor = event.x;
    dragging = true;
}

// The strip follows the finger one to one, however far it is from the slot.
void HomeScene::dragSlot(Slot& slot, const eng::TouchEvent& event) {
    setAlpha(slot, shell::dimmedAlpha);
    scrollStep = event.x - dragAnchor;
    dragAnchor = event.x;
    scroll(scrollStep);
}

void HomeScene::releaseSlot(Slot& slot, const eng::TouchEvent& event) {
    dragging = false;
    slot.active = false;
    settings->store("puzzlepick", slot.choice);
    const bool tap = shell::isTap(pressX, event.x);
    if (tap && slot.taken) {
        openPuzzle(slot);
    } else if (tap) {
        startCreation();
    }
    setAlpha(slot, 1);
}

void HomeScene::openPuzzle(Slot& slot) {
    soundRelease();
    listenerSweep();
    settings->store("puzzlepick", slot.choice);
    settings->store("puzzleplace", stripPosition);
    settings->save();
    changeSceneAfter(puzzleChangeDelayMs, "puzzle1");
}

// The backdrop takes no focus and stops every event that reaches it. Its drag
// flag is cleared every frame, so the first move of each frame only re-anchors.
bool HomeScene::onBackdropTouch(const eng::TouchEvent& event) {
    switch (event.phase) {
        case eng::Phase::Began:
            scrollStep = 0;
            dragAnchor = event.x;
            dragging = true;
            break;
        case eng::Phase::Moved:
            if (!dragging) {
                scrollStep = 0;
                dragAnchor = event.x;
                dragging = true;
            }
            scrollStep = (event.x - dragAnchor) * backdropDragFactor;
            dragAnchor = event.x;
            scroll(scrollStep);
            break;
        case eng::Phase::Ended:
        case eng::Phase::Cancelled: dragging = false; break;
    }
    return true;
}

}  // namespace title
