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

struct Splash {
    eng::Handle<eng::Group> group;
    eng::Handle<eng::Image> background, eyes, eyesClosed, mouth;
    int blinkSound = 0;
    bool eyesOpen = true;
};

Globals g_globals;
Edition g_edition = Edition::google;
Splash g_splash;

std::shared_ptr<eng::Image> splashImage(eng::Group& group, const char* file, float width, float height, float x,
                                        float y) {
    auto image = eng::newImage(&group, file, width, height);
    image->x = x;
    image->y = y;
    return image;
}

void blink() {
    auto open = g_splash.eyes.get();
    auto closed = g_splash.eyesClosed.get();
    if (!open || !closed) return;
    g_splash.eyesOpen = !g_splash.eyesOpen;
    open->visible = g_splash.eyesOpen;
    closed->visible = !g_splash.eyesOpen;
    if (!g_splash.eyesOpen) eng::rt().playSound(g_splash.blinkSound);
}

void fadeInFace() {
    eng::TweenSpec fadeIn;
    fadeIn.alpha = 1.0f;
    fadeIn.time = faceFadeMs;
    for (const auto& part : {g_splash.mouth.get(), g_splash.eyes.get()})
        if (part) eng::rt().tween(part, fadeIn);
}

void buildSplash() {
    g_splash = {};
    auto group = eng::newGroup();
    group->name = "splash";
    g_splash.group = group;
    g_splash.blinkSound = eng::rt().loadSound("splashblink.wav");

    // The backdrop is placed by its top-left corner: 693 x 360 centred on the content area.
    auto background = splashImage(*group, "splashscreen.jpg", 693, 360, -106.5f, -20);
    background->anchorX = background->anchorY = 0;
    auto eyes = splashImage(*group, "splasheyes.png", 41, 14, 65, 69);
    eyes->alpha = 0;
    // One unit lower than the open eyes, so the lids look as if they drop.
    auto eyesClosed = splashImage(*group, "splasheyesclosed.png", 41, 14, 65, 70);
    eyesClosed->visible = false;
    auto mouth = splashImage(*group, "splashmouth.png", 43, 20, 64, 91);
    mouth->alpha = 0;
    g_splash.background = background;
    g_splash.eyes = eyes;
    g_splash.eyesClosed = eyesClosed;
    g_splash.mouth = mouth;

    eng::rt().performWithDelay(faceFadeStartMs, fadeInFace);
    for (double at : blinkTimesMs) eng::rt().performWithDelay(at, blink);
}

std::string chooseInterfaceLanguage() {
    if (const auto& locale = eng::appOptions().locale) eng::setLocaleOverride(*locale);
    const eng::DeviceInfo device = eng::deviceInfo();
    // chooseLanguage ends with verifyTextLang, the final check.
    return chooseLanguage(device.platformName, device.localeLanguage, device.localeIdentifier);
}

// The scene manager, the named-table store and the key-value box need
// nothing before their first use; the header reader goes into the globals.
void makeSharedModulesReady() {
    g_globals.particles = &eng::particles();
    g_globals.pngLib = PngLib{};
}

void setBuildGlobals(Edition edition) {
    g_edition = edition;
    g_globals.googleapp = edition == Edition::google;
    g_globals.amazonapp = edition == Edition::amazon;
    g_globals.samsungapp = edition == Edition::samsung;
    g_globals.nookapp = edition == Edition::nook;
    g_globals.appleapp = edition == Edition::apple;
    g_globals.otherapp = edition == Edition::other;
    g_globals.textfactor = 5;
    g_globals.allowpicturesondevice = true;
}

void writeSettingsDefaults() {
    auto settings = eng::Box::open("settings");
    storeSettingsDefaults(*settings);
    settings->save();
}

rating::Launch ratingLaunch() {
    const eng::DeviceInfo device = eng::deviceInfo();
    rating::Launch launch;
    launch.edition = g_edition;
    launch.platformId = device.platformId;
    if (!device.osVersion.empty()) launch.osVersion = device.osVersion;
    launch.language = g_globals.language;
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
    for (const auto& image : {g_splash.background.get(), g_splash.mouth.get(), g_splash.eyes.get(),
                              g_splash.eyesClosed.get()})
        if (image) image->removeSelf();
}

// The rating alert, when there is one, stays open above the home screen:
// its answer arrives later and changes no scene.
void handOver() {
    eng::Runtime& rt = eng::rt();
    // Every scene is drawn inside the splash group from here on, which
    // stays at (0, 0), scale 1 and alpha 1.
    if (auto group = g_splash.group.get()) group->insert(rt.scenes().rootViewPtr());
    rating::runRatingStep(ratingLaunch(), ratingEffects());
    rt.stopAllSounds();
    rt.releaseSound(g_splash.blinkSound);
    g_splash.blinkSound = 0;
    removeSplashImages();
    rt.scenes().change("title");
}

}  // namespace

Edition buildEdition() { return rating::editionNamed(buildsettings::edition).value_or(Edition::google); }

const Globals& globals() { return g_globals; }

void seedRandom() {
    const auto seconds = static_cast<std::int64_t>(std::floor(eng::rt().clockSeconds()));
    random().seed(static_cast<std::mt19937::result_type>(seconds));
    // The first draws after seeding are thrown away.
    random()();
    random()();
}

std::mt19937& random() {
    static std::mt19937 generator;
    return generator;
}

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
    g_globals = Globals{};
    g_globals.translations = &translations();
    g_globals.language = chooseInterfaceLanguage();
    eng::rt().setLanguage(g_globals.language);
    buildSplash();
    makeSharedModulesReady();
    setBuildGlobals(edition);
    seedRandom();
    writeSettingsDefaults();
    if (g_globals.samsungapp) eng::rt().keyListener = onKeyEvent;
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
