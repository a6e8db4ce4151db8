// The three hold gates of the home screen: the parents' button, which opens
// the parents' section, and the advert banner's picture and close button,
// which open the advertised app's store page and remove the banner for good.
// A gate acts only once it has been held for 101 frames; a release never acts.
#include "engine/content.h"
#include "engine/runtime.h"
#include "engine/scenes.h"
#include "home/homescene.h"
#include "shell/hitbox.h"
#include "shell/storelinks.h"
#include "shell/textfit.h"

namespace title {

namespace {

constexpr float bannerX = 198, bannerY = 275;
constexpr float bannerWidth = 273, bannerHeight = 78;
// A hint's least room to the screen's side edges.
constexpr float hintMargin = 3;
constexpr double advertFadeMs = 600;
constexpr double hintFadeMs = 400;
constexpr eng::Color hintColour{0.275f, 0.275f, 0.275f, 1};
constexpr float hintSize = 12;
// A gate fires in the frame in which its count passes this.
constexpr int holdFrames = 100;

// What one touch event does to a hold gate.
enum class HoldEvent { none, press, back, off, end };

// A move that goes off the hit box ends the count; coming back only dims
// again. Any end of the gate's own touch ends the hold, wherever it lies, so
// no count is left running without a finger on the gate.
HoldEvent holdEvent(HoldTouch& touch, const eng::Object& control, const eng::TouchEvent& e) {
    switch (e.phase) {
        case eng::Phase::Began:
            touch = {true, true};
            return HoldEvent::press;
        case eng::Phase::Moved: {
            if (!touch.pressed) return HoldEvent::none;
            const bool inside = shell::withinHitBox(control, e.x, e.y);
            if (inside == touch.onBox) return HoldEvent::none;
            touch.onBox = inside;
            return inside ? HoldEvent::back : HoldEvent::off;
        }
        case eng::Phase::Ended:
        case eng::Phase::Cancelled:
            if (!touch.pressed) return HoldEvent::none;
            touch = {};
            return HoldEvent::end;
    }
    return HoldEvent::none;
}

}  // namespace

// Built whether the banner is shown or not: unshown, its parts stay at alpha 0.
void HomeScene::buildAdvert() {
    banner = addImage("plain-banner.png", bannerWidth, bannerHeight, bannerX, bannerY, 1, "banner");
    adPicture = addImage("ad1pic.jpg", 170, 144, bannerX + 55, bannerY, 0.5f, "adpicture");
    adText = addImage("ad1-" + language + ".png", 365, 163, bannerX - 3, bannerY - 5, 0.8f, "adtext");
    adClose = addImage("cancelbutton.png", 25, 25, bannerX - 118, bannerY - 28, 0.7f, "adclose");
    for (eng::Image* part : {banner.get(), adPicture.get(), adText.get(), adClose.get()}) part->alpha = 0;
}

void HomeScene::buildHints() {
    const auto hint = [this](const std::string& english, float x, float y, const std::string& name) {
        auto t = addText(translated(english), eng::kSystemFont, hintSize, x, y, name);
        t->color = hintColour;
        t->measure();
        t->alpha = 0;
        return t;
    };
    pictureHint = hint("Hold for 3 seconds", 253, 312, "picturehint");
    closeHint = hint("Hold to remove notices", 152, 314, "closehint");
    const float dx = language == "ru" || language == "pt" ? -5 : 2;
    parentsHint = hint("Hold for 3 seconds", parentsButton->x + dx, parentsButton->y - 38, "parentshint");
    // Each hint keeps its place, or moves only as far as it must to stand
    // within the screen. Below the banner's border there is no room for a
    // line, so the advert's hints stay across it, as laid out.
    const float screenRight = eng::rt().contentWidth(), screenBottom = eng::rt().contentHeight();
    for (eng::Text* t : {pictureHint.get(), closeHint.get(), parentsHint.get()})
        shell::moveInside(*t, hintMargin, hintMargin, screenRight - hintMargin, screenBottom - 1);
}

void HomeScene::fadeInAdvert() {
    for (eng::Image* part : {adPicture.get(), adText.get(), banner.get(), adClose.get()})
        fade(*part, 1, advertFadeMs);
}

// The advert's parts listen also when the banner is not shown: at alpha 0
// they take no touches.
void HomeScene::attachGateListeners() {
    scope.setTouchListener(*adClose, [this](const eng::TouchEvent& e) { return onAdCloseTouch(e); });
    scope.setTouchListener(*adPicture, [this](const eng::TouchEvent& e) { return onAdPictureTouch(e); });
    scope.setTouchListener(*parentsButton, [this](const eng::TouchEvent& e) { return onParentsTouch(e); });
}

void HomeScene::startCounter(int& counter, void (HomeScene::*step)()) {
    stopCounter(counter);
    counter = scope.addFrameListener([this, step] { (this->*step)(); });
}

void HomeScene::stopCounter(int& counter) {
    if (counter) scope.removeFrameListener(counter);
    counter = 0;
}

// ---- the parents' gate ----

// Runs every frame from the build to the listener sweep. Clearing the drag
// flag makes a backdrop drag's first move in each frame re-anchor.
void HomeScene::gateCounterStep() {
    dragging = false;
    scrollStep = 0;
    if (parentsHeld) ++parentsCount;
    if (parentsCount > holdFrames) leaveForParents();
}

bool HomeScene::onParentsTouch(const eng::TouchEvent& event) {
    return onGateTouch(parentsTouch, *parentsButton, *parentsHint, event, &HomeScene::startParentsHold,
                       &HomeScene::endParentsHold);
}

// The press dims the gate, fades its hint in, takes the touch, clicks and
// starts the count; the end of the hold, or a move off the hit box, undoes
// it. Events that are not the gate's own hold (a backdrop drag passing over
// it, or ending there) go on to the backdrop.
bool HomeScene::onGateTouch(HoldTouch& touch, eng::Object& control, eng::Text& hint, const eng::TouchEvent& event,
                            void (HomeScene::*start)(), void (HomeScene::*end)()) {
    switch (holdEvent(touch, control, event)) {
        case HoldEvent::press:
            setGateAlpha(control, shell::dimmedAlpha);
            fade(hint, 1, hintFadeMs);
            eng::rt().setFocus(&control);
            eng::rt().playSound(buttonclick);
            (this->*start)();
            break;
        case HoldEvent::back: setGateAlpha(control, shell::dimmedAlpha); break;
        case HoldEvent::off: (this->*end)(); break;
        case HoldEvent::end:
            eng::rt().setFocus(nullptr);
            (this->*end)();
            break;
        case HoldEvent::none: return touch.pressed;
    }
    return true;
}

// The parents' label dims with its button.
void HomeScene::setGateAlpha(eng::Object& control, float alpha) {
    control.alpha = alpha;
    if (&control == parentsButton.get()) parentsLabel->alpha = alpha;
}

void HomeScene::startParentsHold() { parentsHeld = true; }

void HomeScene::endParentsHold() {
    setGateAlpha(*parentsButton, 1);
    fade(*parentsHint, 0, hintFadeMs);
    parentsHeld = false;
    parentsCount = 0;
}

// The hint is left as it is: it goes with the scene.
void HomeScene::leaveForParents() {
    soundRelease();
    listenerSweep();
    settings->store("puzzleplace", stripPosition);
    settings->save();
    parentsCount = 0;
    eng::rt().setFocus(nullptr);
    eng::rt().scenes().change("credits2");
}

// ---- the advert picture's gate ----

// Once the banner is removed its parts, still fading out, take no new hold.
bool HomeScene::onAdPictureTouch(const eng::TouchEvent& event) {
    if (event.phase == eng::Phase::Began && !advertShown) return false;
    return onGateTouch(adPictureTouch, *adPicture, *pictureHint, event, &HomeScene::startAdPictureHold,
                       &HomeScene::endAdPictureHold);
}

void HomeScene::startAdPictureHold() { startCounter(adPictureCounter, &HomeScene::adPictureStep); }

void HomeScene::endAdPictureHold() {
    stopCounter(adPictureCounter);
    fade(*pictureHint, 0, hintFadeMs);
    adPictureCount = 0;
    adPicture->alpha = 1;
}

// The home screen stays as it is; whether the link opened is never known.
void HomeScene::adPictureStep() {
    dragging = false;
    scrollStep = 0;
    if (++adPictureCount <= holdFrames) return;
    adPictureTouch = {};
    endAdPictureHold();
    eng::rt().setFocus(nullptr);
    shell::storelinks::open(shell::storelinks::advertPicture(shell::storelinks::editionOf(shell::globals())));
}

// ---- the advert close gate ----

bool HomeScene::onAdCloseTouch(const eng::TouchEvent& event) {
    if (event.phase == eng::Phase::Began && !advertShown) return false;
    return onGateTouch(adCloseTouch, *adClose, *closeHint, event, &HomeScene::startAdCloseHold,
                       &HomeScene::endAdCloseHold);
}

void HomeScene::startAdCloseHold() { startCounter(adCloseCounter, &HomeScene::adCloseStep); }

void HomeScene::endAdCloseHold() {
    stopCounter(adCloseCounter);
    fade(*closeHint, 0, hintFadeMs);
    adCloseCount = 0;
    if (advertShown) adClose->alpha = 1;
}

void HomeScene::adCloseStep() {
    dragging = false;
    scrollStep = 0;
    if (++adCloseCount <= holdFrames) return;
    adCloseTouch = {};
    eng::rt().setFocus(nullptr);
    removeAdvert();
    adCloseCount = 0;
    stopCounter(adCloseCounter);
}

// For good: the box remembers it. The bottom row keeps its places until the
// next build lays it out without the banner.
void HomeScene::removeAdvert() {
    for (eng::Object* part : {static_cast<eng::Object*>(adPicture.get()), static_cast<eng::Object*>(adText.get()),
                              static_cast<eng::Object*>(banner.get()), static_cast<eng::Object*>(adClose.get()),
                              static_cast<eng::Object*>(closeHint.get())})
        fade(*part, 0, advertFadeMs);
    settings->store("adsactive3", false);
    settings->save();
    advertShown = false;
}

}  // namespace title
