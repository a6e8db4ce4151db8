#pragma once
// The parents' section of one visit: its state and its handlers, split in
// two files: the layout, the switch and the ways out (credits2.cpp), and the
// links of the store edition with the Nook edition's advert tiles (links.cpp).
// The scene's scope keeps it and ends everything it registered.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/box.h"
#include "engine/display.h"
#include "engine/scope.h"
#include "shell/pushbutton.h"

namespace credits2 {

inline constexpr int advertTiles = 6;

struct CreditsScene {
    explicit CreditsScene(eng::Scope& scope) : scope(scope) {}
    eng::Scope& scope;
    eng::GroupPtr group;
    std::shared_ptr<eng::Box> settings;
    std::string language;
    bool photoaccess = false;
    int clickSound = 0;

    // ---- layout, switch and leaving (credits2.cpp) ----
    eng::GroupPtr build();
    void buildCredits();
    void buildControls();
    std::string switchState() const;
    void fitTexts();
    float widestSwitchLabel();
    void showSwitchState();
    void stack();
    void applyVisibility();
    void attachListeners();
    void flipSwitch();
    void showSwitchNotice();
    void leaveSteps();
    void leaveForHome();
    void leaveForDelete();

    std::shared_ptr<eng::Image> backdrop, deleteButton, backButton, photoSwitch;
    std::shared_ptr<eng::Text> producedBy, illustratedBy, fullCredits, deleteLabel, switchLabel;
    shell::PushButton backPush{{.actStaysDimmed = true}}, deletePush{{.actStaysDimmed = true}},
        switchPush{{.dims = false, .releaseOverActs = true}};

    // ---- links of the store edition (links.cpp) ----
    void buildLinks();
    void buildTiles();
    void attachLinkListeners();
    void removeLinkListeners();
    void listenAsButton(eng::Object& control, shell::PushButton& push, std::function<void()> act);
    void rate();
    void visitWebsite();
    void showMoreApps();
    void showMoreArt();
    void fadeInTiles();
    void openTile(int tile);

    std::shared_ptr<eng::Object> rateControl;  // the image in English, a text elsewhere
    std::shared_ptr<eng::Text> moreApps, moreArt, website;
    std::array<std::shared_ptr<eng::Image>, advertTiles> tiles;  // the Nook edition only
    shell::PushButton ratePush, websitePush, moreAppsPush, moreArtPush;
    std::array<shell::PushButton, advertTiles> tilePushes;

    // ---- shared by the parts ----
    std::shared_ptr<eng::Text> addText(const std::string& english, const std::string& font, float size, float x,
                                       float y, eng::Color colour, const std::string& name);
    std::shared_ptr<eng::Image> addImage(const std::string& file, float width, float height, float x, float y,
                                         float scale, const std::string& name);
};

}  // namespace credits2
