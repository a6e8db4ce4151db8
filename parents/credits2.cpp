// The parents' section: its layout, the photo-access switch and the two ways
// out, to the home screen and to the delete scene.
#include "parents/credits2.h"

#include <algorithm>

#include "engine/alerts.h"
#include "engine/particles.h"
#include "engine/runtime.h"
#include "engine/scenes.h"
#include "parents/credits2scene.h"
#include "shell/textfit.h"
#include "shell/game.h"
#include "shell/placing.h"

namespace credits2 {

namespace {

constexpr double homeChangeDelayMs = 200;
constexpr eng::Color teal{0.278f, 0.749f, 0.733f, 1};
constexpr float creditsLeftEdge = 15;
// The room a text may take: the content area less a margin, and as much
// clear space beside a neighbouring control.
constexpr float screenLeft = 4, screenRight = 476;
constexpr float clearance = 4;
constexpr float lineGap = 1;  // the least room between the letters of two lines

// The size the label starts with; fitTexts() may still reduce it to keep it between the switch
// label and the screen's edge.
float deleteLabelSize(const std::string& language) {
    if (language == "ja") return 15;
    if (language == "es") return 14;
    return 16;
}

}  // namespace

// ---- shared helpers ----

std::shared_ptr<eng::Text> CreditsScene::addText(const std::string& english, const std::string& font, float size,
                                                 float x, float y, eng::Color colour, const std::string& name) {
    // Takes the English wording as the key for the translation, so callers pass English whatever
    // the language. That needs language to be set first.
    auto text = eng::newText(group.get(), shell::translate(english, language), x, y, font, size);
    text->color = colour;
    text->name = name;
    // Measured at once so that its width is known to code that lays out around it.
    text->measure();
    return text;
}

std::shared_ptr<eng::Image> CreditsScene::addImage(const std::string& file, float width, float height, float x,
                                                   float y, float scale, const std::string& name) {
    return shell::placedImage(*group, file, width, height, x, y, scale, name);
}

// ---- build ----

eng::GroupPtr CreditsScene::build() {
    group = eng::newGroup();
    group->name = "credits2";
    // Read before the builders, since addText() translates with it.
    language = shell::globals().language;
    clickSound = scope.loadSound("button.wav");
    settings = eng::Box::open("settings");
    // Read before buildControls(), which words the switch label from it.
    photoaccess = shell::flagOr(*settings, "photoaccess", false);
    backdrop = shell::newBackdrop(*group, "creditspage.jpg");
    backdrop->name = "backdrop";
    buildCredits();
    buildLinks();
    buildTiles();
    buildControls();
    // Needs the links and the controls in place, because it works out the free room from their
    // positions and widths.
    fitTexts();
    stack();
    // Hides controls rather than leaving them unbuilt, so the listeners and the fitting can use
    // them without checking whether they exist.
    applyVisibility();
    attachListeners();
    return group;
}

// Three lines by their left edges, one below the other.
void CreditsScene::buildCredits() {
    const auto credit = [this](const std::string& english, float size, float y, const std::string& name) {
        auto line = addText(english, "PrintBold", size, creditsLeftEdge, y, teal, name);
        // Moves the anchor to the left end, so x marks where the line begins and a longer
        // translation grows only to the right.
        line->anchorX = 0;
        return line;
    };
    producedBy = credit("Produced by Tobrenn", 16, 255, "producedby");
    illustratedBy = credit("Illustrated by Ilvaro", 16, 270, "illustratedby");
    fullCredits = credit(shell::fullCreditsKey(), 12, 285, "fullcredits");
}

void CreditsScene::buildControls() {
    deleteButton = addImage("cancelbutton.png", 50, 50, 420, 256, 1, "deletebutton");
    deleteLabel = addText("Delete A Puzzle", "PrintBold", deleteLabelSize(language), 420, 286, teal, "deletelabel");
    backButton = addImage("backbutton.png", 63, 64, 34, 154, 1, "backbutton");
    // Passes the English word for the current state; addText() translates it, as showSwitchState()
    // does after a flip.
    switchLabel = addText(switchState(), "PrintBold", 16, 305, 285, teal, "switchlabel");
    photoSwitch = addImage("filmroll.png", 181, 192, 300, 250, 0.28f, "photoswitch");
}

// Returns the untranslated key, so what is displayed has to go through translate first.
std::string CreditsScene::switchState() const { return photoaccess ? "On" : "Off"; }

// The credit lines stop short of the switch and its label (whichever word
// it shows), More apps and More art of the back button, the Delete label of
// the screen's edge.
void CreditsScene::fitTexts() {
    const float pastBackButton = backButton->x + backButton->width / 2 + clearance;
    const float beforeSwitch = photoSwitch->x - photoSwitch->width * photoSwitch->xScale / 2 - clearance;
    const float labelHalf = widestSwitchLabel() / 2;
    shell::fitBetween(*producedBy, creditsLeftEdge, beforeSwitch);
    shell::fitBetween(*illustratedBy, creditsLeftEdge, beforeSwitch);
    shell::fitBetween(*fullCredits, creditsLeftEdge, switchLabel->x - labelHalf - clearance);
    shell::fitBetween(*moreApps, pastBackButton, screenRight);
    shell::fitBetween(*moreArt, pastBackButton, screenRight);
    shell::fitBetween(*website, screenLeft, screenRight);
    if (auto* rateText = dynamic_cast<eng::Text*>(rateControl.get()))
        shell::fitBetween(*rateText, screenLeft, screenRight);
    shell::fitBetween(*deleteLabel, switchLabel->x + labelHalf + clearance, screenRight);
    // A tall face's credit lines stand a little further apart.
    shell::keepLinesApart({producedBy.get(), illustratedBy.get(), fullCredits.get()}, lineGap);
}

// Finds the width by putting each translated word into the real label and measuring it, so font
// and size are the ones in use. The label is changed on the way, and showSwitchState() must put
// the right word back before returning.
float CreditsScene::widestSwitchLabel() {
    float widest = 0;
    for (const char* state : {"On", "Off"}) {
        switchLabel->text = shell::translate(state, language);
        switchLabel->measure();
        widest = std::max(widest, switchLabel->width);
    }
    showSwitchState();
    return widest;
}

// Rewrites the label from photoaccess, so call it after the field changes. Measuring again keeps
// the width in step with the new word.
void CreditsScene::showSwitchState() {
    switchLabel->text = shell::translate(switchState(), language);
    switchLabel->measure();
}

// Back to front.
void CreditsScene::stack() {
    std::vector<eng::Object*> order{backdrop.get(), illustratedBy.get(), fullCredits.get(), moreArt.get(),
                                    website.get(), rateControl.get(), producedBy.get(), moreApps.get()};
    // Tiles exist in one edition only; empty entries go into the list as null and are dropped by
    // the last loop.
    for (const auto& tile : tiles) order.push_back(tile.get());
    // The casts give the pointers one common type, which a braced list in a range-for needs.
    for (eng::Object* o : {static_cast<eng::Object*>(deleteButton.get()), static_cast<eng::Object*>(deleteLabel.get()),
                           static_cast<eng::Object*>(backButton.get()), static_cast<eng::Object*>(switchLabel.get()),
                           static_cast<eng::Object*>(photoSwitch.get())})
        order.push_back(o);
    for (eng::Object* o : order)
        if (o) group->insert(o->shared_from_this());
}

// At alpha 0 a control can neither be seen nor touched.
void CreditsScene::applyVisibility() {
    const shell::Globals& globals = shell::globals();
    if (globals.otherapp)
        for (eng::Object* link : {rateControl.get(), static_cast<eng::Object*>(website.get()),
                                  static_cast<eng::Object*>(moreApps.get()), static_cast<eng::Object*>(moreArt.get())})
            link->alpha = 0;
    // The switch and its word are hidden together, as neither means anything alone.
    if (!globals.allowpicturesondevice) photoSwitch->alpha = switchLabel->alpha = 0;
}

void CreditsScene::attachListeners() {
    // Each button has its own push object, which gets every touch event along with the click sound
    // and the action to run. Its return value is passed on as the listener's answer.
    scope.setTouchListener(*deleteButton, [this](const eng::TouchEvent& e) {
        return deletePush.touch(*deleteButton, clickSound, e, [this] { leaveForDelete(); });
    });
    scope.setTouchListener(*photoSwitch, [this](const eng::TouchEvent& e) {
        return switchPush.touch(*photoSwitch, clickSound, e, [this] { flipSwitch(); });
    });
    scope.setTouchListener(*backButton, [this](const eng::TouchEvent& e) {
        return backPush.touch(*backButton, clickSound, e, [this] { leaveForHome(); });
    });
    attachLinkListeners();
}

// ---- the photo-access switch ----

// Saved at every flip; every turn to on shows what it allows.
void CreditsScene::flipSwitch() {
    // The field changes first, because the label, the stored value and the notice below all depend
    // on the new state.
    photoaccess = !photoaccess;
    showSwitchState();
    settings->store("photoaccess", photoaccess);
    settings->save();
    if (photoaccess) showSwitchNotice();
}

void CreditsScene::showSwitchNotice() {
    eng::showAlert(shell::translate("On", language),
                   shell::translate("Selecting this allows your child to access your pictures that were previously "
                                    "taken by this device.  We are not responsible for the content of those pictures.",
                                    language),
                   {shell::translate("OK", language)}, [](int) {});
}

// ---- leaving ----

// Nothing is stored: the switch saved its value when it flipped.
void CreditsScene::leaveSteps() {
    // Shared by both ways out. The listeners go first, so a second tap cannot start another exit
    // while the scene change is pending.
    backButton->clearTouchListener();
    removeLinkListeners();
    photoSwitch->clearTouchListener();
    deleteButton->clearTouchListener();
    eng::particles().cleanUp();
    // Sounds are stopped before the click sound is released, and the handle is then set to 0 so
    // that it no longer names a released sound.
    eng::rt().stopAllSounds();
    scope.releaseSound(clickSound);
    clickSound = 0;
}

// The back button stays dimmed while the scene fades out.
void CreditsScene::leaveForHome() {
    leaveSteps();
    // The callback captures nothing, so it does not depend on the scene object when it fires.
    scope.performWithDelay(homeChangeDelayMs, [] { eng::rt().scenes().change("title"); });
}

// Unlike the way home, this changes the scene at once, with no delay, and then sets the button to
// full alpha.
void CreditsScene::leaveForDelete() {
    leaveSteps();
    eng::rt().scenes().change("deleteit");
    deleteButton->alpha = 1;
}

// The scope keeps the scene before build() runs; its listeners capture a raw this pointer and rely
// on that ownership.
eng::GroupPtr new_(eng::Scope& scope) { return scope.keep(std::make_shared<CreditsScene>(scope))->build(); }

}  // namespace credits2
