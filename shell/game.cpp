/*
 * Gives the scenes one way to reach state held as services of the running runtime, the globals and
 * the random generator, beside small helpers for taps, typed settings and the backdrop.
 */
#include "shell/game.h"

#include <cmath>
#include <cstdint>

#include "engine/runtime.h"

namespace shell {

namespace {

struct RandomGenerator {
    std::mt19937 generator;
};

}  // namespace

std::string slotPhotoName(int slot) { return "photo" + std::to_string(slot) + ".jpg"; }

// Both bounds are strict: a press at 100 released at 109 is a tap, released at 110 it is not.
bool isTap(float pressX, float releaseX) { return pressX > releaseX - tapTolerance && pressX < releaseX + tapTolerance; }

const Globals& globals() { return eng::rt().service<Globals>(); }

void setGlobals(const Globals& globals) { eng::rt().service<Globals>() = globals; }

std::mt19937& random() { return eng::rt().service<RandomGenerator>().generator; }

void seedRandom() {
    // Whole seconds mean that two seedings within the same second give the same sequence.
    const auto seconds = static_cast<std::int64_t>(std::floor(eng::rt().clockSeconds()));
    random().seed(static_cast<std::mt19937::result_type>(seconds));
    // The first draws after seeding are thrown away.
    random()();
    random()();
}

double numberOr(const eng::Box& box, const std::string& key, double fallback) {
    const auto value = box.retrieve(key);
    return value && value->isNumber() ? value->number() : fallback;
}

bool flagOr(const eng::Box& box, const std::string& key, bool fallback) {
    const auto value = box.retrieve(key);
    return value && value->isBool() ? value->flag() : fallback;
}

std::shared_ptr<eng::Image> newBackdrop(eng::Group& parent, const std::string& file, eng::Dir dir) {
    auto backdrop = eng::newImage(&parent, file, backdropWidth, backdropHeight, dir);
    backdrop->anchorX = backdrop->anchorY = 0;
    // On a 480 x 320 content area this gives x = -106.5 and y = -20, so the overhang is equal on
    // opposite sides.
    backdrop->x = (eng::rt().contentWidth() - backdropWidth) / 2;
    backdrop->y = (eng::rt().contentHeight() - backdropHeight) / 2;
    return backdrop;
}

}  // namespace shell
