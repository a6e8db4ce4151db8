// The home screen's idle animations: the face in the corner blinks now and
// then, and the eyes on the camera of every empty slot blink at random.
#include <random>

#include "engine/runtime.h"
#include "home/cameraeyes.h"
#include "home/homescene.h"

namespace title {

namespace {

constexpr int faceStart = 300;
constexpr int faceClosesFrom = 500, faceClosedUpTo = 530;
constexpr int eyeStartStep = 300;
constexpr int eyeBlinksAbove = 4030;
// Pictures 1, 2, 3, 4, 5, 4, 3, 2, 1 of the sheet: frames 3 to 7 and back, once.
const std::vector<int> blinkFrames{3, 4, 5, 6, 7, 6, 5, 4, 3};
constexpr float blinkMs = 400;

int draw(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(shell::random()); }

}  // namespace

void HomeScene::makeEyesSheet() {
    // Kept at the size the slots draw it; nothing is cut from it under a mask.
    eyesSheet = eng::newImageSheet("cameraeyes.png", eng::Dir::Resource, cameraeyes::getSheet(),
                                   eng::rt().fit().factor * cameraScale, eng::SheetPixels::Dropped);
    eyesSequences = {eng::SpriteSequence{"blink", blinkFrames, blinkMs, 1}};
}

void HomeScene::startBlinkCounters() {
    faceCounter = faceStart;
    for (std::size_t i = 0; i < eyeCounters.size(); ++i) eyeCounters[i] = eyeStartStep * static_cast<int>(i);
}

void HomeScene::blinkStep() {
    faceCounter += draw(1, 6);
    if (faceCounter >= faceClosesFrom && faceCounter <= faceClosedUpTo) {
        faceEyes->visible = false;
    } else if (faceCounter > faceClosedUpTo) {
        faceEyes->visible = true;
        faceCounter = 0;
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        eyeCounters[i] += draw(1, 50);
        if (eyeCounters[i] <= eyeBlinksAbove) continue;
        // Every counter restarts; only an empty slot has eyes to blink.
        if (auto& eyes = slots[i].eyes) {
            eyes->setSequence("blink");
            eyes->play();
        }
        eyeCounters[i] = 0;
    }
}

}  // namespace title
