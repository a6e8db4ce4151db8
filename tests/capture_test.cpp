// Screen capture of a content rectangle at the screen's resolution, saved as
// JPEG: its size and pixels on several screens, what it leaves out, and
// failed saves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/activity.h"
#include "engine/alerts.h"
#include "engine/capture.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "engine/sdl/sdl_backend.h"
#include "headless.h"
#include "service_fixtures.h"

namespace {

namespace fs = std::filesystem;

// A scene with something different in each corner of the crop window.
void buildScene() {
    // The backdrop is larger than the 480 x 320 content so that the side bands of a wider screen
    // are painted too: at 2 pixels per unit its 568 units give 1136 pixels, the width of the
    // widest screen below.
    auto back = eng::newRect(nullptr, 240, 160, 568, 360);
    back->fill = eng::Color{0.85f, 0.80f, 0.55f, 1};
    auto red = eng::newRect(nullptr, 100, 70, 100, 80);
    red->fill = eng::Color{0.9f, 0.1f, 0.1f, 1};
    auto blue = eng::newRect(nullptr, 360, 250, 120, 90);
    blue->fill = eng::Color{0.1f, 0.2f, 0.9f, 1};
    auto tilted = eng::newRect(nullptr, 240, 160, 60, 60);
    tilted->rotation = 30;
    tilted->fill = eng::Color{0.1f, 0.7f, 0.2f, 1};
}

// Mean difference per channel between the picture and the screen's pixels under it.
double meanDifference(const eng::Bitmap& picture, const eng::Bitmap& screen, int left, int top) {
    // Alpha is left out: three channels are compared, on the 0 to 255 scale of the bytes. The
    // picture must lie wholly inside the screen at (left, top), since the lookups here do no
    // bounds check of their own.
    double sum = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            for (int c = 0; c < 3; ++c) sum += std::abs(picture.pixel(x, y)[c] - screen.pixel(left + x, top + y)[c]);
    // An empty picture gives 0 / 0, a NaN, which passes neither a comparison with 0 nor the one
    // with less than 3.
    return sum / (3.0 * picture.width * picture.height);
}

TEST(Capture, JpegFollowsTheScreensResolutionAndMatchesItsPixels) {
    struct Case {
        int screenWidth, screenHeight;
        int width, height;  // the capture window in device pixels
        int left, top;      // where it lies on the screen
    };
    // The content is 320 units high, so a 640 pixel screen has 2 pixels per unit: 385 x 2 = 770
    // wide and 46 x 2 = 92 from the left. On 1136 pixels the content takes 960, and (1136 - 960) /
    // 2 = 88 moves it right.
    const std::vector<Case> cases = {
        {480, 320, 385, 320, 46, 0},
        {960, 640, 770, 640, 92, 0},
        {1136, 640, 770, 640, 92 + 88, 0},  // letterboxed: bands of 88 pixels left and right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
        HeadlessApp app(c.screenWidth, c.screenHeight);
        // A 4 x 4 picture takes the name first, so the real save has to replace an existing file;
        // a save that left it in place would show up as a decoded width of 4.
        eng::Bitmap old = eng::Bitmap(4, 4);
        ASSERT_TRUE(eng::saveJpeg(old, "photo3.jpg", eng::Dir::Documents));
        buildScene();  // never rendered before the capture

        const eng::Bitmap capture = eng::captureContent(46, 0, 385, 320);
        ASSERT_TRUE(eng::saveJpeg(capture, "photo3.jpg", eng::Dir::Documents));
        auto saved = eng::sdl::decodeImageFile(eng::pathFor("photo3.jpg", eng::Dir::Documents).string());
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->width, c.width);
        EXPECT_EQ(saved->height, c.height);

        const eng::Bitmap screen = app.shot();
        ASSERT_EQ(capture.width, c.width);
        EXPECT_EQ(meanDifference(capture, screen, c.left, c.top), 0) << "the capture is the screen";
        EXPECT_LT(meanDifference(*saved, screen, c.left, c.top), 3) << "within JPEG loss";
    }
}

TEST(Capture, AlertsAndTheActivityIndicatorAreNotInThePicture) {
    HeadlessApp app;
    auto back = eng::newRect(nullptr, 240, 160, 568, 360);
    back->fill = eng::Color{0.2f, 0.6f, 0.3f, 1};
    eng::setActivityIndicator(true);
    app.frames(1);
    const eng::Bitmap withSpinner = eng::captureContent(46, 0, 385, 320);
    eng::showAlert("Camera not found!", "Camera not found!", {"OK"}, nullptr);
    const eng::Bitmap withAlert = eng::captureContent(46, 0, 385, 320);

    for (const eng::Bitmap* b : {&withSpinner, &withAlert}) {
        ASSERT_FALSE(b->empty());
        // The capture starts at content x 46, so the middle of the screen sits at column 194. The
        // fill of 0.2, 0.6, 0.3 becomes 51, 153 and 76.5 of 255; the alert's white box would move
        // these far beyond the tolerance of 2.
        const std::uint8_t* centre = b->pixel(240 - 46, 160);
        EXPECT_NEAR(centre[0], 51, 2);
        EXPECT_NEAR(centre[1], 153, 2);
        EXPECT_NEAR(centre[2], 77, 2);
    }
    // The screen itself still shows both.
    const eng::Bitmap screen = app.shot();
    EXPECT_GT(screen.pixel(240, 160)[0], 200) << "the alert's white box";
}

TEST(Capture, FailedSavesSayNoAndLeaveTheTargetAlone) {
    HeadlessApp app;
    const eng::Bitmap picture = eng::Bitmap(8, 8);
    const fs::path file = app.root() / "a-file";
    std::ofstream(file) << "x";
    const fs::path folderTarget = app.root() / "photo1.jpg";
    // The subfolder makes the target a folder with contents, and it is looked up again at the end
    // to show that nothing was removed.
    fs::create_directories(folderTarget / "inside");
    const fs::path kept = app.root() / "kept.jpg";
    std::ofstream(kept) << "earlier photo";

    struct Case {
        const char* name;
        const eng::Bitmap* picture;
        fs::path target;
    };
    // A default bitmap has no pixels; saving it has to fail before the earlier photo is touched.
    const eng::Bitmap nothing;
    const std::vector<Case> cases = {
        {"folder does not exist", &picture, app.root() / "missing" / "photo1.jpg"},
        {"parent is a file", &picture, file / "photo1.jpg"},
        {"target is a folder", &picture, folderTarget},
        {"nothing captured", &nothing, kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(eng::saveJpegAtomically(*c.picture, c.target));
    }
    EXPECT_TRUE(fs::is_directory(folderTarget / "inside"));
    EXPECT_EQ(eng::readFile(kept), std::optional<std::string>("earlier photo"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(app.root())) left.push_back(entry.path().filename().string());
    // Directory order is unspecified, hence the sort. The list would also reveal a folder named
    // missing, had a failed save created its parent.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a-file", "kept.jpg", "photo1.jpg"})) << "no temporary file stays behind";
    EXPECT_TRUE(eng::captureContent(600, 0, 50, 50).empty()) << "off the screen";
}

// An encoder can say it wrote a file that a full disk cut short: such a
// file must never be renamed over the photo it replaces.
TEST(Capture, AJpegCutShortByAFullDiskNeverReplacesTheTarget) {
    HeadlessApp app;
    const fs::path target = app.root() / "photo2.jpg";
    std::ofstream(target) << "earlier photo";
    eng::Bitmap picture(64, 64);
    // The earlier photo is written before the limit applies, so the limit meets the new picture's
    // data alone. The result of the save is passed out through the helper.
    const bool saved = withFileSizeLimit([&] { return eng::saveJpegAtomically(picture, target); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(eng::readFile(target), std::optional<std::string>("earlier photo"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(app.root())) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"photo2.jpg"}) << "no temporary file stays behind";
}

}  // namespace
