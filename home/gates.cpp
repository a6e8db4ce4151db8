// The advert banner and the hints of the three hold gates, and the parents'
// gate's per-frame counter, which also ends a backdrop drag's frame.
#include "engine/content.h"
#include "home/homescene.h"

namespace title {

namespace {

constexpr float bannerX = 198, bannerY = 275;
constexpr double advertFadeMs = 600;
constexpr eng::Color hintColour{0.275f, 0.275f, 0.275f, 1};
constexpr float hintSize = 12;

}  // namespace

// Built whether the banner is shown or not: unshown, its parts stay at alpha 0.
void HomeScene::buildAdvert() {
    banner = addImage("plain-banner.png", 273, 78, bannerX, bannerY, 1, "banner");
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
}

void HomeScene::fadeInAdvert() {
    for (eng::Image* part : {adPicture.get(), adText.get(), banner.get(), adClose.get()})
        fade(*part, 1, advertFadeMs);
}

// Runs every frame from the build to the listener sweep. Clearing the drag
// flag makes a backdrop drag's first move in each frame re-anchor.
void HomeScene::gateCounterStep() {
    dragging = false;
    scrollStep = 0;
    if (parentsHeld) ++parentsCount;
}

}  // namespace title
