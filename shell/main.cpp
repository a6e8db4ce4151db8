#include "shell/main.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/alerts.h"
#include "engine/app.h"
#include "engine/device.h"
#include "engine/display.h"
#include "engine/links.h"
#include "engine/scenes.h"
#include "shell/buildsettings.h"
#include "shell/language.h"
#include "shell/storelinks.h"

namespace shell {

namespace {

constexpr bool isEditionName(std::string_view name) {
    return name == "google" || name == "amazon" || name == "samsung" || name == "nook" || name == "apple" ||
           name == "other";
}
static_assert(isEditionName(buildsettings::edition),
              "JIGWELL_EDITION must be one of google, amazon, samsung, nook, apple, other");

// The splash timeline, in ms from the start-up run.
constexpr double faceFadeStartMs = 500;
constexpr double faceFadeMs = 1500;
constexpr double blinkTimesMs[] = {2700, 2800, 3100, 3250};
constexpr double handOverMs = 4500;

// "YES", the exit alert's second button.
constexpr int exitButton = 2;

// What start-up keeps of its run: a service of the runtime, so every run starts afresh.
struct StartUp {
    Edition edition = Edition::google;
    eng::Handle<eng::Group> splash;
    eng::Handle<eng::Image> background, eyes, eyesClosed, mouth;
    int blinkSound = 0;
    bool eyesOpen = true;
};

StartUp& startUp() { return eng::rt().service<StartUp>(); }

std::shared_ptr<eng::Image> splashImage(eng::Group& group, const char* file, float width, float height, float x,
                                        float y) {
    auto image = eng::newImage(&group, file, width, height);
    image->x = x;
    image->y = y;
    return image;
}

void blink() {
    StartUp& s = startUp();
    auto open = s.eyes.get();
    auto closed = s.eyesClosed.get();
    if (!open || !closed) return;
    s.eyesOpen = !s.eyesOpen;
    open->visible = s.eyesOpen;
    closed->visible = !s.eyesOpen;
    if (!s.eyesOpen) eng::rt().playSound(s.blinkSound);
}

void fadeInFace() {
    eng::TweenSpec fadeIn;
    fadeIn.alpha = 1.0f;
    fadeIn.time = faceFadeMs;
    for (const auto& part : {startUp().mouth.get(), startUp().eyes.get()})
        if (part) eng::rt().tween(part, fadeIn);
}

void buildSplash() {
    StartUp& s = startUp();
    auto group = eng::newGroup();
    group->name = "splash";
    s.splash = group;
    s.blinkSound = eng::rt().loadSound("splashblink.wav");

    auto background = newBackdrop(*group, "splashscreen.jpg");
    auto eyes = splashImage(*group, "splasheyes.png", 41, 14, 65, 69);
    eyes->alpha = 0;
    // One unit lower than the open eyes, so the lids look as if they drop.
    auto eyesClosed = splashImage(*group, "splasheyesclosed.png", 41, 14, 65, 70);
    eyesClosed->visible = false;
    auto mouth = splashImage(*group, "splashmouth.png", 43, 20, 64, 91);
    mouth->alpha = 0;
    s.background = background;
    s.eyes = eyes;
    s.eyesClosed = eyesClosed;
    s.mouth = mouth;

    eng::rt().performWithDelay(faceFadeStartMs, fadeInFace);
    for (double at : blinkTimesMs) eng::rt().performWithDelay(at, blink);
}

std::string chooseInterfaceLanguage() {
    if (const auto& locale = eng::appOptions().locale) eng::setLocaleOverride(*locale);
    const eng::DeviceInfo device = eng::deviceInfo();
    // chooseLanguage ends with verifyTextLang, the final check.
    return chooseLanguage(device.platformName, device.localeLanguage, device.localeIdentifier);
}

// The scene manager, the particle system, the named-table store and the
// key-value box are made on first use; the header reader goes into the globals.
void makeSharedModulesReady(Globals& globals) { globals.pngLib = PngLib{}; }

void setBuildGlobals(Globals& globals, Edition edition) {
    startUp().edition = edition;
    storelinks::setEditionFlags(globals, edition);
    globals.textfactor = 5;
    globals.allowpicturesondevice = true;
}

void writeSettingsDefaults() {
    auto settings = eng::Box::open("settings");
    storeSettingsDefaults(*settings);
    settings->save();
}

rating::Launch ratingLaunch() {
    const eng::DeviceInfo device = eng::deviceInfo();
    rating::Launch launch;
    launch.edition = startUp().edition;
    launch.platformId = device.platformId;
    if (!device.osVersion.empty()) launch.osVersion = device.osVersion;
    launch.language = globals().language;
    launch.stateFile = rating::stateFilePath();
    return launch;
}

rating::Effects ratingEffects() {
    rating::Effects effects;
    effects.showAlert = [](const std::string& title, const std::string& message,
                           const std::vector<std::string>& buttons, std::function<void(int)> onClick) {
        // A dismissal without a click answers nothing: the prompt stays due.
        eng::showAlert(title, message, buttons, [onClick = std::move(onClick)](int button) {
            if (button > 0 && onClick) onClick(button);
        });
    };
    // A phone shows the system's review pop-up over the app; a desktop opens the store page instead.
    effects.showReviewPopup = [] { eng::showReviewPopup(std::string(buildsettings::appleStorePage)); };
    effects.openUrl = [](const std::string& url) { eng::openUrl(url); };
    effects.showNookRatePopup = [](const std::string& productNumber) {
        eng::showRateAppPopup(productNumber, std::string(buildsettings::nookProductPageBase) + productNumber);
    };
    return effects;
}

void removeSplashImages() {
    const StartUp& s = startUp();
    for (const auto& image : {s.background.get(), s.mouth.get(), s.eyes.get(), s.eyesClosed.get()})
        if (image) image->removeSelf();
}

// The rating alert, when there is one, stays open above the home screen:
// its answer arrives later and changes no scene.
void handOver() {
    eng::Runtime& rt = eng::rt();
    // Every scene is drawn inside the splash group from here on, which
    // stays at (0, 0), scale 1 and alpha 1.
    StartUp& s = startUp();
    if (auto group = s.splash.get()) group->insert(rt.scenes().rootViewPtr());
    rating::runRatingStep(ratingLaunch(), ratingEffects());
    rt.stopAllSounds();
    rt.releaseSound(s.blinkSound);
    s.blinkSound = 0;
    removeSplashImages();
    rt.scenes().change("title");
}

}  // namespace

Edition buildEdition() { return rating::editionNamed(buildsettings::edition).value_or(Edition::google); }

void storeSettingsDefaults(eng::Box& settings) {
    settings.storeIfAbsent("puzzleplace", 100);
    settings.storeIfAbsent("filmnotice", false);
    settings.storeIfAbsent("adsactive3", true);
    for (int slot = 1; slot <= puzzleSlots; ++slot)
        settings.storeIfAbsent("puzzleactive" + std::to_string(slot), false);
    for (int slot = 1; slot <= puzzleSlots; ++slot)
        settings.storeIfAbsent("puzzlerotate" + std::to_string(slot), false);
    settings.storeIfAbsent("puzzlepick", 0);
    settings.storeIfAbsent("photoaccess", false);
    settings.storeIfAbsent("numberofpieces", 9);
    settings.storeIfAbsent("backhelp", true);
    settings.storeIfAbsent("outline", true);
    settings.storeIfAbsent("margin", 40);
}

void start(Edition edition) {
    // The desktop has no status bar to hide: the window shows the game alone.
    // Diagnostic output is off for the whole run: the game writes no log, and
    // only errors a person must see reach stderr (rt().reportError).
    Globals globals;
    globals.translations = &translations();
    globals.language = chooseInterfaceLanguage();
    eng::rt().setLanguage(globals.language);
    buildSplash();
    makeSharedModulesReady(globals);
    setBuildGlobals(globals, edition);
    setGlobals(globals);
    seedRandom();
    writeSettingsDefaults();
    // App-wide: under every scene's own key handlers, above the platform's exit.
    if (globals.samsungapp) eng::rt().addKeyHandler(onKeyEvent);
    eng::rt().performWithDelay(handOverMs, handOver);
}

bool onKeyEvent(const eng::KeyEvent& event) {
    if (event.keyName != "back" || !event.down) return false;
    // Not translated: the same four words in every language.
    eng::showAlert("EXIT APP", "ARE YOU SURE?", {"NO", "YES"}, [](int button) {
        if (button == exitButton) eng::exitApp();
    });
    return true;
}

}  // namespace shell
