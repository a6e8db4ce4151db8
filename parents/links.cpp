// The parents' section's links: the rate control, the website link, More
// apps and More art, each opening what the build's store edition gives it,
// and the Nook edition's six advert tiles, which More apps fades in.
#include <functional>
#include <string>
#include <utility>

#include "parents/credits2scene.h"
#include "shell/game.h"
#include "shell/storelinks.h"

namespace credits2 {

namespace {

namespace links = shell::storelinks;

constexpr eng::Color cream{0.988f, 0.988f, 0.824f, 1};
constexpr eng::Color lightTeal{0.337f, 0.757f, 0.698f, 1};
constexpr eng::Color teal{0.278f, 0.749f, 0.733f, 1};
constexpr float tileScale = 0.8f;
constexpr double tileFadeMs = 600;

struct TilePlace {
    const char* image;
    float x, y;
};
constexpr TilePlace tilePlaces[advertTiles] = {
    {"ad1pic2.png", 38, 83},  {"ad3pic2.png", 138, 83}, {"ad5pic2.png", 238, 83},
    {"ad6pic2.png", 338, 83}, {"ad7pic2.png", 438, 83}, {"ad8pic2.png", 458, 160},
};

bool among(const std::string& language, std::initializer_list<const char*> codes) {
    for (const char* code : codes)
        if (language == code) return true;
    return false;
}

// Font sizes by language: every language not named keeps the first size.
float moreAppsSize(const std::string& language) {
    if (among(language, {"zh-Hans", "zh-Hant", "fr", "es"})) return 19;
    if (among(language, {"ja", "ru"})) return 16;
    if (among(language, {"fi", "pt"})) return 20;
    return 22;
}

float moreArtSize(const std::string& language) { return language == "ru" ? 18 : 22; }

float rateTextSize(const std::string& language) {
    if (among(language, {"nl", "fr", "sv", "de", "es", "ko", "nb"})) return 26;
    if (among(language, {"ja", "it"})) return 24;
    if (language == "ru") return 18;
    return 32;
}

float websiteSize(const std::string& language) {
    if (among(language, {"ja", "ru"})) return 13;
    if (language == "de") return 19;
    if (among(language, {"fi", "ko"})) return 18;
    return 22;
}

links::Edition edition() { return links::editionOf(shell::globals()); }

}  // namespace

// textfactor lowers the rate control and the More links, not the website link.
void CreditsScene::buildLinks() {
    const shell::Globals& globals = shell::globals();
    const auto lowered = static_cast<float>(globals.textfactor);
    moreArt = addText("More art from Ilvaro", "CoolveticaRg-Regular", moreArtSize(language), 245, 169 + lowered,
                      lightTeal, "moreart");
    website = addText("Visit our website for support or suggestions", "PrintBold", websiteSize(language), 243, 205,
                      teal, "website");
    if (language == "en") {
        rateControl = addImage("ratethis.png", 382, 51, 243, (globals.nookapp ? 40 : 70) + lowered, 0.8f, "rate");
    } else {
        rateControl = addText("Please Rate this App", "CoolveticaRg-Regular", rateTextSize(language), 243,
                              (globals.nookapp ? 35 : 70) + lowered, cream, "rate");
    }
    moreApps = addText("More apps from Tobrenn", "CoolveticaRg-Regular", moreAppsSize(language), 245, 133 + lowered,
                       cream, "moreapps");
}

// Made at alpha 0; More apps fades them in.
void CreditsScene::buildTiles() {
    if (!shell::globals().nookapp) return;
    for (int i = 0; i < advertTiles; ++i) {
        const TilePlace& at = tilePlaces[i];
        auto tile = addImage(at.image, 105, 88, at.x, at.y, tileScale, "tile" + std::to_string(i + 1));
        tile->alpha = 0;
        tiles[static_cast<std::size_t>(i)] = tile;
    }
}

// A release inside first restores the control, then acts.
void CreditsScene::listenAsButton(eng::Object& control, shell::PushButton& push, std::function<void()> act) {
    scope.setTouchListener(control, [this, &control, &push, act = std::move(act)](const eng::TouchEvent& e) {
        return push.touch(control, clickSound, e, act);
    });
}

// The edition without store links has no rate control to touch; its
// invisible links keep their listeners but take no touches.
void CreditsScene::attachLinkListeners() {
    if (!shell::globals().otherapp) listenAsButton(*rateControl, ratePush, [this] { rate(); });
    listenAsButton(*website, websitePush, [this] { visitWebsite(); });
    listenAsButton(*moreApps, moreAppsPush, [this] { showMoreApps(); });
    listenAsButton(*moreArt, moreArtPush, [this] { showMoreArt(); });
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i])
            listenAsButton(*tiles[i], tilePushes[i], [this, i] { openTile(static_cast<int>(i) + 1); });
}

void CreditsScene::removeLinkListeners() {
    website->clearTouchListener();
    rateControl->clearTouchListener();
    moreApps->clearTouchListener();
    moreArt->clearTouchListener();
    for (const auto& tile : tiles)
        if (tile) tile->clearTouchListener();
}

// The edition is read at each release, from the store-edition flags.
void CreditsScene::rate() { links::open(links::ownStorePage(edition())); }

void CreditsScene::visitWebsite() { links::open(links::website(edition())); }

void CreditsScene::showMoreApps() {
    if (edition() == links::Edition::nook) {
        fadeInTiles();
        return;
    }
    links::open(links::moreApps(edition()));
}

void CreditsScene::showMoreArt() { links::open(links::moreArt(edition())); }

// Each its own tween, all at once; a tile takes touches as soon as it shows at all.
void CreditsScene::fadeInTiles() {
    for (const auto& tile : tiles) {
        if (!tile) continue;
        eng::TweenSpec spec;
        spec.alpha = 1;
        spec.time = tileFadeMs;
        scope.tween(tile, spec);
    }
}

void CreditsScene::openTile(int tile) { links::open(links::advertTile(tile)); }

}  // namespace credits2
