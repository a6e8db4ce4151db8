#pragma once
// The app's start-up: language, splash, the app-wide globals, the random
// generator, the settings box's defaults, and the hand-over to the home
// screen 4500 ms later (with the rating prompt). Also the exit confirmation
// of the Samsung edition's back key.
#include <random>
#include <string>
#include <string_view>

#include "engine/box.h"
#include "engine/files.h"
#include "engine/particles.h"
#include "engine/runtime.h"
#include "shell/pngLib.h"
#include "shell/rating.h"
#include "shell/translations.h"

namespace shell {

using Edition = rating::Edition;

// The gallery's puzzle slots, numbered 1 to 20.
inline constexpr int puzzleSlots = 20;

// The edition this program was built for (buildsettings::edition).
Edition buildEdition();

// The image header reader as the scenes reach it.
struct PngLib {
    pngLib::JpegResult (*getJpegInfo)(std::string_view fileName, eng::Dir baseDir) = &pngLib::getJpegInfo;
    pngLib::PngResult (*getPngInfo)(std::string_view fileName, eng::Dir baseDir) = &pngLib::getPngInfo;
};

// Set once by start-up, before any scene is built; no scene changes them.
struct Globals {
    const Translations* translations = nullptr;
    std::string language = "en";
    // The store edition: exactly one is true.
    bool googleapp = false;
    bool amazonapp = false;
    bool samsungapp = false;
    bool nookapp = false;
    bool appleapp = false;
    bool otherapp = false;
    // Added to the y of the translated parents' label and of the parents' link texts.
    int textfactor = 5;
    // Stored pictures may be offered (the parents' switch, the home screen's notice).
    bool allowpicturesondevice = true;
    PngLib pngLib;
    // The particle system of the play scene's effects; it lives as long as
    // the runtime start-up ran on.
    eng::ParticleSystem* particles = nullptr;
};
const Globals& globals();

// The game's one random generator, seeded by start-up from the clock.
std::mt19937& random();
// Seeds it with the clock in whole seconds and throws away two draws.
void seedRandom();

// Start-up, run once at launch after the scenes are registered.
void start(Edition edition);

// The hardware key handler of the Samsung edition: the back key asks
// whether to leave. Returns whether the event was handled.
bool onKeyEvent(const eng::KeyEvent& event);

// Writes the default of every settings key that has no value yet, in the
// key table's order. Does not save.
void storeSettingsDefaults(eng::Box& settings);

}  // namespace shell
