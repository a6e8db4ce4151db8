// The home scene: its build, the bottom row, the stacking of every mode's
// objects, the ways out and the one-time notice.
#include "home/title.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/alerts.h"
#include "engine/runtime.h"
#include "engine/scenes.h"
#include "home/homescene.h"
#include "shell/placing.h"
#include "shell/textfit.h"
#include "shell/textutil.h"

namespace title {

// Handle of the click sound, kept at namespace level so it outlives one visit to the scene.
// build() loads it anew and soundRelease() sets it back to 0.
int buttonclick = 0;
bool rotatedpic = false;
// May be empty when stack() runs. It is taken there as a raw pointer and skipped if null.
eng::Handle<eng::Rect> woodback;
eng::TouchListener startup;
std::optional<bool> firstmove;

namespace {

// Counted from the end of build(), so the scene is set up before the alert can cover it.
constexpr double noticeDelayMs = 1000;
constexpr double rebuildDelayMs = 200;

constexpr eng::Color captionColour{0.278f, 0.749f, 0.733f, 1};
// The least room between a label and its neighbour, and the screen's edge; how far the settings
// button's drawn rim reaches below its centre.
constexpr float neighbourGap = 3, screenMargin = 2;
constexpr float settingsRimBelowCentre = 11;

// Sizes of the bottom row's labels by language.
float parentsLabelSize(const std::string& language) { return language == "ru" || language == "fi" ? 25 : 30; }
// The starting size only: buildBottomRow() passes each line to fitBetween afterwards, which can
// lower it further for a long word.
float captionSize(const std::string& language) {
    if (language == "es") return 10;
    if (language == "ru") return 11;
    return 12;
}
float saveLabelSize(const std::string& language) { return language == "ru" ? 11 : 12; }

}  // namespace

// Lists the slot's objects back to front, the order in which stack() inserts them. The camera icon
// and the eyes are left out when the slot has none. The pointers are borrowed: the slot goes on
// owning the objects.
std::vector<eng::Object*> Slot::parts() const {
    std::vector<eng::Object*> out{frame.get(), picture.get()};
    if (cameraIcon) out.push_back(cameraIcon.get());
    if (eyes) out.push_back(eyes.get());
    return out;
}

// ---- shared helpers ----

std::shared_ptr<eng::Image> HomeScene::addImage(const std::string& file, float width, float height, float x, float y,
                                                float scale, const std::string& name) {
    return shell::placedImage(*group, file, width, height, x, y, scale, name);
}

std::shared_ptr<eng::Text> HomeScene::addText(const std::string& text, const std::string& font, float size, float x,
                                              float y, const std::string& name) {
    // The text joins the group as soon as it is made, so its depth at first follows the order of
    // building; stack() settles the final one.
    auto label = eng::newText(group.get(), text, x, y, font, size);
    label->name = name;
    return label;
}

std::string HomeScene::translated(const std::string& english) const { return shell::translate(english, language); }

// Only starts the change and returns; the scope runs the tween. The object must already be held by
// a shared_ptr, as shared_from_this cannot give one otherwise.
void HomeScene::fade(eng::Object& object, float to, double ms) {
    eng::TweenSpec spec;
    spec.alpha = to;
    spec.time = ms;
    scope.tween(object.shared_from_this(), spec);
}

// ---- build ----

eng::GroupPtr HomeScene::build() {
    group = eng::newGroup();
    group->name = "title";
    woodback = {};  // this visit's chooser is built when it opens
    readSettings();
    buildParentsButton();
    makeEyesSheet();
    buildStrip();
    buildFace();
    buildAdvert();
    backdrop = shell::newBackdrop(*group, "titlepage.jpg");
    backdrop->name = "backdrop";
    buildCropView();
    buildHints();
    buildBottomRow();
    buttonclick = scope.loadSound("button.wav");
    stack();
    if (advertShown) fadeInAdvert();
    rotatedpic = false;
    gateCounter = scope.addFrameListener([this] { gateCounterStep(); });
    startBlinkCounters();
    if (shell::globals().allowpicturesondevice) startNoticeTimer();
    registerListeners();
    return group;
}

// Copies the stored settings into fields, each with a default for a box that lacks the key, such
// as 9 pieces and strip position 100. The box stays open in settings for later writes.
void HomeScene::readSettings() {
    settings = eng::Box::open("settings");
    const eng::Box& box = *settings;
    language = shell::globals().language;
    stripPosition = static_cast<float>(shell::numberOr(box, "puzzleplace", 100));
    // Two conditions must hold: the stored flag, which counts as true when absent, and a build
    // that is not otherapp.
    advertShown = shell::flagOr(box, "adsactive3", true) && !shell::globals().otherapp;
    numberofpieces = static_cast<int>(shell::numberOr(box, "numberofpieces", 9));
    backhelp = shell::flagOr(box, "backhelp", true);
    outline = shell::flagOr(box, "outline", true);
    photoaccess = shell::flagOr(box, "photoaccess", false);
    filmnotice = shell::flagOr(box, "filmnotice", false);
    // Slots are numbered from 1 but the array from 0, so slots[0] gets choice 1 and reads
    // "puzzlerotate1".
    for (int n = 1; n <= shell::puzzleSlots; ++n) {
        Slot& slot = slots[static_cast<std::size_t>(n - 1)];
        slot.choice = n;
        slot.sideways = shell::flagOr(box, "puzzlerotate" + std::to_string(n), false);
    }
    // A separate pass that builds its key from choice, so it depends on the loop above having
    // numbered the slots.
    for (Slot& slot : slots) slot.taken = shell::flagOr(box, "puzzleactive" + std::to_string(slot.choice), false);
}

void HomeScene::buildParentsButton() {
    const float x = advertShown ? 414 : 185, y = 278;
    parentsButton = addImage("parentscircle.png", 145, 70, x, y, 0.9f, "parentsbutton");
    if (language == "en") {
        parentsLabel = addImage("parents-button-" + language + ".png", 138, 44, x, y, 0.9f, "parentslabel");
        return;
    }
    auto label = addText(translated("Parents"), "CoolveticaRg-Regular", parentsLabelSize(language), x,
                         y - 7 + static_cast<float>(shell::globals().textfactor), "parentslabel");
    label->color = shell::headingColour;
    label->xScale = label->yScale = 0.9f;
    label->measure();
    parentsLabel = label;
}

// The three pictures share one place and size, so their order in stack() decides which one covers
// the others.
void HomeScene::buildFace() {
    smile = addImage("smile.png", 27, 22, 44, 48, 1.1f, "smile");
    faceEyes = addImage("eyes1.png", 27, 22, 44, 48, 1.1f, "eyes1");
    faceEyesOver = addImage("eyes2.png", 27, 22, 44, 48, 1.1f, "eyes2");
}

// The settings button where the advert leaves room, the caption under it,
// and the Save button and label that take its place in the settings panel.
void HomeScene::buildBottomRow() {
    const float x = advertShown ? 35 : 320, y = 270;
    settingsButton = addImage("settingsbutton.png", 57, 58, x, y, 0.7f, "settingsbutton");
    saveButton = addImage("backbutton.png", 63, 64, x - 1, y - 1, 0.8f, "savebutton");
    saveButton->alpha = 0;

    caption = shell::textutil::newCenteredMultilineText({translated("Puzzle"), translated("Settings")}, "PrintBold", 12);
    group->insert(caption);
    caption->name = "caption";
    caption->x = x - 1;
    caption->y = y + (language == "en" ? 35 : 27);
    // The lines keep the spacing of size 12 whatever size the language takes.
    const float size = captionSize(language);
    // A label stands between its real neighbours: the screen's left edge,
    // and the banner's edge when the banner stands beside it. It keeps its
    // centre where it fits, else moves aside only as far as it must.
    const float left = screenMargin;
    const float right = advertShown ? banner->x - banner->width * banner->xScale / 2 - neighbourGap
                                    : eng::rt().contentWidth() - neighbourGap;
    const float far = eng::rt().contentHeight() * 2;  // no bound up or down
    std::vector<eng::Text*> lines;
    shell::textutil::loopGroup(*caption, [&](eng::Object& line) {
        auto& text = static_cast<eng::Text&>(line);
        text.color = captionColour;
        text.size = size;
        shell::moveInside(text, left - caption->x, -far, right - caption->x, far);
        lines.push_back(&text);
    });
    keepCaptionClear(lines, y);
    saveLabel = addText(translated("Save"), "PrintBold", saveLabelSize(language), x - 1, y + 30, "savelabel");
    saveLabel->color = captionColour;
    shell::moveInside(*saveLabel, left, -far, right, far);
    saveLabel->alpha = 0;
}

// The caption's first line clear of the settings button's rim, each line
// clear of the one above, the last within the screen: each moved only as
// far as it must.
void HomeScene::keepCaptionClear(const std::vector<eng::Text*>& lines, float buttonY) {
    if (lines.empty()) return;
    const float belowRim = buttonY + settingsRimBelowCentre + 1 - caption->y - shell::inkTopOf(*lines.front());
    if (belowRim > 0) lines.front()->y += belowRim;
    shell::keepLinesApart(lines, neighbourGap / 2);
    const float pastBottom = caption->y + shell::inkBottomOf(*lines.back()) - (eng::rt().contentHeight() - 1);
    if (pastBottom > 0)
        for (eng::Text* line : lines) line->y -= pastBottom;
}

// Back to front: what covers what on every mode of the screen. The parts of
// the modes not built yet are left out.
std::vector<eng::Object*> HomeScene::stackingOrder() const {
    std::vector<eng::Object*> order;
    const auto add = [&order](const auto&... parts) { (order.push_back(parts.get()), ...); };
    add(backdrop, smile, faceEyes, faceEyesOver, banner, adText, adPicture, parentsButton, parentsLabel);
    for (const Slot& slot : slots)
        for (eng::Object* part : slot.parts()) order.push_back(part);
    add(cropFrame, acceptButton, slideHint, cancelButton, settingsButton, piecesTile);
    for (const auto& o : countOutlines) add(o);
    add(backgroundTile, helpSample, outlineTile, outlineSample, parentsHint, caption, saveLabel, countLabel,
        piecesLabel, backgroundLabel, backgroundValue, outlineLabel, outlineValue, saveButton, adClose,
        woodback.get(), cameraButton, filmRollButton, pictureHint, closeHint);
    std::erase(order, nullptr);
    return order;
}

void HomeScene::stack() {
    for (eng::Object* o : stackingOrder()) group->insert(o->shared_from_this());
}

// A mode's parts made after the build go where the stacking order has them:
// beneath the first object that follows them in the order and stood in the
// scene before them.
void HomeScene::stackInPlace(const std::vector<eng::Object*>& made) {
    const std::vector<eng::Object*> order = stackingOrder();
    const auto isMade = [&made](const eng::Object* o) { return std::find(made.begin(), made.end(), o) != made.end(); };
    const auto& kids = group->children();
    const auto indexOf = [&kids](const eng::Object* o) {
        return static_cast<std::size_t>(
            std::find_if(kids.begin(), kids.end(), [o](const eng::ObjectPtr& k) { return k.get() == o; }) - kids.begin());
    };
    for (auto at = order.begin(); at != order.end(); ++at) {
        if (!isMade(*at)) continue;
        std::size_t index = kids.size();
        for (auto next = at + 1; next != order.end() && index == kids.size(); ++next)
            if (!isMade(*next)) index = indexOf(*next);
        group->insertAt(index, (*at)->shared_from_this());
    }
}

void HomeScene::registerListeners() {
    blinkListener = scope.addFrameListener([this] { blinkStep(); });
    attachGateListeners();
    attachGalleryListeners();
    scope.setTouchListener(*saveButton, [this](const eng::TouchEvent& e) { return onSaveTouch(e); });
}

// ---- the one-time notice ----

void HomeScene::startNoticeTimer() {
    scope.performWithDelay(noticeDelayMs, [this] { showNotice(); });
}

// Recorded as soon as it is asked for, so it is never shown twice, even if
// the app closes while it is open. Not translated.
void HomeScene::showNotice() {
    // The flag was read from the box in readSettings(), so a notice recorded on an earlier visit
    // ends here.
    if (filmnotice) return;
    eng::showAlert("New Feature",
                   "You can now make puzzles from previously taken pictures.  To turn on this feature, go into the "
                   "parents section and press the film.",
                   {"OK"}, [](int) {});
    // The field covers the rest of this visit, the stored value the later ones.
    filmnotice = true;
    settings->store("filmnotice", true);
    settings->save();
}

// ---- leaving ----

void HomeScene::soundRelease() {
    // Playback stops before the sound is released, so nothing is still playing it when it goes.
    eng::rt().stopAllSounds();
    scope.releaseSound(buttonclick);
    buttonclick = 0;
}

// Removing a listener twice does nothing, so the sweep may run again.
void HomeScene::listenerSweep() {
    adPicture->clearTouchListener();
    adClose->clearTouchListener();
    scope.removeFrameListener(gateCounter);
    parentsButton->clearTouchListener();
    detachGalleryListeners();
    scope.removeFrameListener(blinkListener);
    saveButton->clearTouchListener();
    for (eng::Image* tile : {piecesTile.get(), backgroundTile.get(), outlineTile.get()})
        if (tile) tile->clearTouchListener();
}

void HomeScene::chooserSweep() {
    for (eng::Image* button : {cameraButton.get(), filmRollButton.get()})
        if (button) button->clearTouchListener();
}

void HomeScene::homeRebuild() {
    soundRelease();
    // Stored before the change because the next build reads it back in readSettings(), so the
    // strip reopens where it was.
    settings->store("puzzleplace", stripPosition);
    settings->save();
    chooserSweep();
    // Leads to this same scene, which is then built afresh from the saved settings.
    changeSceneAfter(rebuildDelayMs, "title");
}

void HomeScene::changeSceneAfter(double ms, const char* scene) {
    const std::string name = scene;
    eng::rt().scenes().prepare(name);
    scope.performWithDelay(ms, [name] { eng::rt().scenes().change(name); });
}

namespace {

// Every picture of the build, at the size (content units) and the largest
// scale it is drawn at; the hidden modes make theirs when they open.
struct HomePicture {
    const char* file;
    float width, height, scale;
};
constexpr HomePicture kHomePictures[] = {
    {"titlepage.jpg", shell::backdropWidth, shell::backdropHeight, 1},
    {"parentscircle.png", 145, 70, 0.9f},
    {"smile.png", 27, 22, 1.1f},
    {"eyes1.png", 27, 22, 1.1f},
    {"eyes2.png", 27, 22, 1.1f},
    {"puz2.jpg", 182, 148, 0.9f},
    {"cam.png", 176, 136, 0.85f},
    {"plain-banner.png", 273, 78, 1},
    {"ad1pic.jpg", 170, 144, 0.5f},
    {"cancelbutton.png", 25, 25, 0.7f},
    {"settingsbutton.png", 57, 58, 0.7f},
    {"backbutton.png", 63, 64, 0.8f},
};

}  // namespace

void decodeAhead() {
    auto& rt = eng::rt();
    const std::string& language = shell::globals().language;
    for (const HomePicture& p : kHomePictures) rt.decodeShownAhead(p.file, p.width, p.height, p.scale);
    rt.decodeShownAhead("ad1-" + language + ".png", 365, 163, 0.8f);
    if (language == "en") rt.decodeShownAhead("parents-button-en.png", 138, 44, 0.9f);
    rt.decodeFileAhead("cameraeyes.png", eng::Dir::Resource, true);
}

// The scope takes hold of the scene before build() runs, because the callbacks registered there
// capture its raw this pointer and need it to stay alive.
eng::GroupPtr new_(eng::Scope& scope) { return scope.keep(std::make_shared<HomeScene>(scope))->build(); }

}  // namespace title
