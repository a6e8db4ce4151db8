#include "home/title.h"

#include <array>
#include <memory>
#include <string>

#include "engine/box.h"
#include "engine/runtime.h"
#include "engine/scenes.h"
#include "engine/scope.h"
#include "shell/game.h"

namespace title {

namespace {

constexpr float stripY = 161;
// Scrolling keeps slot 1's centre strictly below 100 and the last slot's strictly above 385.
constexpr float firstSlotLimit = 100;
constexpr float lastSlotLimit = 385;
// A release closer than this sideways to its press is a tap.
constexpr float tapTolerance = 10;
constexpr double puzzleChangeDelayMs = 100;

// Slot frames and photos are drawn at the slot photo's own 385 x 320 shape.
constexpr float photoWidth = 385;
constexpr float photoHeight = 320;
constexpr float frameCornerRadius = 10;
constexpr eng::Color frameColor{0.282f, 0.294f, 0.294f, 1};
constexpr float frameScale = 0.45f;
constexpr float sidewaysFrameScale = 0.374f;
constexpr float pictureScale = 0.42f;
constexpr float sidewaysPictureScale = 0.349f;
// A sideways photo lies turned -90 degrees; the gallery turns it back.
constexpr float sidewaysTurn = 90;

// Module fields: they outlive a visit.
int buttonclick = 0;

struct Slot {
    int choice = 0;        // the slot number, 1 to 20
    bool taken = false;    // puzzleactive<N> as read at build: filled for this visit
    bool sideways = false; // puzzlerotate<N>
    bool active = false;   // pressed and not yet released
    float x = 0;
    eng::Handle<eng::Rect> frame;
    eng::Handle<eng::Image> picture;
};

// Neighbouring slots stand closer when one or both hold a sideways photo.
float gapAfter(const Slot& slot, const Slot& next) {
    const int sideways = (slot.sideways ? 1 : 0) + (next.sideways ? 1 : 0);
    return 200.0f - 25.0f * static_cast<float>(sideways);
}

using shell::flagOr;
using shell::numberOr;

// A saved photo that cannot be read shows no picture, rather than stopping the
// visit; its slot then counts as empty, and the file is left where it is.
bool photoReadable(const std::string& file) {
    const auto info = shell::globals().pngLib.getJpegInfo(file, eng::Dir::Documents);
    return !info.failed() && info.info && info.info->width > 0 && info.info->height > 0;
}

// The home scene of one visit; its scope keeps it and ends what it registered.
struct Scene {
    explicit Scene(eng::Scope& scope) : scope(scope) {}
    eng::Scope& scope;
    eng::Handle<eng::Group> group;
    std::shared_ptr<eng::Box> settings;

    // The settings box as read at build.
    float stripPosition = 100;  // x of slot 1's centre
    bool advertShown = true;
    int numberofpieces = 9;
    bool backhelp = true;
    bool outline = true;
    bool photoaccess = false;
    bool filmnotice = false;

    std::array<Slot, shell::puzzleSlots> slots;
    float stripLength = 0;
    // The drag under way.
    float scrollStep = 0;
    float dragAnchor = 0;
    float pressX = 0;
    bool dragging = false;

    eng::GroupPtr build();
    void readSettings();
    void buildBackdrop(eng::Group& scene);
    void buildStrip(eng::Group& scene);
    void buildSlot(eng::Group& scene, Slot& slot);
    void addSlotListener(Slot& slot);

    bool onSlotTouch(Slot& slot, const eng::TouchEvent& event);
    void pressSlot(Slot& slot, const eng::TouchEvent& event);
    void dragSlot(Slot& slot, const eng::TouchEvent& event);
    void releaseSlot(Slot& slot, const eng::TouchEvent& event);
    void scroll(float step);
    void openPuzzle(Slot& slot);

    void releaseSound();
    void sweepListeners();
};

eng::GroupPtr Scene::build() {
    auto scene = eng::newGroup();
    scene->name = "title";
    group = scene;
    readSettings();
    buildBackdrop(*scene);
    buildStrip(*scene);
    buttonclick = scope.loadSound("button.wav");
    for (Slot& slot : slots) addSlotListener(slot);
    return scene;
}

void Scene::readSettings() {
    settings = eng::Box::open("settings");
    const eng::Box& box = *settings;
    stripPosition = static_cast<float>(numberOr(box, "puzzleplace", 100));
    advertShown = flagOr(box, "adsactive3", true) && !shell::globals().otherapp;
    numberofpieces = static_cast<int>(numberOr(box, "numberofpieces", 9));
    backhelp = flagOr(box, "backhelp", true);
    outline = flagOr(box, "outline", true);
    photoaccess = flagOr(box, "photoaccess", false);
    filmnotice = flagOr(box, "filmnotice", false);
    for (int n = 1; n <= shell::puzzleSlots; ++n) {
        Slot& slot = slots[static_cast<std::size_t>(n - 1)];
        slot.choice = n;
        slot.sideways = flagOr(box, "puzzlerotate" + std::to_string(n), false);
    }
    for (Slot& slot : slots) slot.taken = flagOr(box, "puzzleactive" + std::to_string(slot.choice), false);
}

void Scene::buildBackdrop(eng::Group& scene) {
    auto backdrop = shell::newBackdrop(scene, "titlepage.jpg");
    backdrop->name = "backdrop";
}

void Scene::buildStrip(eng::Group& scene) {
    float x = stripPosition;
    stripLength = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (i > 0) {
            const float gap = gapAfter(slots[i - 1], slots[i]);
            x += gap;
            stripLength += gap;
        }
        slots[i].x = x;
        buildSlot(scene, slots[i]);
    }
}

void Scene::buildSlot(eng::Group& scene, Slot& slot) {
    auto frame = eng::newRoundedRect(&scene, slot.x, stripY, photoWidth, photoHeight, frameCornerRadius);
    frame->name = "slotframe" + std::to_string(slot.choice);
    frame->fill = frameColor;
    frame->xScale = frame->yScale = slot.sideways ? sidewaysFrameScale : frameScale;
    if (slot.sideways) frame->rotation = sidewaysTurn;
    slot.frame = frame;

    const std::string photo = shell::slotPhotoName(slot.choice);
    if (slot.taken && !photoReadable(photo)) slot.taken = false;
    if (!slot.taken) return;  // EMPTY SLOTS: the empty-slot picture, camera icon and eyes come here.

    auto picture = eng::newImage(&scene, photo, photoWidth, photoHeight, eng::Dir::Documents);
    picture->name = "slot" + std::to_string(slot.choice);
    picture->x = slot.x;
    picture->y = stripY;
    picture->xScale = picture->yScale = slot.sideways ? sidewaysPictureScale : pictureScale;
    if (slot.sideways) picture->rotation = sidewaysTurn;
    slot.picture = picture;
}

void Scene::addSlotListener(Slot& slot) {
    auto picture = slot.picture.get();
    if (!picture) return;
    scope.setTouchListener(*picture, [this, &slot](const eng::TouchEvent& event) { return onSlotTouch(slot, event); });
}

// Slots never stop a touch: what a slot does not use goes on to the objects beneath.
bool Scene::onSlotTouch(Slot& slot, const eng::TouchEvent& event) {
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

void Scene::pressSlot(Slot& slot, const eng::TouchEvent& event) {
    if (auto picture = slot.picture.get()) {
        picture->alpha = 0.5f;
        eng::rt().setFocus(picture.get());
    }
    slot.active = true;
    scrollStep = 0;
    pressX = dragAnchor = event.x;
    dragging = true;
}

// The strip follows the finger one to one, however far it is from the slot.
void Scene::dragSlot(Slot& slot, const eng::TouchEvent& event) {
    if (auto picture = slot.picture.get()) picture->alpha = 0.5f;
    scrollStep = event.x - dragAnchor;
    dragAnchor = event.x;
    scroll(scrollStep);
}

void Scene::releaseSlot(Slot& slot, const eng::TouchEvent& event) {
    dragging = false;
    slot.active = false;
    settings->store("puzzlepick", slot.choice);
    const bool tap = pressX > event.x - tapTolerance && pressX < event.x + tapTolerance;
    // EMPTY SLOTS: a tap on an empty slot starts the creation of a puzzle.
    if (tap && slot.taken) openPuzzle(slot);
    if (auto picture = slot.picture.get()) picture->alpha = 1;
}

// A step that would take the strip to a limit or past it is dropped whole.
void Scene::scroll(float step) {
    const float first = slots.front().x + step;
    if (!(first < firstSlotLimit && first > lastSlotLimit - stripLength)) return;
    stripPosition += step;
    for (Slot& slot : slots) {
        slot.x += step;
        if (auto frame = slot.frame.get()) frame->x = slot.x;
        if (auto picture = slot.picture.get()) picture->x = slot.x;
    }
}

void Scene::openPuzzle(Slot& slot) {
    releaseSound();
    sweepListeners();
    settings->store("puzzlepick", slot.choice);
    settings->store("puzzleplace", stripPosition);
    settings->save();
    scope.performWithDelay(puzzleChangeDelayMs, [] { eng::rt().scenes().change("puzzle1"); });
}

void Scene::releaseSound() {
    eng::rt().stopAllSounds();
    scope.releaseSound(buttonclick);
    buttonclick = 0;
}

// Every listener of gallery mode goes, so nothing reacts until the scene changes.
void Scene::sweepListeners() {
    for (Slot& slot : slots)
        if (auto picture = slot.picture.get()) picture->clearTouchListener();
}

}  // namespace

eng::GroupPtr new_(eng::Scope& scope) { return scope.keep(std::make_shared<Scene>(scope))->build(); }

}  // namespace title
