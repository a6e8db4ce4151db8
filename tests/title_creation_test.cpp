// Making a puzzle on the home screen: the direct camera and the source
// chooser, the camera's permission and its absence, the photo library, the
// picture they bring back, the crop view's slide, accept and cancel, and the
// slot photo it writes; also when the camera's file or the photo's write fails.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/activity.h"
#include "engine/alerts.h"
#include "engine/camera.h"
#include "engine/device.h"
#include "engine/runtime.h"
#include "home/homescene.h"
#include "tests/home_fixture.h"
#include "tests/pictures.h"
#include "tests/service_fixtures.h"

namespace hometest {
namespace {

namespace fs = std::filesystem;

// Where slot 2, empty, stands at the default strip position.
constexpr float kSlot2X = 300;
constexpr float kCameraX = 130, kCameraY = 160, kFilmRollX = 340, kFilmRollY = 162;
// Outside the picture and every control, whatever the layout.
constexpr float kOutsideX = 478, kOutsideY = 160;
// The capture window.
constexpr float kWindowX = 46, kWindowWidth = 385, kWindowHeight = 320;
const Rgb kChooserCream{251, 252, 210};

// Real photographs of each shape, made once for the suite from one photograph.
struct Photo {
    const char* name;
    fs::path file;
    int width, height;  // upright
    bool turned;        // portrait: the crop view turns it
};

class Creation : public HomeFixture {
protected:
    static inline std::unique_ptr<ScratchFolder> photos;
    static inline Photo square, portrait, landscape, exifPortrait;

    static void SetUpTestSuite() {
        photos = std::make_unique<ScratchFolder>("jigwell-photos");
        const fs::path dir = photos->path();
        square = {"square", dir / "square.jpg", 1200, 1200, false};
        portrait = {"3:4 portrait", dir / "portrait.jpg", 900, 1200, true};
        landscape = {"4:3 landscape", dir / "landscape.jpg", 1600, 1200, false};
        // Stored as a landscape, held upright: EXIF orientation 6 turns it a quarter clockwise.
        exifPortrait = {"turned by EXIF", dir / "exif.jpg", 1200, 1600, true};
        testpictures::photoCut(testpictures::kFlower, 1200, 1200, square.file);
        testpictures::photoCut(testpictures::kFlower, 900, 1200, portrait.file);
        testpictures::photoCut(testpictures::kFlower, 1600, 1200, landscape.file);
        const auto bytes = eng::readFile(landscape.file);
        ASSERT_TRUE(bytes);
        std::ofstream(exifPortrait.file, std::ios::binary) << testpictures::withOrientation(*bytes, 6);
    }
    static void TearDownTestSuite() { photos.reset(); }

    void SetUp() override { title::firstmove.reset(); }  // as when the app starts
    void TearDown() override { eng::clearDeviceInfoForTesting(); }

    static HomeOptions chooserOn(HomeOptions o = {}) {
        o.extra["photoaccess"] = true;
        return o;
    }

    // The home screen, whose camera and library give the picture (none: the child backs out).
    void openWith(const std::optional<fs::path>& picture, const HomeOptions& o = {}, int width = 480,
                  int height = 320) {
        openHome(o, width, height);
        eng::CameraDouble standIn;
        standIn.cameraPicture = standIn.libraryPicture = picture;
        eng::installCameraDouble(standIn);
    }

    void tapEmptySlot() { tap(kSlot2X, kStripY); }
    void openChooser() {
        tapEmptySlot();
        app->frames(18);  // its fade
    }
    void useCameraButton() { tap(kCameraX, kCameraY); }
    void useFilmRoll() { tap(kFilmRollX, kFilmRollY); }
    // The crop view over the picture, by the camera at once or by the chooser's camera button.
    void cropFromCamera(bool chooser) {
        if (chooser) {
            openChooser();
            useCameraButton();
        } else {
            tapEmptySlot();
        }
        app->frames(1);  // the camera answers
        ASSERT_NE(cropPicture(), nullptr);
    }

    eng::Image* cropPicture() { return dynamic_cast<eng::Image*>(named("croppicture")); }
    bool cropShown() { return cropPicture() && named("cropframe") && must("cropframe").visible; }

    // Press, moves and release, a frame each.
    void slide(float fromX, std::initializer_list<float> toXs, float y = kCameraY) {
        touch(eng::Phase::Began, fromX, y);
        float last = fromX;
        for (float x : toXs) touch(eng::Phase::Moved, last = x, y);
        touch(eng::Phase::Ended, last, y);
    }
    // A finger from outside every control onto the accept button; the capture follows 50 ms later.
    void slideOntoAccept(bool sideways) {
        touch(eng::Phase::Began, kOutsideX, sideways ? 60 : 250);
        touch(eng::Phase::Moved, 460, sideways ? 25 : 297);
        touch(eng::Phase::Ended, 460, sideways ? 25 : 297, 2);
    }

    // The rebuild's 200 ms, then the new visit's fade.
    void expectRebuild() {
        const int before = titleBuilds;
        app->frames(6);
        EXPECT_EQ(titleBuilds, before + 1) << "no rebuild within 200 ms";
        app->frames(31);
    }

    fs::path photoFile(int slot) const { return eng::pathFor(shell::slotPhotoName(slot), eng::Dir::Documents); }
    fs::path cameraShot() const { return eng::pathFor("camerashot.jpg", eng::Dir::Temporary); }
};

// ---- where the pictures come from ----

TEST_F(Creation, WithoutStoredPicturesATapOnAnEmptySlotOpensTheCameraAtOnce) {
    HomeOptions o;
    o.place = -150;  // slot 3 at x 250
    openWith(landscape.file, o);
    touch(eng::Phase::Began, 250);
    touch(eng::Phase::Ended, 250);
    EXPECT_EQ(eng::cameraLog().captures, 1);
    EXPECT_EQ(rt().frameListenerCount(), 0u) << "the blinking and the gate's counter are swept";
    EXPECT_FALSE(must("slot3").hasTouchListener());
    EXPECT_FALSE(must("settingsbutton").hasTouchListener());
    for (const char* part : {"woodback", "camerabutton", "filmroll"})
        EXPECT_EQ(named(part), nullptr) << part << ": no chooser is built";
    app->frames(1);
    ASSERT_TRUE(cropShown());
    // Above everything, in this order; the gallery stays beneath.
    const std::vector<std::string> names = layers();
    EXPECT_EQ(std::vector<std::string>(names.end() - 5, names.end()),
              (std::vector<std::string>{"croppicture", "cropframe", "accept", "slidehint", "cancel"}));
    EXPECT_FLOAT_EQ(must("slot1").alpha, 1);
    EXPECT_EQ(inMemory("puzzlepick"), 3);
}

TEST_F(Creation, WithStoredPicturesTheChooserFadesInAndNothingElseReacts) {
    HomeOptions o = chooserOn();
    o.filled = {{1, false}};
    openWith(landscape.file, o);
    tapEmptySlot();
    EXPECT_EQ(eng::cameraLog().captures, 0);
    app->frames(9);
    for (const char* part : {"woodback", "camerabutton", "filmroll"})
        EXPECT_NEAR(must(part).alpha, 0.5f, 0.03f) << part;
    app->frames(9);
    for (const char* part : {"woodback", "camerabutton", "filmroll"}) EXPECT_FLOAT_EQ(must(part).alpha, 1) << part;
    // A filled slot under the chooser and the settings button do nothing now.
    tap(30, kStripY);
    tap(35, 270);
    app->frames(10);
    EXPECT_EQ(playBuilds, 0);
    EXPECT_EQ(titleBuilds, 1);
    EXPECT_EQ(named("piecestile"), nullptr) << "the panel never opened";
    EXPECT_EQ(clicks(), 0);

    const int before = clicks();
    touch(eng::Phase::Began, kCameraX, kCameraY);
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_FLOAT_EQ(must("camerabutton").alpha, 0.5f);
    touch(eng::Phase::Ended, kCameraX, kCameraY);
    EXPECT_FLOAT_EQ(must("camerabutton").alpha, 1);
    EXPECT_EQ(eng::cameraLog().captures, 1);
    app->frames(1);
    ASSERT_TRUE(cropShown());
    EXPECT_FLOAT_EQ(must("woodback").alpha, 1) << "the chooser stays beneath";
}

// Each row of the camera's table, by a tap on the slot and by the chooser's camera button.
TEST_F(Creation, TheCameraIsUsedAskedForOrMissingOnBothPaths) {
    enum class Outcome { Capture, Permission, NotFound };
    struct Case {
        const char* name;
        bool usable, couldHelp, canAsk;
        const char* platform;
        Outcome outcome;
        std::vector<std::string> directPermissions;
    };
    const std::vector<Case> cases = {
        {"usable now", true, true, true, "Linux", Outcome::Capture, {}},
        {"a permission would make it usable", false, true, true, "Linux", Outcome::Permission, {"Camera"}},
        {"on Android the tap asks for storage too", false, true, true, "Android", Outcome::Permission,
         {"Camera", "Storage"}},
        {"on other phones for the camera alone", false, true, true, "iPhone OS", Outcome::Permission, {"Camera"}},
        {"the request cannot be shown", false, true, false, "Linux", Outcome::NotFound, {}},
        {"a permission would not help", false, false, true, "Android", Outcome::NotFound, {}},
        {"no camera at all", false, false, false, "Linux", Outcome::NotFound, {}},
    };
    for (const Case& c : cases)
        for (const bool chooser : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (chooser ? ", chooser" : ", direct"));
            eng::DeviceInfo device;
            device.platformName = c.platform;
            eng::setDeviceInfoForTesting(device);
            HomeOptions o = chooser ? chooserOn() : HomeOptions{};
            o.language = "fr";
            openHome(o);
            eng::CameraDouble standIn;
            standIn.cameraUsable = c.usable;
            standIn.permissionCouldHelp = c.couldHelp;
            standIn.canAskPermission = c.canAsk;
            standIn.permissionGranted = true;
            standIn.cameraPicture = landscape.file;
            eng::installCameraDouble(standIn);
            if (chooser) {
                openChooser();
                useCameraButton();
            } else {
                tapEmptySlot();
            }
            app->frames(1);
            const auto& log = eng::cameraLog();
            switch (c.outcome) {
                case Outcome::Capture:
                    EXPECT_EQ(log.captures, 1);
                    EXPECT_TRUE(cropShown());
                    EXPECT_TRUE(log.permissionRequests.empty());
                    break;
                case Outcome::Permission: {
                    ASSERT_EQ(log.permissionRequests.size(), 1u);
                    const eng::PermissionRequest& asked = log.permissionRequests[0];
                    EXPECT_EQ(log.captures, 0);
                    if (chooser) {
                        EXPECT_EQ(asked.permissions, std::vector<std::string>{"Camera"});
                        EXPECT_EQ(asked.urgency, "");
                        EXPECT_EQ(asked.rationaleTitle, "");
                        EXPECT_EQ(asked.rationaleText, "");
                        EXPECT_FALSE(asked.onClose);
                        app->frames(20);
                        EXPECT_EQ(titleBuilds, 1) << "the chooser stays";
                        useCameraButton();  // permission was given meanwhile
                    } else {
                        EXPECT_EQ(asked.permissions, c.directPermissions);
                        EXPECT_EQ(asked.urgency, "Normal");
                        EXPECT_EQ(asked.rationaleTitle, "App Needs Camera Permission to Work");
                        EXPECT_EQ(asked.rationaleText,
                                  "Permission to use the camera is needed in order to create the fun puzzles.");
                        expectRebuild();
                        EXPECT_EQ(savedBox()["puzzleactive2"], false);
                        tapEmptySlot();  // a new tap, now with permission
                    }
                    app->frames(1);
                    EXPECT_EQ(log.captures, 1);
                    EXPECT_TRUE(cropShown());
                    break;
                }
                case Outcome::NotFound: {
                    const auto alerts = eng::openAlerts();
                    ASSERT_EQ(alerts.size(), 1u);
                    const std::string notFound = shell::translate("Camera not found!", "fr");
                    EXPECT_EQ(alerts[0].title, notFound);
                    EXPECT_EQ(alerts[0].message, notFound);
                    EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{shell::translate("OK", "fr")});
                    EXPECT_EQ(log.captures, 0);
                    EXPECT_TRUE(log.permissionRequests.empty());
                    ASSERT_TRUE(eng::clickAlert(1));
                    expectRebuild();
                    break;
                }
            }
        }
}

// Nothing else listens once the creation has begun, so however the alert
// goes, the home screen must come back.
TEST_F(Creation, HoweverTheCameraNotFoundAlertClosesTheHomeScreenComesBack) {
    struct Case {
        const char* name;
        std::function<void(HomeFixture&)> close;
    };
    const std::vector<Case> cases = {
        {"its button", [](HomeFixture&) { eng::clickAlert(1); }},
        {"the back key", [this](HomeFixture&) { app->backKey(); }},
        {"closed by the system", [](HomeFixture&) { eng::dismissAlert(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomeOptions o;
        o.place = 80;
        openHome(o);  // no --camera: no camera and nobody to ask
        tapEmptySlot();
        ASSERT_EQ(eng::openAlerts().size(), 1u);
        c.close(*this);
        EXPECT_TRUE(eng::openAlerts().empty());
        EXPECT_FALSE(rt().exitRequested());
        app->frames(5);
        EXPECT_EQ(titleBuilds, 1) << "not before 200 ms";
        expectRebuild();
        EXPECT_EQ(savedBox()["puzzleplace"], 80);
        EXPECT_GT(rt().frameListenerCount(), 0u) << "the new visit blinks again";
    }
}

TEST_F(Creation, TheFilmRollOpensThePickerFromItsAnchorOrDoesNothingWithoutALibrary) {
    openWith(portrait.file, chooserOn());
    openChooser();
    useFilmRoll();
    const auto& picks = eng::cameraLog().picks;
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_FLOAT_EQ(picks[0].x, 260);
    EXPECT_FLOAT_EQ(picks[0].y, 131);
    EXPECT_FLOAT_EQ(picks[0].width, 80);
    EXPECT_FLOAT_EQ(picks[0].height, 70);
    EXPECT_EQ(picks[0].arrowDirection, "right");
    eng::Object& anchor = must("pickeranchor");
    EXPECT_FALSE(anchor.visible);
    EXPECT_EQ(anchor.parent(), &scene());
    EXPECT_FLOAT_EQ(must("filmroll").alpha, 1);
    app->frames(1);
    EXPECT_TRUE(cropShown());

    // No library: the chooser stays, and its camera still works.
    openWith(landscape.file, chooserOn());
    eng::CameraDouble noLibrary;
    noLibrary.libraryAvailable = false;
    noLibrary.cameraPicture = landscape.file;
    eng::installCameraDouble(noLibrary);
    openChooser();
    useFilmRoll();
    app->frames(20);
    EXPECT_TRUE(eng::cameraLog().picks.empty());
    EXPECT_EQ(titleBuilds, 1);
    EXPECT_FLOAT_EQ(must("filmroll").alpha, 1);
    EXPECT_FLOAT_EQ(must("woodback").alpha, 1);
    useCameraButton();
    app->frames(1);
    EXPECT_TRUE(cropShown());
}

// The buttons' hit boxes are their unscaled sizes around their centres, much
// larger than the pictures drawn at 0.85 and 0.5.
TEST_F(Creation, TheChoosersButtonsActOnAReleaseInsideTheirHitBoxes) {
    struct Case {
        const char* name;
        float pressX, pressY, releaseX, releaseY;
        bool camera, acts;
    };
    const std::vector<Case> cases = {
        {"film roll, released at its hit box's corner", kFilmRollX, kFilmRollY, 420, 250, false, true},
        {"film roll, released right of its hit box", kFilmRollX, kFilmRollY, 440, 250, false, false},
        {"camera, released at its hit box's corner", kCameraX, kCameraY, 45, 95, true, true},
        {"camera, released left of its hit box", kCameraX, kCameraY, 35, 160, true, false},
        {"camera, released below its hit box", kCameraX, kCameraY, 130, 232, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWith(std::nullopt, chooserOn());
        openChooser();
        eng::Object& button = must(c.camera ? "camerabutton" : "filmroll");
        touch(eng::Phase::Began, c.pressX, c.pressY);
        touch(eng::Phase::Moved, c.releaseX, c.releaseY);
        EXPECT_FLOAT_EQ(button.alpha, c.acts ? 0.5f : 1) << "dimmed only over its hit box";
        touch(eng::Phase::Moved, c.pressX, c.pressY);
        EXPECT_FLOAT_EQ(button.alpha, 0.5f);
        touch(eng::Phase::Ended, c.releaseX, c.releaseY);
        EXPECT_FLOAT_EQ(button.alpha, 1);
        const auto& log = eng::cameraLog();
        EXPECT_EQ(log.captures + static_cast<int>(log.picks.size()), c.acts ? 1 : 0);
        if (c.acts) {
            EXPECT_EQ(c.camera ? log.captures : static_cast<int>(log.picks.size()), 1);
        }
    }
}

// A system cancel of a touch that began on the button acts where it lies.
TEST_F(Creation, ACancelledTouchOnTheCameraButtonActsLikeARelease) {
    openWith(landscape.file, chooserOn());
    openChooser();
    touch(eng::Phase::Began, kCameraX, kCameraY);
    touch(eng::Phase::Cancelled, kCameraX + 60, kCameraY);
    EXPECT_EQ(eng::cameraLog().captures, 1);
}

TEST_F(Creation, BackingOutOfTheCameraOrThePickerBringsTheHomeScreenBack) {
    struct Case {
        const char* name;
        bool chooser, filmRoll;
    };
    const std::vector<Case> cases = {
        {"the camera, at once", false, false},
        {"the chooser's camera", true, false},
        {"the film roll", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomeOptions o = c.chooser ? chooserOn() : HomeOptions{};
        o.place = 60;
        openWith(std::nullopt, o);
        std::ofstream(cameraShot(), std::ios::binary) << "an earlier picture";
        tapEmptySlot();  // slot 2 at x 260
        if (c.chooser) {
            app->frames(18);
            c.filmRoll ? useFilmRoll() : useCameraButton();
        }
        app->frames(1);
        EXPECT_FALSE(cropPicture());
        expectRebuild();
        EXPECT_EQ(savedBox()["puzzleplace"], 60);
        EXPECT_EQ(savedBox()["puzzlepick"], 2);
        EXPECT_EQ(savedBox()["puzzleactive2"], false);
        EXPECT_FLOAT_EQ(frame(1)->x, 60);
        EXPECT_TRUE(named("camera2")) << "the slot is still empty";
        EXPECT_EQ(eng::readFile(cameraShot()), std::optional<std::string>("an earlier picture"));
    }
}

// A camera that says it took a picture which then cannot be read must not
// leave the child on a screen nothing listens on.
TEST_F(Creation, ACompletedPictureThatCannotBeLoadedEndsLikeNoPicture) {
    for (const bool leftover : {false, true}) {
        SCOPED_TRACE(leftover ? "a damaged file" : "no file");
        openHome();
        eng::CameraDouble standIn;
        standIn.completesWithoutPicture = true;
        eng::installCameraDouble(standIn);
        if (leftover) std::ofstream(cameraShot(), std::ios::binary) << "\xFF\xD8\xFF\xE0 not a picture";
        tapEmptySlot();
        app->frames(1);
        EXPECT_FALSE(cropPicture());
        EXPECT_GT(rt().errorCount(), 0) << "stderr says why";
        expectRebuild();
        EXPECT_EQ(savedBox()["puzzleactive2"], false);
    }
}

// ---- the picture in the crop view, and the photo it becomes ----

// Which camera-picture pixel lies under a content point, as the crop view
// placed the picture (centre x, turned or not), scaled to 320 units high.
struct Placement {
    const eng::Bitmap* picture;
    float centreX;
    bool turned;

    std::optional<std::pair<int, int>> sourceAt(float cx, float cy) const {
        const float w = static_cast<float>(picture->width), h = static_cast<float>(picture->height);
        const float scale = 320 / (turned ? w : h);
        const float dx = (cx - centreX) / scale, dy = (cy - 160) / scale;
        // Turned -90 degrees, the picture's top lies towards the left.
        const float sx = (turned ? -dy : dx) + w / 2, sy = (turned ? dx : dy) + h / 2;
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) return std::nullopt;
        return std::make_pair(static_cast<int>(sx), static_cast<int>(sy));
    }
};

// Mean colours of the photo and of the picture beneath the same content
// rectangle, over the photo's pixels that the picture covers.
std::pair<Rgb, Rgb> meanColours(const eng::Bitmap& photo, const Placement& placed, float x0, float y0, float x1,
                                float y1) {
    const float unitsPerPixel = kWindowWidth / static_cast<float>(photo.width);
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    int n = 0;
    for (int py = static_cast<int>(y0 / unitsPerPixel); py < static_cast<int>(y1 / unitsPerPixel); ++py)
        for (int px = static_cast<int>((x0 - kWindowX) / unitsPerPixel);
             px < static_cast<int>((x1 - kWindowX) / unitsPerPixel); ++px) {
            const auto source = placed.sourceAt(kWindowX + (px + 0.5f) * unitsPerPixel, (py + 0.5f) * unitsPerPixel);
            if (!source || px >= photo.width || py >= photo.height) continue;
            const std::uint8_t* p = photo.pixel(px, py);
            const std::uint8_t* q = placed.picture->pixel(source->first, source->second);
            for (int c = 0; c < 3; ++c) a[c] += p[c], b[c] += q[c];
            ++n;
        }
    if (n == 0) return {};
    const auto mean = [n](const double* s) {
        return Rgb{static_cast<int>(s[0] / n), static_cast<int>(s[1] / n), static_cast<int>(s[2] / n)};
    };
    return {mean(a), mean(b)};
}

int colourDistance(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

// Every 35 x 32 cell of the capture window holds what the picture shows there.
void expectPhotoShowsThePicture(const eng::Bitmap& photo, const Placement& placed) {
    for (float y = 0; y < kWindowHeight; y += 32)
        for (float x = kWindowX; x < kWindowX + kWindowWidth; x += 35) {
            const auto [got, want] = meanColours(photo, placed, x, y, x + 35, y + 32);
            EXPECT_LE(colourDistance(got, want), 14) << "cell at (" << x << ", " << y << ")";
        }
}

// Square, portrait, landscape and EXIF-turned photographs: each stands 320
// units high, the portrait ones turned with the sideways layout, and the
// accept saves the window at the screen's resolution with the slot's flags.
TEST_F(Creation, EachShapeStandsInTheCropViewAndIsSavedAsTheWindowShowsIt) {
    struct Case {
        const Photo* photo;
        float shownWidth;
        int screenWidth, screenHeight;
        int photoWidth, photoHeight;
    };
    const std::vector<Case> cases = {
        {&square, 320, 480, 320, 385, 320},
        {&portrait, 426.67f, 960, 640, 770, 640},
        {&landscape, 426.67f, 480, 320, 385, 320},
        {&exifPortrait, 426.67f, 960, 640, 770, 640},
    };
    for (const Case& c : cases)
        for (const bool chooser : {false, true}) {
            SCOPED_TRACE(std::string(c.photo->name) + (chooser ? ", chooser" : ", direct"));
            HomeOptions o = chooser ? chooserOn() : HomeOptions{};
            o.sidewaysEmpty = {2};  // a sideways photo deleted from the slot before
            openWith(c.photo->file, o, c.screenWidth, c.screenHeight);
            cropFromCamera(chooser);
            eng::Image& shown = *cropPicture();
            // The camera stores the picture upright, in its shape, as large as the crop view needs.
            const auto shot = eng::sdl::decodeImageFile(cameraShot().string());
            ASSERT_TRUE(shot);
            EXPECT_EQ(shot->width * c.photo->height, shot->height * c.photo->width);
            EXPECT_FLOAT_EQ(shown.width, static_cast<float>(shot->width)) << "its natural size";
            EXPECT_FLOAT_EQ(shown.height, static_cast<float>(shot->height));
            // Decoded to cover the crop view's 320 units at the screen's pixels, by halves at most.
            ASSERT_TRUE(shown.texture);
            const int shortSide = std::min(shown.texture->width(), shown.texture->height());
            const int needed = 320 * c.screenHeight / 320;
            EXPECT_GE(shortSide, needed);
            EXPECT_LT(shortSide, 2 * needed);
            EXPECT_FLOAT_EQ(shown.rotation, c.photo->turned ? -90 : 0);
            EXPECT_FLOAT_EQ(shown.xScale, 320.0f / static_cast<float>(std::min(shot->width, shot->height)));
            EXPECT_FLOAT_EQ(shown.yScale, shown.xScale);
            EXPECT_FLOAT_EQ(shown.x, 240);
            EXPECT_FLOAT_EQ(shown.y, 160);
            float x0, y0, x1, y1;
            const eng::Affine world = eng::worldTransform(shown);
            world.apply(0, 0, x0, y0);
            world.apply(shown.width, shown.height, x1, y1);
            EXPECT_NEAR(std::fabs(x1 - x0), c.shownWidth, 0.01f);
            EXPECT_NEAR(std::fabs(y1 - y0), 320, 0.01f);
            EXPECT_EQ(title::rotatedpic, c.photo->turned);

            // The sideways layout turns accept and cancel and stands them on the right.
            const eng::Object& accept = must("accept");
            const eng::Object& cancel = must("cancel");
            EXPECT_FLOAT_EQ(accept.rotation, c.photo->turned ? -90 : 0);
            EXPECT_FLOAT_EQ(cancel.rotation, c.photo->turned ? -90 : 0);
            EXPECT_FLOAT_EQ(accept.x, 445);
            EXPECT_FLOAT_EQ(accept.y, c.photo->turned ? 40 : 282);
            EXPECT_FLOAT_EQ(cancel.x, c.photo->turned ? 445 : 7);
            EXPECT_FLOAT_EQ(cancel.y, c.photo->turned ? 310 : 282);
            EXPECT_FLOAT_EQ(must("slidehint").rotation, 0);

            slide(240, {262});  // to the right end, where the picture's edge shows for the square
            const float centre = cropPicture()->x;
            slideOntoAccept(c.photo->turned);
            const auto photo = eng::sdl::decodeImageFile(photoFile(2).string());
            ASSERT_TRUE(photo) << "photo2.jpg is written";
            EXPECT_EQ(photo->width, c.photoWidth);
            EXPECT_EQ(photo->height, c.photoHeight);
            const Placement placed{&*shot, centre, c.photo->turned};
            expectPhotoShowsThePicture(*photo, placed);
            // The slide hint was hidden for the capture.
            const auto [hint, beneath] = meanColours(*photo, placed, 380, 16, 410, 46);
            EXPECT_LE(colourDistance(hint, beneath), 10) << "the slide hint is in the photo";

            const nlohmann::json box = savedBox();
            EXPECT_EQ(box["puzzleactive2"], true);
            EXPECT_EQ(box["puzzlerotate2"], c.photo->turned) << "an upright photo clears the old flag";
            EXPECT_EQ(box["puzzleplace"], 100);
            EXPECT_EQ(box["puzzlepick"], 2);
            expectRebuild();
            EXPECT_FALSE(named("camera2")) << "slot 2 shows its photo";
            EXPECT_FLOAT_EQ(picture(2)->rotation, c.photo->turned ? 90 : 0);
        }
}

// A camera may leave a picture far larger than the crop view draws: it is
// decoded to what the 320 units need on this screen, not whole.
TEST_F(Creation, APictureLargerThanTheCropViewNeedsIsDecodedSmaller) {
    openHome();
    ASSERT_TRUE(testpictures::photoCut(testpictures::kLadyBird, 2400, 1600, cameraShot()));
    eng::CameraDouble standIn;
    standIn.completesWithoutPicture = true;  // the file above is its picture
    eng::installCameraDouble(standIn);
    tapEmptySlot();
    app->frames(1);
    ASSERT_TRUE(cropShown());
    const eng::Image& shown = *cropPicture();
    EXPECT_FLOAT_EQ(shown.width, 2400);
    EXPECT_FLOAT_EQ(shown.height, 1600);
    ASSERT_TRUE(shown.texture);
    EXPECT_GE(shown.texture->height(), 320);
    EXPECT_LT(shown.texture->height(), 640);
}

// At its starting centre the square spans x 80 to 400: the photo's edges
// hold whatever lies beneath the crop view.
TEST_F(Creation, TheSquaresEdgesShowWhatLiesBeneathTheCropView) {
    for (const bool chooser : {false, true}) {
        SCOPED_TRACE(chooser ? "chooser" : "direct");
        HomeOptions o = chooser ? chooserOn() : HomeOptions{};
        o.filled = {{1, false}};  // still pictures beneath the left edge
        openWith(square.file, o);
        const eng::Bitmap home = app->shot();
        cropFromCamera(chooser);
        slideOntoAccept(false);
        const auto photo = eng::sdl::decodeImageFile(photoFile(2).string());
        ASSERT_TRUE(photo);
        const auto at = [&](int x, int y) { return pixelAt(*photo, x - static_cast<int>(kWindowX), y); };
        for (const int y : {70, 160, 300}) {
            SCOPED_TRACE(y);
            if (chooser) {
                expectPixelNear(at(50, y), kChooserCream, 8, "left of the camera button");
                expectPixelNear(at(415, y), kChooserCream, 8, "right of the film roll");
            } else {
                expectPixelNear(at(60, y), pixelAt(home, 60, y), 12, "the home screen, left");
                expectPixelNear(at(415, y), pixelAt(home, 415, y), 12, "the home screen, right");
            }
        }
        if (chooser) {
            EXPECT_GT(colourDistance(at(70, 160), kChooserCream), 40) << "the camera button's edge";
        }
    }
}

// ---- the slide ----

TEST_F(Creation, TheSlideMovesThePictureSidewaysWithinItsRange) {
    struct Case {
        const char* name;
        float pressX, pressY;
        std::vector<std::pair<float, float>> moves;
        float expectedX;
    };
    const std::vector<Case> cases = {
        {"far left stops at 220", 240, 160, {{200, 160}, {20, 160}}, 220},
        {"far right stops at 261", 240, 160, {{300, 160}, {470, 160}}, 261},
        {"vertical drags do not move it", 240, 160, {{240, 20}, {240, 300}}, 240},
        {"the grab keeps its offset", 300, 160, {{290, 160}}, 230},
        {"past a limit it follows again when the finger comes back", 240, 160, {{100, 160}, {250, 160}}, 250},
        {"on the frame's wood over the picture", 35, 160, {{45, 160}}, 250},
        {"on the slide hint", 395, 30, {{385, 30}}, 230},
        {"the grabbing press does not move it", 300, 160, {}, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWith(landscape.file);
        cropFromCamera(false);
        touch(eng::Phase::Began, c.pressX, c.pressY);
        for (const auto& [x, y] : c.moves) touch(eng::Phase::Moved, x, y);
        EXPECT_FLOAT_EQ(cropPicture()->x, c.expectedX);
        EXPECT_FLOAT_EQ(cropPicture()->y, 160);
        touch(eng::Phase::Ended, c.moves.empty() ? c.pressX : c.moves.back().first, c.pressY);
        EXPECT_EQ(title::firstmove, std::optional<bool>(true));
        EXPECT_EQ(rt().focus(), nullptr);
    }
}

// A finger from outside the picture takes hold only once some slide has
// ended since the app started, in this crop view or an earlier one.
TEST_F(Creation, AFingerFromOutsideTakesHoldOnlyAfterAFirstSlideEvenAcrossVisits) {
    openWith(landscape.file);
    cropFromCamera(false);
    const auto fromOutside = [this] {
        touch(eng::Phase::Began, kOutsideX, kOutsideY);
        touch(eng::Phase::Moved, 400, kOutsideY);
        const float grabbedAt = cropPicture()->x;
        touch(eng::Phase::Moved, 380, kOutsideY);
        touch(eng::Phase::Ended, 380, kOutsideY);
        return std::make_pair(grabbedAt, cropPicture()->x);
    };
    EXPECT_EQ(fromOutside(), std::make_pair(240.0f, 240.0f)) << "ignored before any slide";
    EXPECT_FALSE(title::firstmove.has_value());
    slide(240, {250});
    EXPECT_EQ(fromOutside(), std::make_pair(250.0f, 230.0f)) << "held from the move onto it";

    // The next crop view, in a new visit of the home screen.
    tap(20, 295);  // cancel
    expectRebuild();
    tapEmptySlot();
    app->frames(1);
    ASSERT_TRUE(cropShown());
    EXPECT_EQ(fromOutside(), std::make_pair(240.0f, 220.0f));
}

// ---- accept and cancel ----

TEST_F(Creation, AcceptActsOnTheFirstEventThatReachesItOnceAndWithoutAClick) {
    openWith(landscape.file);
    cropFromCamera(false);
    // A finger that began on the picture keeps sliding it over the accept button.
    slide(240, {460});
    EXPECT_FLOAT_EQ(cropPicture()->x, 261);
    EXPECT_FALSE(eng::activityIndicatorShown());
    EXPECT_FALSE(fs::exists(photoFile(2)));

    // From outside every control onto it: the capture follows 50 ms later.
    const int clicksBefore = clicks();
    touch(eng::Phase::Began, kOutsideX, 250);
    touch(eng::Phase::Moved, 460, 297);
    EXPECT_TRUE(eng::activityIndicatorShown());
    EXPECT_FLOAT_EQ(must("accept").alpha, 1) << "no dimming";
    EXPECT_EQ(clicks(), clicksBefore);
    for (const char* name : {"accept", "cancel", "croppicture"}) EXPECT_FALSE(must(name).hasTouchListener()) << name;
    EXPECT_FALSE(fs::exists(photoFile(2)));
    EXPECT_TRUE(must("slidehint").visible);
    touch(eng::Phase::Ended, 460, 297);  // the release does nothing more
    EXPECT_FALSE(fs::exists(photoFile(2)));
    app->frames(1);
    EXPECT_TRUE(fs::exists(photoFile(2)));
    EXPECT_FALSE(must("slidehint").visible);
    EXPECT_FALSE(eng::activityIndicatorShown());
    EXPECT_EQ(named("camerabutton"), nullptr) << "without stored pictures no chooser is built";
    EXPECT_EQ(rt().loadedSoundCount(), 0u);
    tap(460, 297);
    EXPECT_FALSE(eng::activityIndicatorShown()) << "a later touch finds no accept";
    expectRebuild();
    EXPECT_EQ(eng::openAlerts().size(), 0u);
}

TEST_F(Creation, CancelActsOnlyOnAPressAndStoresOnlyTheStripPosition) {
    HomeOptions o;
    o.place = 60;
    o.sidewaysEmpty = {2};
    openWith(landscape.file, o);
    const nlohmann::json before = savedBox();
    cropFromCamera(false);
    // A move onto it and a release on it of a touch that began elsewhere do nothing.
    touch(eng::Phase::Began, kOutsideX, 250);
    touch(eng::Phase::Moved, 20, 295);
    touch(eng::Phase::Ended, 20, 295);
    EXPECT_TRUE(must("cancel").hasTouchListener());
    EXPECT_FLOAT_EQ(must("cancel").alpha, 1);

    const int clicksBefore = clicks();
    touch(eng::Phase::Began, 20, 295);
    EXPECT_FLOAT_EQ(must("cancel").alpha, 0.5f);
    EXPECT_EQ(clicks(), clicksBefore);
    for (const char* name : {"accept", "cancel", "croppicture"}) EXPECT_FALSE(must(name).hasTouchListener()) << name;
    EXPECT_EQ(rt().loadedSoundCount(), 0u);
    nlohmann::json expected = before;
    expected["puzzlepick"] = 2;
    EXPECT_EQ(savedBox(), expected) << "only puzzlepick (from the tap) and puzzleplace, unchanged at 60";
    touch(eng::Phase::Ended, 20, 295);
    EXPECT_FLOAT_EQ(must("cancel").alpha, 0.5f) << "it stays dimmed";
    expectRebuild();
    EXPECT_TRUE(named("camera2"));
    EXPECT_FALSE(fs::exists(photoFile(2)));
    EXPECT_TRUE(fs::exists(cameraShot()));
}

// The chooser's buttons lie beneath the crop view; where the square leaves
// the camera button showing, a press on it must not start a second capture.
TEST_F(Creation, TheChoosersButtonsIgnoreTouchesWhileTheCropViewIsShown) {
    openWith(square.file, chooserOn());
    cropFromCamera(true);
    const int clicksBefore = clicks();
    tap(65, kCameraY);
    app->frames(2);
    EXPECT_EQ(eng::cameraLog().captures, 1);
    EXPECT_EQ(clicks(), clicksBefore);
    EXPECT_FLOAT_EQ(must("camerabutton").alpha, 1);
    EXPECT_FLOAT_EQ(cropPicture()->x, 240);
    // From there a finger may still slide onto the accept.
    touch(eng::Phase::Began, 65, kCameraY);
    touch(eng::Phase::Moved, 460, 297);
    EXPECT_TRUE(eng::activityIndicatorShown());
    app->frames(2);
    for (const char* name : {"camerabutton", "filmroll"})
        EXPECT_FALSE(must(name).hasTouchListener()) << name << ": the chooser sweep";
}

// ---- a photo that cannot be written ----

// The slot counts as filled only when its photo is written whole: on a
// failed write its flags and any earlier photo stay, and the home screen
// comes back all the same.
TEST_F(Creation, AFailedPhotoWriteLeavesTheSlotAndItsEarlierPhotoAsTheyWere) {
    struct Case {
        const char* name;
        bool folderInTheWay;  // else the disk refuses the write part way
    };
    for (const Case c : {Case{"a folder holds the photo's name", true}, Case{"the write fails part way", false}}) {
        SCOPED_TRACE(c.name);
        HomeOptions o;
        o.sidewaysEmpty = {2};  // a deleted sideways puzzle, its photo left behind
        openWith(landscape.file, o);
        if (c.folderInTheWay) {
            fs::create_directories(photoFile(2) / "inside");
        } else {
            std::ofstream(photoFile(2), std::ios::binary) << "the earlier photo";
        }
        cropFromCamera(false);
        touch(eng::Phase::Began, kOutsideX, 250);
        touch(eng::Phase::Moved, 460, 297);
        touch(eng::Phase::Ended, 460, 297);
        const int errorsBefore = rt().errorCount();
        if (c.folderInTheWay) {
            app->frames(1);
        } else {
            withFileSizeLimit([this] {
                app->frames(1);
                return true;
            });
        }
        EXPECT_GT(rt().errorCount(), errorsBefore) << "stderr says why";
        EXPECT_EQ(inMemory("puzzleactive2"), false);
        EXPECT_EQ(inMemory("puzzlerotate2"), true);
        EXPECT_FALSE(eng::activityIndicatorShown());
        if (c.folderInTheWay) {
            EXPECT_TRUE(fs::is_directory(photoFile(2) / "inside"));
            EXPECT_EQ(savedBox()["puzzleactive2"], false);
            EXPECT_EQ(savedBox()["puzzlepick"], 2) << "the rest is saved";
        } else {
            EXPECT_EQ(eng::readFile(photoFile(2)), std::optional<std::string>("the earlier photo"));
        }
        for (const auto& entry : fs::directory_iterator(photoFile(2).parent_path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
        expectRebuild();
        EXPECT_TRUE(named("camera2")) << "the slot is still empty";
    }
}

// ---- a settings box that cannot be read ----

// A box that cannot be read stays as it is and may list puzzles whose photos
// lie beside it: while it does, the accept writes no photo over one, says
// why on stderr and goes back home. A slot with no photo file still takes
// one. A damaged box is set aside, and then a photo is written over as ever.
TEST_F(Creation, WhileTheSettingsBoxCannotBeReadNoPhotoIsWrittenOverAnother) {
    enum class BoxState { Unreadable, Damaged };
    struct Case {
        const char* name;
        BoxState box;
        bool photoThere;  // photo2.jpg, of the puzzle the box lists
        bool written;
    };
    const std::vector<Case> cases = {
        {"unreadable, over a listed puzzle's photo", BoxState::Unreadable, true, false},
        {"unreadable, no photo there", BoxState::Unreadable, false, true},
        {"damaged and set aside, over the old photo", BoxState::Damaged, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomeOptions o;
        o.allowPictures = false;  // no one-time notice over the defaults' home screen
        if (c.photoThere) o.filled = {{2, false}};
        openWith(landscape.file, o);
        const auto box = eng::readFile(eng::Box::filePath("settings"));
        const auto before = eng::readFile(photoFile(2));
        ASSERT_TRUE(box);
        // The next launch meets the box as the case has it.
        eng::Box::closeAll();
        PermissionsBind bind;
        std::optional<ScopedPermissions> locked;
        if (c.box == BoxState::Unreadable) {
            locked.emplace(eng::Box::filePath("settings"), fs::perms::none);
            if (eng::readFile(eng::Box::filePath("settings"))) GTEST_SKIP() << "permissions do not bind this user";
        } else {
            std::ofstream(eng::Box::filePath("settings"), std::ios::binary) << "{ damaged";
        }
        StderrCapture stderrText;
        ASSERT_TRUE(rt().scenes().change("title"));
        app->frames(31);
        EXPECT_TRUE(named("camera2")) << "the run starts from the defaults";
        cropFromCamera(false);
        slideOntoAccept(false);
        const auto after = eng::readFile(photoFile(2));
        ASSERT_TRUE(after);
        if (c.written) {
            EXPECT_TRUE(after != before) << "the new photo is written";
            EXPECT_EQ(inMemory("puzzleactive2"), true);
        } else {
            EXPECT_TRUE(after == before) << "the listed puzzle keeps its photo";
            EXPECT_NE(inMemory("puzzleactive2"), true);
            EXPECT_EQ(stderrText.linesWith("not writing " + photoFile(2).string()), 1) << stderrText.text();
        }
        EXPECT_FALSE(eng::activityIndicatorShown());
        expectRebuild();
        EXPECT_EQ(named("camera2") == nullptr, c.written) << "the slot shows what was kept";
        locked.reset();
        if (c.box == BoxState::Unreadable) {
            EXPECT_TRUE(eng::readFile(eng::Box::filePath("settings")) == box) << "the box is left as it was";
        }
    }
}

}  // namespace
}  // namespace hometest
