#pragma once
// The shared game layer the scenes stand on: the app-wide globals that
// start-up sets, the game's random generator, the puzzle slots and their
// photo files, readers of the settings box, and the full-screen backdrop.
// Scenes include this, never the start-up module.
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "engine/box.h"
#include "engine/display.h"
#include "engine/files.h"
#include "shell/pngLib.h"
#include "shell/translations.h"

namespace shell {

// The gallery's puzzle slots, numbered 1 to 20.
inline constexpr int puzzleSlots = 20;
inline constexpr int firstSlot = 1;
inline constexpr int lastSlot = puzzleSlots;

// "photo<N>.jpg", the slot's photo in the documents directory. Every reader
// shows it at its 385 x 320 shape, whatever its pixel size.
std::string slotPhotoName(int slot);
inline constexpr float slotPhotoWidth = 385, slotPhotoHeight = 320;
// The dark frame a slot's photo sits in, on the home strip and in the delete scene.
inline constexpr eng::Color slotFrameColour{0.282f, 0.294f, 0.294f, 1};
// A pressed button, a held gate, a slot or thumbnail under the finger.
inline constexpr float dimmedAlpha = 0.5f;
// The dark teal of headings and labels: the settings panel's, the delete
// scene's title, the parents' label.
inline constexpr eng::Color headingColour{0.114f, 0.431f, 0.447f, 1};

// A slot or thumbnail is tapped when the release lies less than this sideways from the press.
inline constexpr float tapTolerance = 10;
bool isTap(float pressX, float releaseX);

// The image header reader as the scenes reach it.
struct PngLib {
    pngLib::JpegResult (*getJpegInfo)(std::string_view fileName, eng::Dir baseDir) = &pngLib::getJpegInfo;
    pngLib::PngResult (*getPngInfo)(std::string_view fileName, eng::Dir baseDir) = &pngLib::getPngInfo;
};

// Set once by start-up, before any scene is built; no scene changes them.
// They belong to the running runtime, so each run starts from these defaults.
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
};
const Globals& globals();
// Start-up only.
void setGlobals(const Globals& globals);

// The game's one random generator, the running runtime's; start-up seeds it from the clock.
std::mt19937& random();
// Seeds it with the clock in whole seconds and throws away two draws.
void seedRandom();

// A value of the settings box, or the fallback when it is missing or of another type.
double numberOr(const eng::Box& box, const std::string& key, double fallback);
bool flagOr(const eng::Box& box, const std::string& key, bool fallback);

// A 693 x 360 picture placed by its top-left corner so that it is centred on
// the content area and fills the bands a wide or tall screen shows beside it.
inline constexpr float backdropWidth = 693, backdropHeight = 360;
std::shared_ptr<eng::Image> newBackdrop(eng::Group& parent, const std::string& file, eng::Dir dir = eng::Dir::Resource);

}  // namespace shell
