// The settings panel: the piece count, the help picture and the outline,
// opened by the settings button and closed by Save.
#include <array>
#include <string>

#include "engine/runtime.h"
#include "home/homescene.h"
#include "shell/pushbutton.h"
#include "shell/textfit.h"

namespace title {

namespace {

constexpr std::array<int, 5> pieceCounts{9, 12, 16, 20, 24};
constexpr float labelY = 225;
// Opacity of the help picture over the blank tile. fadePanel and flipHelp both use it, so the
// sample looks the same after opening the panel as after switching it on.
constexpr float helpShown = 0.3f;
constexpr double panelFadeMs = 600;
// The least room between two labels of the row, about a space at their size.
constexpr float labelGap = 6;

// The settings button, Save and the tiles act on a release anywhere, also of
// a touch that began elsewhere, and take no touches while the panel fades.
shell::ButtonRules panelButton(bool dims, bool fading) {
    return {.dims = dims, .hitBox = false, .releaseOverActs = true, .busy = fading};
}

// Where the six labels stand (x; left edges for the count and pieces labels,
// centres for the rest) and their font size, by language.
struct LabelPlaces {
    float count, pieces, background, backgroundValue, outline, outlineValue;
    float size;
    float countSize = 0;    // when the count label takes another size
    float outlineSize = 0;  // when the outline label takes another size
};

// Codes are compared whole, so a code with a region added matches no row and gets the last one.
LabelPlaces labelPlaces(const std::string& language) {
    const auto is = [&language](std::initializer_list<const char*> codes) {
        for (const char* code : codes)
            if (language == code) return true;
        return false;
    };
    if (is({"fr"})) return {38, 68, 224, 285, 376, 450, 22};
    if (is({"it"})) return {38, 68, 200, 280, 361, 428, 20};
    if (is({"de", "sv", "da", "nl"})) return {38, 68, 224, 314, 376, 450, 22};
    if (is({"es"})) return {38, 68, 200, 270, 361, 441, 20};
    if (is({"pt"})) return {38, 68, 200, 270, 361, 440, 20};
    if (is({"zh-Hans", "zh-Hant"})) return {38, 68, 224, 278, 376, 450, 22};
    // The 0 leaves the count label at the common 22 and only fills its place, so that 16 reaches
    // outlineSize.
    if (is({"ja"})) return {38, 68, 224, 278, 376, 450, 22, 0, 16};
    if (is({"ko"})) return {38, 68, 224, 278, 376, 428, 22};
    if (is({"nb"})) return {38, 68, 224, 286, 376, 425, 22};
    if (is({"fi"})) return {38, 68, 190, 268, 358, 433, 20};
    if (is({"ru"})) return {20, 43, 214, 276, 368, 450, 22};
    // Each value stands left of its caption here, 210 before 260 and 366 before 415, for reading
    // from right to left. The count takes 22 while the other labels take 18.
    if (is({"ar"})) return {38, 73, 260, 210, 415, 366, 18, 22};
    return {38, 68, 224, 298, 376, 430, 22};  // "en" and any other
}

// A count outside the list gives pieceCounts.size(), which is no valid index, so callers compare
// before they use the result.
std::size_t countIndex(int pieces) {
    for (std::size_t i = 0; i < pieceCounts.size(); ++i)
        if (pieceCounts[i] == pieces) return i;
    return pieceCounts.size();
}

}  // namespace

void HomeScene::buildPanel() {
    piecesTile = addImage("puz2set.jpg", 168, 143, 83, 150, 0.9f, "piecestile");
    for (std::size_t i = 0; i < pieceCounts.size(); ++i) {
        const std::string count = std::to_string(pieceCounts[i]);
        countOutlines[i] = addImage(count + "outline.png", 388, 320, 83, 150, 0.37f, "countoutline" + count);
    }
    backgroundTile = addImage("blankpuz.png", 168, 143, 240, 150, 0.9f, "backgroundtile");
    helpSample = addImage("puz2set.jpg", 168, 143, 240, 150, 0.9f, "helpsample");
    outlineTile = addImage("blankpuz.png", 168, 143, 397, 150, 0.9f, "outlinetile");
    outlineSample = addImage("12outline.png", 388, 320, 397, 150, 0.37f, "outlinesample");
    buildPanelLabels();
    for (eng::Object* o : {static_cast<eng::Object*>(piecesTile.get()), static_cast<eng::Object*>(backgroundTile.get()),
                           static_cast<eng::Object*>(helpSample.get()), static_cast<eng::Object*>(outlineTile.get()),
                           static_cast<eng::Object*>(outlineSample.get())})
        o->alpha = 0;
    for (auto& o : countOutlines) o->alpha = 0;
    std::vector<eng::Object*> made{piecesTile.get(), backgroundTile.get(), helpSample.get(), outlineTile.get(),
                                   outlineSample.get(), countLabel.get(), piecesLabel.get(), backgroundLabel.get(),
                                   backgroundValue.get(), outlineLabel.get(), outlineValue.get()};
    for (auto& o : countOutlines) made.push_back(o.get());
    stackInPlace(made);
    attachPanelListeners();
}

void HomeScene::attachPanelListeners() {
    scope.setTouchListener(*piecesTile,
                           [this](const eng::TouchEvent& e) { return onTileTouch(*piecesTile, &HomeScene::stepPieceCount, e); });
    scope.setTouchListener(*backgroundTile,
                           [this](const eng::TouchEvent& e) { return onTileTouch(*backgroundTile, &HomeScene::flipHelp, e); });
    scope.setTouchListener(*outlineTile,
                           [this](const eng::TouchEvent& e) { return onTileTouch(*outlineTile, &HomeScene::flipOutline, e); });
}

void HomeScene::buildPanelLabels() {
    const LabelPlaces at = labelPlaces(language);
    const auto label = [&](const std::string& text, float x, float size, const std::string& name) {
        auto t = addText(text, "CoolveticaRg-Regular", size, x, labelY, name);
        t->color = shell::headingColour;
        t->measure();
        t->alpha = 0;
        return t;
    };
    countLabel = label(std::to_string(numberofpieces), at.count, at.countSize > 0 ? at.countSize : at.size, "countlabel");
    piecesLabel = label(translated("Pieces"), at.pieces, at.size, "pieceslabel");
    countLabel->anchorX = piecesLabel->anchorX = 0;
    backgroundLabel = label(translated("Background:"), at.background, at.size, "backgroundlabel");
    backgroundValue = label(translated(backhelp ? "On" : "Off"), at.backgroundValue, at.size, "backgroundvalue");
    outlineLabel = label(translated("Outline:"), at.outline, at.outlineSize > 0 ? at.outlineSize : at.size, "outlinelabel");
    outlineValue = label(translated(outline ? "On" : "Off"), at.outlineValue, at.size, "outlinevalue");
    fitPanelLabels();
}

// The table's sizes, smaller where a translation would meet its neighbour or
// the screen's edge. Fitted once, with the longest texts the labels take
// (the widest count, each value's longer word), so no label changes its size
// when a tap changes a value.
void HomeScene::fitPanelLabels() {
    const LabelPlaces at = labelPlaces(language);
    countLabel->size = at.countSize > 0 ? at.countSize : at.size;
    piecesLabel->size = backgroundLabel->size = backgroundValue->size = outlineValue->size = at.size;
    outlineLabel->size = at.outlineSize > 0 ? at.outlineSize : at.size;
    const std::string count = countLabel->text, background = backgroundValue->text, outlined = outlineValue->text;
    const auto longest = [this](eng::Text& value) {
        value.text = translated("On");
        value.measure();
        const float onWidth = value.width;
        value.text = translated("Off");
        value.measure();
        if (onWidth > value.width) value.text = translated("On");
    };
    countLabel->text = std::to_string(pieceCounts.back());
    longest(*backgroundValue);
    longest(*outlineValue);
    const std::vector<eng::Text*> row{countLabel.get(),   piecesLabel.get(),  backgroundLabel.get(),
                                      backgroundValue.get(), outlineLabel.get(), outlineValue.get()};
    const float screenRight = eng::rt().contentWidth() - labelGap / 2;
    for (eng::Text* label : row) shell::fitBetween(*label, labelGap / 2, screenRight);
    shell::keepApart(row, labelGap);
    countLabel->text = count;
    backgroundValue->text = background;
    outlineValue->text = outlined;
    for (eng::Text* label : row) label->measure();
}

// The count must be one of pieceCounts, since the index is not checked here; fadePanel tests it
// first.
std::shared_ptr<eng::Image>& HomeScene::countOutline(int pieces) { return countOutlines[countIndex(pieces)]; }

// The settings button and Save dim on the press and stay dimmed until the
// release, which acts wherever it lands; the tiles never dim. While the panel
// fades in or out its controls take no touches, so no picture is left behind
// the fades.
bool HomeScene::onSettingsButtonTouch(const eng::TouchEvent& event) {
    return shell::pushButton(*settingsButton, panelButton(true, panelFading), pressedControl, buttonclick, event,
                             [this] { openPanel(); });
}

bool HomeScene::onSaveTouch(const eng::TouchEvent& event) {
    return shell::pushButton(*saveButton, panelButton(true, panelFading), pressedControl, buttonclick, event,
                             [this] { savePanel(); });
}

bool HomeScene::onTileTouch(eng::Image& tile, void (HomeScene::*act)(), const eng::TouchEvent& event) {
    return shell::pushButton(tile, panelButton(false, panelFading), pressedControl, buttonclick, event,
                             [this, act] { (this->*act)(); });
}

void HomeScene::openPanel() {
    if (!piecesTile) buildPanel();
    fadePanel(true);
    detachGalleryListeners();
}

void HomeScene::savePanel() {
    // The tiles store each choice as it is made; the panel saves the box only here.
    settings->save();
    fadePanel(false);
    attachGalleryListeners();
}

// Gallery out and panel in, or back.
void HomeScene::fadePanel(bool open) {
    const float gallery = open ? 0.0f : 1.0f, panel = open ? 1.0f : 0.0f;
    for (const Slot& slot : slots)
        for (eng::Object* part : slot.parts()) fade(*part, gallery, panelFadeMs);
    fade(*settingsButton, gallery, panelFadeMs);
    fade(*caption, gallery, panelFadeMs);
    for (eng::Object* o : {static_cast<eng::Object*>(piecesTile.get()), static_cast<eng::Object*>(backgroundTile.get()),
                           static_cast<eng::Object*>(outlineTile.get()), static_cast<eng::Object*>(countLabel.get()),
                           static_cast<eng::Object*>(piecesLabel.get()), static_cast<eng::Object*>(backgroundLabel.get()),
                           static_cast<eng::Object*>(backgroundValue.get()), static_cast<eng::Object*>(outlineLabel.get()),
                           static_cast<eng::Object*>(outlineValue.get()), static_cast<eng::Object*>(saveButton.get()),
                           static_cast<eng::Object*>(saveLabel.get())})
        fade(*o, panel, panelFadeMs);
    // Only the current count's outline takes part, the other four being at 0 already. An unlisted
    // count shows none.
    if (countIndex(numberofpieces) < countOutlines.size()) fade(*countOutline(numberofpieces), panel, panelFadeMs);
    // A sample that is switched off needs no fade either way, because its flip has already set it
    // to 0.
    if (outline) fade(*outlineSample, panel, panelFadeMs);
    if (backhelp) fade(*helpSample, open ? helpShown : 0.0f, panelFadeMs);
    panelFading = true;
    // The delay equals the fade, so a tile cannot set an alpha that a running fade would then
    // overwrite. It also keeps a second touch from starting an opposite fade midway.
    scope.performWithDelay(panelFadeMs, [this] { panelFading = false; });
}

void HomeScene::stepPieceCount() {
    const std::size_t i = countIndex(numberofpieces);
    if (i >= pieceCounts.size()) return;
    const std::size_t next = (i + 1) % pieceCounts.size();
    countOutlines[i]->alpha = 0;
    countOutlines[next]->alpha = 1;
    numberofpieces = pieceCounts[next];
    countLabel->text = std::to_string(numberofpieces);
    countLabel->measure();
    settings->store("numberofpieces", numberofpieces);
}

void HomeScene::flipHelp() {
    backhelp = !backhelp;
    helpSample->alpha = backhelp ? helpShown : 0.0f;
    backgroundValue->text = translated(backhelp ? "On" : "Off");
    backgroundValue->measure();
    settings->store("backhelp", backhelp);
}

void HomeScene::flipOutline() {
    outline = !outline;
    outlineValue->text = translated(outline ? "On" : "Off");
    outlineValue->measure();
    outlineSample->alpha = outline ? 1.0f : 0.0f;
    settings->store("outline", outline);
}

}  // namespace title
