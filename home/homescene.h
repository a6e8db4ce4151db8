#pragma once
// The home scene of one visit: its state and its handlers, split along the
// screen's parts, one file each: assembly, leaving and the notice
// (title.cpp), the gallery strip (strip.cpp), the blinking (blink.cpp), the
// settings panel (panel.cpp), the parents' gate and the advert banner
// (gates.cpp), the picture sources (sources.cpp) and the crop view (crop.cpp).
// The scene's scope keeps it and ends everything it registered.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/box.h"
#include "engine/display.h"
#include "engine/scope.h"
#include "shell/game.h"

namespace title {

inline constexpr float stripY = 161;
// The camera icon of an empty slot and the eyes on it are drawn at this scale.
inline constexpr float cameraScale = 0.85f;

// Fields of the module: they outlive a visit.
extern int buttonclick;                 // the click sound of every push button
extern bool rotatedpic;                 // the crop view's picture was turned
extern eng::Handle<eng::Rect> woodback;  // the source chooser's backdrop
extern eng::TouchListener startup;      // the crop view's accept
extern std::optional<bool> firstmove;   // the crop view's slide: unset until the first grab

// One puzzle slot on the gallery strip.
struct Slot {
    int choice = 0;         // the slot number, 1 to 20
    bool taken = false;     // holds a photo for this visit
    bool sideways = false;  // puzzlerotate<N>
    bool active = false;    // pressed and not yet released
    float x = 0;
    std::shared_ptr<eng::Rect> frame;
    std::shared_ptr<eng::Image> picture;     // the photo, or the empty-slot picture
    std::shared_ptr<eng::Image> cameraIcon;  // empty slots only
    std::shared_ptr<eng::Sprite> eyes;       // empty slots only
    // The objects that scroll and fade with the slot.
    std::vector<eng::Object*> parts() const;
};

// The touch under way on a hold gate.
struct HoldTouch {
    bool pressed = false;  // it began on the gate and has not ended
    bool onBox = false;    // it is within the gate's hit box
};

struct HomeScene {
    explicit HomeScene(eng::Scope& scope) : scope(scope) {}
    eng::Scope& scope;
    eng::GroupPtr group;
    std::shared_ptr<eng::Box> settings;
    std::string language;

    // The settings box as read at build; the scene changes its copies.
    float stripPosition = 100;  // x of slot 1's centre
    bool advertShown = true;
    int numberofpieces = 9;
    bool backhelp = true;
    bool outline = true;
    bool photoaccess = false;
    bool filmnotice = false;

    // ---- assembly and leaving (title.cpp) ----
    eng::GroupPtr build();
    void readSettings();
    void buildParentsButton();
    void buildFace();
    void buildBottomRow();
    void keepCaptionClear(const std::vector<eng::Text*>& lines, float buttonY);
    std::vector<eng::Object*> stackingOrder() const;
    void stack();
    void stackInPlace(const std::vector<eng::Object*>& made);
    void registerListeners();
    void startNoticeTimer();
    void showNotice();
    void soundRelease();
    void listenerSweep();
    void chooserSweep();
    void homeRebuild();
    void changeSceneAfter(double ms, const char* scene);

    std::shared_ptr<eng::Image> backdrop;
    std::shared_ptr<eng::Image> smile, faceEyes, faceEyesOver;
    std::shared_ptr<eng::Image> parentsButton, settingsButton, saveButton;
    std::shared_ptr<eng::Object> parentsLabel;
    std::shared_ptr<eng::Group> caption;
    std::shared_ptr<eng::Text> saveLabel;

    // ---- gallery strip (strip.cpp) ----
    void buildStrip();
    void buildSlot(Slot& slot);
    void scroll(float step);
    void attachGalleryListeners();
    void detachGalleryListeners();
    bool onSlotTouch(Slot& slot, const eng::TouchEvent& event);
    void pressSlot(Slot& slot, const eng::TouchEvent& event);
    void dragSlot(Slot& slot, const eng::TouchEvent& event);
    void releaseSlot(Slot& slot, const eng::TouchEvent& event);
    void openPuzzle(Slot& slot);
    bool onBackdropTouch(const eng::TouchEvent& event);

    std::array<Slot, shell::puzzleSlots> slots;
    float stripLength = 0;
    float scrollStep = 0;
    float dragAnchor = 0;
    float pressX = 0;
    bool dragging = false;  // the drag flag

    // ---- blinking (blink.cpp) ----
    void makeEyesSheet();
    void startBlinkCounters();
    void blinkStep();

    std::shared_ptr<eng::ImageSheet> eyesSheet;
    std::vector<eng::SpriteSequence> eyesSequences;
    int faceCounter = 0;
    std::array<int, shell::puzzleSlots> eyeCounters{};
    int blinkListener = 0;

    // ---- settings panel (panel.cpp), built when it first opens ----
    void buildPanel();
    void attachPanelListeners();
    void buildPanelLabels();
    void fitPanelLabels();
    bool onSettingsButtonTouch(const eng::TouchEvent& event);
    bool onSaveTouch(const eng::TouchEvent& event);
    bool onTileTouch(eng::Image& tile, void (HomeScene::*act)(), const eng::TouchEvent& event);
    void openPanel();
    void savePanel();
    void stepPieceCount();
    void flipHelp();
    void flipOutline();
    void fadePanel(bool open);
    std::shared_ptr<eng::Image>& countOutline(int pieces);

    std::shared_ptr<eng::Image> piecesTile, backgroundTile, outlineTile, helpSample, outlineSample;
    std::array<std::shared_ptr<eng::Image>, 5> countOutlines;  // 9, 12, 16, 20, 24
    std::shared_ptr<eng::Text> countLabel, piecesLabel, backgroundLabel, backgroundValue, outlineLabel, outlineValue;
    eng::Object* pressedControl = nullptr;  // the push button the touch under way began on
    bool panelFading = false;  // its controls ignore touches while it fades in or out

    // ---- parents' gate and advert banner (gates.cpp) ----
    void buildAdvert();
    void buildHints();
    void fadeInAdvert();
    void gateCounterStep();
    void attachGateListeners();
    bool onGateTouch(HoldTouch& touch, eng::Object& control, eng::Text& hint, const eng::TouchEvent& event,
                     void (HomeScene::*start)(), void (HomeScene::*end)());
    void setGateAlpha(eng::Object& control, float alpha);
    bool onParentsTouch(const eng::TouchEvent& event);
    void startParentsHold();
    void endParentsHold();
    void leaveForParents();
    bool onAdPictureTouch(const eng::TouchEvent& event);
    void startAdPictureHold();
    void endAdPictureHold();
    void adPictureStep();
    bool onAdCloseTouch(const eng::TouchEvent& event);
    void startAdCloseHold();
    void endAdCloseHold();
    void adCloseStep();
    void removeAdvert();
    void startCounter(int& counter, void (HomeScene::*step)());
    void stopCounter(int& counter);

    std::shared_ptr<eng::Image> banner, adPicture, adText, adClose;
    std::shared_ptr<eng::Text> pictureHint, closeHint, parentsHint;
    bool parentsHeld = false;
    int parentsCount = 0;
    int gateCounter = 0;
    HoldTouch parentsTouch, adPictureTouch, adCloseTouch;
    int adPictureCount = 0, adCloseCount = 0;
    int adPictureCounter = 0, adCloseCounter = 0;  // registered only while held

    // ---- picture sources (sources.cpp); the chooser is built when it opens ----
    void buildChooser();
    void attachChooserListeners();
    void startCreation();
    void fadeInChooser();
    bool onChooserButtonTouch(eng::Image& button, void (HomeScene::*act)(), const eng::TouchEvent& event);
    void useCameraButton();
    void useFilmRollButton();
    void cameraPath(bool direct);
    void capture();
    void requestCameraPermission(bool direct);
    void showCameraNotFound();
    void pickFromLibrary();
    void pictureResult(bool completed);
    std::optional<std::pair<int, int>> cameraShotSize();
    std::shared_ptr<eng::Image> loadCameraShot(std::pair<int, int> size, float drawnScale);

    std::shared_ptr<eng::Image> cameraButton, filmRollButton;
    std::shared_ptr<eng::Rect> pickerAnchor;

    // ---- crop view (crop.cpp), built when it opens ----
    void buildCropView();
    void buildCropParts();
    void showCropView(std::shared_ptr<eng::Image> picture, bool turned);
    void turnCropButtons();
    bool onPictureTouch(const eng::TouchEvent& event);
    void grabPicture(const eng::TouchEvent& event);
    void slidePicture(const eng::TouchEvent& event);
    void letGoOfPicture();
    bool accept();
    void writeSlotPhoto(int slot);
    bool saveCaptureWindow(const std::string& file);
    bool mayWriteSlotPhoto(const std::string& file);
    bool onCancelTouch(const eng::TouchEvent& event);
    void removeCropListeners();

    std::shared_ptr<eng::Image> cropFrame, acceptButton, slideHint, cancelButton;
    std::shared_ptr<eng::Image> cropPicture;  // the picture being framed
    bool cropShown = false;                   // the chooser's buttons beneath it then ignore touches
    bool pictureGrabbed = false;
    float grabOffset = 0;  // finger x - picture x, taken at the grab

    // ---- shared by the parts ----
    // A picture of the scene, named for tests and dumps.
    std::shared_ptr<eng::Image> addImage(const std::string& file, float width, float height, float x, float y,
                                         float scale, const std::string& name);
    std::shared_ptr<eng::Text> addText(const std::string& text, const std::string& font, float size, float x, float y,
                                       const std::string& name);
    std::string translated(const std::string& english) const;
    void fade(eng::Object& object, float to, double ms = 600);
};

}  // namespace title
