// The program: runs the game on the desktop, windowed or headless.
#include "engine/app.h"
#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/scenes.h"

namespace {

// A first scene until the real start-up is in place: a tile to drag around.
eng::GroupPtr buildPlaceholder() {
    auto group = eng::newGroup();
    auto back = eng::newRect(group.get(), 240, 160, 693, 360);
    back->fill = {0.55f, 0.8f, 0.95f, 1};
    auto tile = eng::newRoundedRect(group.get(), 240, 160, 120, 90, 18);
    tile->fill = {1.0f, 0.75f, 0.2f, 1};
    tile->stroke = {0.55f, 0.3f, 0.05f, 1};
    tile->strokeWidth = 5;
    tile->name = "tile";
    eng::Rect* t = tile.get();
    tile->setTouchListener([t, dx = 0.0f, dy = 0.0f](const eng::TouchEvent& e) mutable {
        if (e.phase == eng::Phase::Began) {
            dx = t->x - e.x, dy = t->y - e.y;
            eng::rt().setFocus(t);
            t->alpha = 0.8f;
        } else if (e.phase == eng::Phase::Moved) {
            t->x = e.x + dx, t->y = e.y + dy;
        } else {
            t->alpha = 1;
        }
        return true;
    });
    return group;
}

}  // namespace

int main(int argc, char** argv) {
    return eng::runApp(argc, argv, [](eng::Runtime& rt) {
        rt.scenes().registerScene("placeholder", buildPlaceholder);
        rt.scenes().change("placeholder");
    });
}
