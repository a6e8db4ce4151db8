// The camera and the photo library: the test double, the desktop camera over
// --camera, the picker screen over a real folder, and what every picture goes
// through on its way into the destination (EXIF orientation, the largest
// texture, files that are not pictures).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/picker.h"
#include "engine/runtime.h"
#include "engine/sdl/sdl_backend.h"
#include "headless.h"
#include "service_fixtures.h"
#include "tests/pictures.h"

namespace {

namespace fs = std::filesystem;

// The tests write small pictures into folders, run them through a capture or a pick in a headless
// app, then decode the destination and compare sizes and pixel colours. CameraTest holds the
// common path: choose the source with a double or with options, start, run a frame, then read
// `answer`, which the callback from record() fills. PickerTest builds on it with a real folder and
// a scene underneath that counts the input reaching it. The engine's options are shared state, so
// whatever changes them puts the saved ones back. The last two tests need no app and cover only
// how the pictures folder is found.
const Rgb kRed{220, 30, 30}, kBlue{30, 40, 210}, kGreen{30, 200, 60};

// Fills four bytes a pixel, in the order red, green, blue, alpha, with alpha at 255. The colour
// parts are cast to bytes, so they must lie in 0..255.
eng::Bitmap solid(int w, int h, Rgb c) {
    eng::Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = b.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(c.r), p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.b), p[3] = 255;
        }
    return b;
}

// Compares each colour channel by itself and leaves alpha out. The default of 24 leaves room for
// JPEG loss: for kRed's 220, a red of 196 to 244 passes. Tests that must tell close shades apart
// pass a smaller tolerance.
bool near(const std::uint8_t* p, Rgb c, int tolerance = 24) {
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

// Binary mode keeps the bytes exactly as given. The stream is a temporary, so the file is closed
// when the statement ends and can be read at once. The folder must already exist.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A camera that takes the picture, or (none) one the child backs out of.
eng::CameraDouble cameraTaking(std::optional<fs::path> picture, bool usable = true) {
    eng::CameraDouble d;
    d.cameraUsable = usable;
    d.cameraPicture = std::move(picture);
    return d;
}

// The library's counterpart of cameraTaking: no picture means the child backs out of the picker,
// while `available` false means there is no library to open.
eng::CameraDouble libraryPicking(std::optional<fs::path> picture, bool available = true) {
    eng::CameraDouble d;
    d.libraryAvailable = available;
    d.libraryPicture = std::move(picture);
    return d;
}

// Each match overwrites the one before, so the last object visited with this name wins. Returns
// null when none has it, which tests also use to show that a tile is absent.
eng::Object* findLast(eng::Group& root, const std::string& name) {
    eng::Object* found = nullptr;
    eng::forEachObject(root, [&](eng::Object& o) {
        if (o.name == name) found = &o;
    });
    return found;
}

class CameraTest : public ::testing::Test {
protected:
    HeadlessApp app;
    // Declared after `app`, so it is read once the app has been built. TearDown puts it back, and
    // useOptions() starts from it.
    eng::AppOptions saved = eng::appOptions();
    std::optional<bool> answer;  // the result callback's flag, once it came

    void TearDown() override { eng::setAppOptions(saved); }

    fs::path folder(const std::string& name) {
        const fs::path f = app.root() / name;
        fs::create_directories(f);
        return f;
    }

    // The extension picks the format: exactly ".png" gives a PNG, anything else a JPEG, so "b.JPG"
    // is written as a JPEG. A failed save marks the test as failed but still returns the path,
    // which lets the call stand inside another expression.
    fs::path picture(const fs::path& path, int w, int h, Rgb colour) {
        const eng::Bitmap b = solid(w, h, colour);
        const bool png = path.extension() == ".png";
        EXPECT_TRUE(png ? eng::sdl::savePngFile(b, path.string()) : eng::sdl::saveJpegFile(b, path.string(), 95));
        return path;
    }

    // Must name the same file and directory as capture() and pick(), since stored() and
    // oldDestinationKept() look here for what those calls wrote.
    fs::path destination() const { return eng::pathFor("camerashot.jpg", eng::Dir::Temporary); }

    // A destination left by an earlier creation, which a failed one must keep.
    void leaveOldDestination() { writeBytes(destination(), "old picture"); }
    // Compares whole optionals, so a destination that can't be read counts as not kept, just like
    // one with other content.
    bool oldDestinationKept() const { return eng::readFile(destination()) == std::optional<std::string>("old picture"); }

    // Clears `answer` before handing out the callback, so the result of an earlier try can't pass
    // for this one. From then on empty means no answer yet, and false means answered without a
    // picture.
    eng::PictureResult record() {
        answer.reset();
        return [this](bool completed) { answer = completed; };
    }

    void capture() { eng::capturePhoto("camerashot.jpg", eng::Dir::Temporary, record()); }
    void pick() { eng::pickPhoto({260, 131, 80, 70, "right"}, "camerashot.jpg", eng::Dir::Temporary, record()); }

    // The colour at the centre of the stored picture.
    std::optional<eng::Bitmap> stored() const { return eng::sdl::decodeImageFile(destination().string()); }

    // Builds on `saved`, not on the options now in force, so nothing carries over from an earlier
    // call. Passing nullopt clears that option, even if the saved ones had it set.
    void useOptions(std::optional<std::string> camera, std::optional<std::string> pictures) {
        eng::AppOptions o = saved;
        o.camera = std::move(camera);
        o.pictures = std::move(pictures);
        eng::setAppOptions(o);
    }
};

TEST_F(CameraTest, DoubleAnswersLaterWithItsPictureOrARefusal) {
    const fs::path red = picture(folder("in") / "red.png", 40, 30, kRed);
    struct Case {
        const char* name;
        bool fromLibrary;
        eng::CameraDouble standIn;
        bool completes;
    };
    // Three cases go through the camera and three through the library. The log counts at the end
    // of the test rest on this split.
    const std::vector<Case> cases = {
        {"camera takes the picture", false, cameraTaking(red), true},
        {"child backs out of the camera", false, cameraTaking(std::nullopt), false},
        {"camera not usable", false, cameraTaking(red, false), false},
        {"library picks the picture", true, libraryPicking(red), true},
        {"child backs out of the picker", true, libraryPicking(std::nullopt), false},
        {"no library", true, libraryPicking(red, false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::installCameraDouble(c.standIn);
        leaveOldDestination();
        c.fromLibrary ? pick() : capture();
        // The answer must come in a later frame, so that a caller can finish its own work before
        // its callback runs.
        EXPECT_FALSE(answer) << "never answered inside the call";
        EXPECT_FALSE(eng::pickerOpen()) << "the double shows no screen";
        app.frames(1);
        // This has to be an ASSERT, because the next line reads the optional's value, which is
        // undefined when it is empty.
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, c.completes);
        if (c.completes) {
            auto b = stored();
            ASSERT_TRUE(b);
            EXPECT_EQ(b->width, 40);
            EXPECT_EQ(b->height, 30);
            EXPECT_TRUE(near(b->pixel(20, 15), kRed));
        } else {
            EXPECT_TRUE(oldDestinationKept());
        }
    }
    // The log runs on over all the doubles installed in the loop, and refused calls count too: the
    // camera that isn't usable is one of the three captures.
    EXPECT_EQ(eng::cameraLog().captures, 3);
    ASSERT_EQ(eng::cameraLog().picks.size(), 3u);
    EXPECT_EQ(eng::cameraLog().picks[0].arrowDirection, "right");
    EXPECT_FLOAT_EQ(eng::cameraLog().picks[0].x, 260);
}

TEST_F(CameraTest, PermissionRequestClosesLaterAndCanMakeTheCameraUsable) {
    // Drops a camera or pictures folder that the saved options may hold, as the checks below
    // expect a desktop with neither.
    useOptions(std::nullopt, std::nullopt);
    bool closed = false;
    // This desktop without --camera: no camera and nobody to ask.
    EXPECT_FALSE(eng::cameraAvailability().usableNow);
    EXPECT_FALSE(eng::cameraAvailability().permissionCouldHelp);
    EXPECT_FALSE(eng::canRequestPermissions());

    eng::CameraDouble needsPermission = cameraTaking(std::nullopt, false);
    // Sets three flags at once: permission could help, it can be asked for, and it will be
    // granted. The camera itself starts out not usable.
    needsPermission.permissionCouldHelp = needsPermission.canAskPermission = needsPermission.permissionGranted = true;
    eng::installCameraDouble(needsPermission);
    EXPECT_TRUE(eng::cameraAvailability().permissionCouldHelp);
    EXPECT_TRUE(eng::canRequestPermissions());
    eng::requestPermissions({{"Camera", "Storage"}, "Normal", "App Needs Camera Permission to Work",
                             "Permission to use the camera is needed in order to create the fun puzzles.",
                             [&] { closed = true; }});
    EXPECT_FALSE(closed);
    app.frames(1);
    EXPECT_TRUE(closed);
    // The double was installed as not usable, so this can only be true because the granted request
    // changed its state.
    EXPECT_TRUE(eng::cameraAvailability().usableNow);
    ASSERT_EQ(eng::cameraLog().permissionRequests.size(), 1u);
    EXPECT_EQ(eng::cameraLog().permissionRequests[0].permissions, (std::vector<std::string>{"Camera", "Storage"}));
    EXPECT_EQ(eng::cameraLog().permissionRequests[0].urgency, "Normal");

    // With the double gone the desktop answers again, and it has no camera. The request must still
    // call back, or a caller waiting for it would hang.
    eng::removeCameraDouble();
    closed = false;
    eng::requestPermissions({{"Camera"}, "", "", "", [&] { closed = true; }});
    app.frames(1);
    EXPECT_TRUE(closed) << "a request with nobody to ask still closes";
    EXPECT_FALSE(eng::cameraAvailability().usableNow);
}

TEST_F(CameraTest, DesktopCameraIsTheConfiguredSource) {
    const fs::path shots = folder("shots");
    picture(shots / "a.png", 30, 20, kRed);
    // The upper-case extension checks that the case of the letters doesn't matter when a folder is
    // searched for pictures.
    picture(shots / "b.JPG", 30, 20, kBlue);
    writeBytes(shots / "notes.txt", "not a picture");
    struct Case {
        const char* name;
        std::optional<std::string> camera;
        bool usable;
    };
    // The whole-folder case must stay last. Its capture takes a.png, and the loop after this one
    // goes on from there with the same options.
    const std::vector<Case> cases = {
        {"no --camera", std::nullopt, false},
        {"missing file", (app.root() / "nowhere.jpg").string(), false},
        {"folder without pictures", folder("empty").string(), false},
        {"a file", (shots / "a.png").string(), true},
        {"a folder", shots.string(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useOptions(c.camera, std::nullopt);
        EXPECT_EQ(eng::cameraAvailability().usableNow, c.usable);
        EXPECT_FALSE(eng::cameraAvailability().permissionCouldHelp);
        leaveOldDestination();
        capture();
        app.frames(1);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, c.usable);
        if (!c.usable) {
            EXPECT_TRUE(oldDestinationKept());
        }
    }

    // The folder gives its pictures in turn; other files are passed over.
    std::vector<bool> red;
    // The options aren't set again, so the folder keeps its turn: after a.png come b.JPG, a.png
    // and, starting over, b.JPG. That reads as not red, red, not red.
    for (int i = 0; i < 3; ++i) {
        capture();
        app.frames(1);
        ASSERT_TRUE(answer && *answer);
        auto b = stored();
        ASSERT_TRUE(b);
        red.push_back(near(b->pixel(15, 10), kRed));
    }
    EXPECT_EQ(red, (std::vector<bool>{false, true, false})) << "a.png was taken last above; b.JPG, a.png, b.JPG follow";
}

TEST_F(CameraTest, FilesThatAreNotPicturesAnswerNotCompletedAndLeaveTheDestination) {
    // Busy pictures, so that a cut lands well inside their pixel data.
    const fs::path in = folder("in");
    eng::Bitmap busy(96, 64);
    // Every fourth byte is alpha and stays 255; the others jump about so that the picture
    // compresses badly. Byte 8, for example, is 8 * 37 % 251 = 45, and byte 7 is an alpha byte.
    for (std::size_t i = 0; i < busy.rgba.size(); ++i) busy.rgba[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i * 37 % 251);
    ASSERT_TRUE(eng::sdl::saveJpegFile(busy, (in / "whole.jpg").string(), 95));
    ASSERT_TRUE(eng::sdl::savePngFile(busy, (in / "whole.png").string()));
    const std::string jpeg = eng::readFile(in / "whole.jpg").value();
    const std::string png = eng::readFile(in / "whole.png").value();
    struct Case {
        const char* file;
        std::string bytes;
    };
    // Covers a file with no bytes, JPEG and PNG files that begin properly but break off, and plain
    // text under a picture's name. A good start or the right extension must not be enough.
    const std::vector<Case> cases = {
        {"empty.jpg", ""},
        {"cut.jpg", jpeg.substr(0, jpeg.size() * 3 / 4)},
        {"headers-only.jpg", jpeg.substr(0, 200)},
        {"cut.png", png.substr(0, png.size() / 2)},
        {"letter.jpg", "Dear camera, this is not a picture."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeBytes(in / c.file, c.bytes);
        useOptions((in / c.file).string(), std::nullopt);
        leaveOldDestination();
        capture();
        app.frames(1);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(*answer);
        EXPECT_TRUE(oldDestinationKept());
    }
    // Lists the destination's whole folder after all the failed captures. The sources lie in
    // another folder, so a second name here could only be a leftover. A test step that puts its
    // own file into this directory would break the check.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(destination().parent_path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, (std::vector<std::string>{"camerashot.jpg"})) << "no temporary file stays behind";

    // The whole files go through.
    useOptions((in / "whole.jpg").string(), std::nullopt);
    capture();
    app.frames(1);
    EXPECT_TRUE(answer && *answer);
}

TEST_F(CameraTest, PictureTakenSidewaysIsStoredUpright) {
    // Stored 40 x 20 with red on top; orientation 6 says turn it a quarter clockwise to view.
    eng::Bitmap sideways = solid(40, 20, kBlue);
    // Paints rows 0 to 9 of 20 red. The one-pixel bitmap is a temporary that lives until the copy
    // is done, so the pointer into it stays valid.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x) std::copy_n(solid(1, 1, kRed).pixel(0, 0), 4, sideways.pixel(x, y));
    const fs::path plain = folder("in") / "plain.jpg";
    ASSERT_TRUE(eng::sdl::saveJpegFile(sideways, plain.string(), 95));
    const fs::path tagged = folder("in") / "tagged.jpg";
    writeBytes(tagged, testpictures::withOrientation(eng::readFile(plain).value(), 6));

    // Loads the tagged file directly first, then sends it through the camera below, so a failure
    // shows whether loading or storing lost the turn.
    auto decoded = app.rt().loadPicture(tagged, {});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 20);
    EXPECT_EQ(decoded->height, 40);
    // A quarter turn clockwise moves a stored pixel (x, y) to (19 - y, x). Red rows 0 to 9 become
    // columns 10 to 19, so column 15 is red and column 4, once row 15, is blue. Both lie well away
    // from the edge between the colours, where JPEG blurs.
    EXPECT_TRUE(near(decoded->pixel(15, 20), kRed)) << "the top went to the right";
    EXPECT_TRUE(near(decoded->pixel(4, 20), kBlue));

    eng::installCameraDouble(cameraTaking(tagged));
    capture();
    app.frames(1);
    ASSERT_TRUE(answer && *answer);
    auto b = stored();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width, 20);
    EXPECT_EQ(b->height, 40);
    EXPECT_TRUE(near(b->pixel(15, 20), kRed));
    EXPECT_TRUE(near(b->pixel(4, 20), kBlue));
}

TEST_F(CameraTest, PictureLargerThanTheLargestTextureIsScaledDownToIt) {
    const int largest = app.rt().backend().maxTextureSize();
    // A quarter wider than allowed, so fitting it scales both sides by 4/5 and the height goes
    // from 10 to 8. With a limit of 4096, 5120 x 10 becomes 4096 x 8.
    const fs::path wide = picture(folder("in") / "wide.png", largest + largest / 4, 10, kGreen);
    eng::installCameraDouble(cameraTaking(wide));
    capture();
    app.frames(1);
    ASSERT_TRUE(answer && *answer);
    auto b = stored();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width, largest);
    EXPECT_EQ(b->height, 8);
    EXPECT_TRUE(near(b->pixel(largest / 2, 4), kGreen));
    // The stored picture must also be accepted as a texture, which is what the limit is for.
    EXPECT_NE(app.rt().makeTexture(*b), nullptr);
}

// The desktop's photo library over a folder made here.
class PickerTest : public CameraTest {
protected:
    fs::path library;
    // Both stay 0 as long as the open picker keeps touches and keys from the scene below it.
    int sceneTouches = 0, sceneKeys = 0;

    // Lays a rectangle over the whole 480 x 320 scene and adds a key handler. Both report input as
    // handled, so anything the picker let through would be counted here.
    void SetUp() override {
        library = folder("Pictures");
        auto scene = eng::newRect(nullptr, 240, 160, 480, 320);
        scene->setTouchListener([this](const eng::TouchEvent&) {
            ++sceneTouches;
            return true;
        });
        app.rt().addKeyHandler([this](const eng::KeyEvent&) {
            ++sceneKeys;
            return true;
        });
        useOptions(std::nullopt, library.string());
    }

    // Pictures 1..n, each its own shade of red, so the stored one tells which was picked.
    void fill(int n) {
        // The number is padded to two digits so that order by name is order by number: photo02
        // comes before photo10. The tests rely on this to match "picker picture 10" with
        // shade(10).
        for (int i = 1; i <= n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "photo%02d.png", i);
            picture(library / name, 60, 40, shade(i));
        }
    }
    // Neighbours differ by 6 in red, so a tolerance of 2 tells them apart: shade(2) has red 12 and
    // accepts 10 to 14, while shade(3) has 18. The largest grid used, 40 pictures, reaches 240,
    // still within a byte.
    static Rgb shade(int i) { return Rgb{i * 6, 100, 120}; }

    // Carries the object's own origin through its world transform, so the result follows
    // scrolling. Searches the overlay, where the picker lives, and gives nothing when the name
    // isn't there.
    std::optional<std::pair<float, float>> centreOf(const std::string& name) {
        eng::Object* o = findLast(app.rt().overlay(), name);
        if (!o) return std::nullopt;
        std::pair<float, float> p;
        eng::worldTransform(*o).apply(0, 0, p.first, p.second);
        return p;
    }

    // A failed ASSERT leaves only this helper, so the test that called it runs on without the tap.
    void tapOn(const std::string& name) {
        auto p = centreOf(name);
        ASSERT_TRUE(p) << name;
        app.tap(p->first, p->second);
    }

};

TEST_F(PickerTest, ShowsTheFolderPicturesAndATapPicksOne) {
    fill(3);
    writeBytes(library / "notes.txt", "not a picture");
    // Has a picture's extension but a name starting with a dot. Together with the notes it would
    // make tiles 4 and 5 if it weren't passed over.
    writeBytes(library / ".hidden.png", "");
    EXPECT_TRUE(eng::photoLibraryAvailable());
    pick();
    EXPECT_TRUE(eng::pickerOpen());
    app.frames(4);
    for (int i = 1; i <= 3; ++i) {
        auto* tile = static_cast<eng::Group*>(findLast(app.rt().overlay(), "picker picture " + std::to_string(i)));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->numChildren(), 2u) << "placeholder and thumbnail";
    }
    EXPECT_EQ(findLast(app.rt().overlay(), "picker picture 4"), nullptr);

    tapOn("picker picture 2");
    app.frames(1);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(*answer);
    EXPECT_FALSE(eng::pickerOpen());
    auto b = stored();
    ASSERT_TRUE(b);
    EXPECT_TRUE(near(b->pixel(30, 20), shade(2), 2));
    EXPECT_EQ(sceneTouches, 0);
}

TEST_F(PickerTest, BackControlAndBackKeyCloseWithoutAPicture) {
    fill(2);
    // Both ways out must do the same: answer false, close the picker and leave the old destination
    // alone.
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "back control");
        leaveOldDestination();
        pick();
        app.frames(1);
        if (byKey) {
            app.backKey();
        } else {
            tapOn("picker back");
        }
        app.frames(1);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(*answer);
        EXPECT_FALSE(eng::pickerOpen());
        EXPECT_TRUE(oldDestinationKept());
    }
    EXPECT_EQ(sceneTouches, 0);
    // The back key must end at the picker. Reaching the scene's handler would raise this count,
    // and falling through to the app could ask it to exit.
    EXPECT_EQ(sceneKeys, 0);
    EXPECT_FALSE(app.rt().exitRequested());
}

TEST_F(PickerTest, DragScrollsWithoutPickingAndATapThenPicksWhatIsUnderTheFinger) {
    fill(40);  // ten rows of four
    pick();
    app.frames(2);
    ASSERT_GT(centreOf("picker picture 40")->second, 320) << "the last row starts below the screen";

    auto& rt = app.rt();
    // Each drag moves the finger from 290 up to 50 in steps of 20, one event a frame, which is 240
    // units. Four of them are needed to bring the tenth row up from below the screen.
    for (int drag = 0; drag < 4; ++drag) {
        rt.queueTouch(eng::Phase::Began, 240, 290);
        app.frames(1);
        for (float y = 270; y >= 50; y -= 20) {
            rt.queueTouch(eng::Phase::Moved, 240, y);
            app.frames(1);
        }
        rt.queueTouch(eng::Phase::Ended, 240, 50);
        app.frames(1);
    }
    EXPECT_FALSE(answer) << "a drag picks nothing";
    EXPECT_TRUE(eng::pickerOpen());

    // Leaves time after the last drag before the checks, since the last tile's thumbnail is
    // expected only once the tile is near the screen.
    app.frames(30);
    auto* last = static_cast<eng::Group*>(findLast(rt.overlay(), "picker picture 40"));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->visible);
    EXPECT_EQ(last->numChildren(), 2u) << "its thumbnail came once it neared the screen";
    // The screen ends at 320, so the tile's centre must lie at least 40 units above the bottom
    // edge, where the tap below can hit it.
    EXPECT_LT(centreOf("picker picture 40")->second, 320 - 40) << "scrolled into view";
    tapOn("picker picture 40");
    app.frames(1);
    ASSERT_TRUE(answer && *answer);
    auto b = stored();
    ASSERT_TRUE(b);
    // Shows that the tap was matched against the scrolled grid: a hit test that ignored scrolling
    // would pick another shade.
    EXPECT_TRUE(near(b->pixel(30, 20), shade(40), 2));
    EXPECT_EQ(sceneTouches, 0);
}

// A finger that moves no more than 10 units either way is a tap and picks
// what it lifts on; further, it is a drag, which scrolls up and down only.
TEST_F(PickerTest, AMoveOfMoreThanTenUnitsScrollsAndPicksNothing) {
    fill(40);
    struct Case {
        float dx, dy;
        bool picks;
    };
    // The limit holds for each axis by itself and 10 still counts as a tap: {10, -10} picks
    // although the finger went about 14 units. {12, 0} and {-11, 4} are drags by their sideways
    // part alone, so they must not pick even though the grid stays put.
    const Case cases[] = {{0, -8, true}, {10, -10, true}, {0, -12, false}, {12, 0, false}, {-11, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("dx " + std::to_string(c.dx) + " dy " + std::to_string(c.dy));
        pick();
        app.frames(2);
        const auto before = centreOf("picker picture 6");
        ASSERT_TRUE(before);
        auto& rt = app.rt();
        rt.queueTouch(eng::Phase::Began, before->first, before->second);
        app.frames(1);
        rt.queueTouch(eng::Phase::Moved, before->first + c.dx, before->second + c.dy);
        app.frames(1);
        // The grid starts at its top, so it can follow the finger up but not down: {0, -12} moves
        // the tile by -12, while {-11, 4} gives min(4, 0) = 0. A tap must not move it at all.
        EXPECT_FLOAT_EQ(centreOf("picker picture 6")->second, before->second + (c.picks ? 0 : std::min(c.dy, 0.0f)))
            << "a drag scrolls with the finger, within the grid";
        rt.queueTouch(eng::Phase::Ended, before->first + c.dx, before->second + c.dy);
        app.frames(1);
        // Has to be checked before the picker is closed below, because closing it with the back
        // key answers as well.
        EXPECT_EQ(answer.has_value(), c.picks);
        if (c.picks) {
            EXPECT_TRUE(*answer);
            auto b = stored();
            ASSERT_TRUE(b);
            EXPECT_TRUE(near(b->pixel(30, 20), shade(6), 2));
        } else {
            EXPECT_TRUE(eng::pickerOpen());
            app.backKey();
            app.frames(1);
        }
        EXPECT_FALSE(eng::pickerOpen());
    }
    EXPECT_EQ(sceneTouches, 0);
}

// Names come from the folder and are only shown; a link in it that leads
// out of the folder is not offered at all.
TEST_F(PickerTest, OffersOnlyPicturesThatLieInTheFolder) {
    fill(1);
    const fs::path outside = picture(folder("Private") / "secret.png", 20, 20, kRed);
    // Three links, two of which lead out: away.png to a picture, elsewhere.jpg to a folder with a
    // picture's extension. again.png points at a picture inside the folder, so it is offered under
    // its own name.
    fs::create_symlink(outside, library / "away.png");
    fs::create_symlink(library / "photo01.png", library / "again.png");
    fs::create_symlink(folder("Private"), library / "elsewhere.jpg");
    std::vector<std::string> offered;
    for (const fs::path& p : eng::picturesIn(library)) offered.push_back(p.filename().string());
    EXPECT_EQ(offered, (std::vector<std::string>{"again.png", "photo01.png"}));
}

// The library is there when its folder is: an empty one shows an empty
// picker, whose back control answers "not completed".
TEST_F(PickerTest, AMissingFolderIsNoLibraryAndAnEmptyOneOpensAnEmptyPicker) {
    writeBytes(folder("OnlyNotes") / "notes.txt", "not a picture");
    struct Case {
        fs::path folder;
        bool available;
    };
    // The missing folder is only named, while folder() creates the empty one. The folder holding
    // just notes shows that being available depends on the folder, not on pictures in it.
    for (const Case& c : {Case{app.root() / "Missing", false}, Case{folder("Empty"), true},
                          Case{app.root() / "OnlyNotes", true}}) {
        SCOPED_TRACE(c.folder.string());
        useOptions(std::nullopt, c.folder.string());
        EXPECT_EQ(eng::photoLibraryAvailable(), c.available);
        pick();
        EXPECT_EQ(eng::pickerOpen(), c.available);
        app.frames(1);
        if (c.available) {
            EXPECT_EQ(findLast(app.rt().overlay(), "picker picture 1"), nullptr);
            // With the picker open, a frame alone must not answer; only the back control does.
            // Without a library no picker opens, and that same frame brings the refusal.
            EXPECT_FALSE(answer);
            tapOn("picker back");
            app.frames(1);
        }
        ASSERT_TRUE(answer);
        EXPECT_FALSE(*answer);
        EXPECT_FALSE(eng::pickerOpen());
    }
}

TEST(PicturesFolder, UserDirsEntryIsRead) {
    const fs::path home = "/home/ada";
    struct Case {
        const char* text;
        std::optional<fs::path> expected;
    };
    // $HOME is replaced by the home passed in, and "$HOME/" gives the home itself without a
    // trailing slash. Leading blanks are allowed, but a comment, a relative path, a missing
    // closing quote or another key gives nothing. These are only texts, so none of the folders has
    // to exist.
    const std::vector<Case> cases = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home / "Bilder"},
        {"  XDG_PICTURES_DIR=\"/srv/photos\"", fs::path("/srv/photos")},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", home},
        {"# XDG_PICTURES_DIR=\"$HOME/Old\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"relative/path\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOME/unterminated\n", std::nullopt},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(eng::picturesDirFromUserDirs(c.text, home), c.expected);
    }
}

TEST(PicturesFolder, OptionThenEnvironmentThenUserDirsThenHome) {
    const eng::AppOptions saved = eng::appOptions();
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("jigwell-pictures-" + std::to_string(::getpid()));
    fs::create_directories(root / "config");
    writeBytes(root / "config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    // The cases below hold bare pointers into these strings, so the strings must outlive the cases
    // and stay unchanged.
    const std::string home = (root / "home").string(), config = (root / "config").string();
    // This folder is never created, so there is no user-dirs file to find and the last case falls
    // through to the home's Pictures.
    const std::string noConfig = (root / "noconfig").string();
    struct Case {
        const char* name;
        std::optional<std::string> option;
        const char* variable;
        const char* configHome;
        fs::path expected;
    };
    // Going down, each case takes away the source that won before, while the weaker ones stay in
    // place. The first has all of them set and must still follow the option.
    const std::vector<Case> cases = {
        {"--pictures", "/opt/pics", "/env/pics", config.c_str(), "/opt/pics"},
        {"XDG_PICTURES_DIR", std::nullopt, "/env/pics", config.c_str(), "/env/pics"},
        {"user-dirs file", std::nullopt, nullptr, config.c_str(), fs::path(home) / "Fotos"},
        {"nothing set", std::nullopt, nullptr, noConfig.c_str(), fs::path(home) / "Pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::AppOptions o = saved;
        o.pictures = c.option;
        eng::setAppOptions(o);
        ScopedVariable homeVar("HOME", home.c_str());
        ScopedVariable pictures("XDG_PICTURES_DIR", c.variable);
        ScopedVariable configVar("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(eng::picturesFolder(), c.expected);
    }
    // This test doesn't use the fixture, so it has to put the options back itself, or later tests
    // would see the last case's.
    eng::setAppOptions(saved);
    std::error_code ignored;
    // With an error code given, a failed clean-up doesn't throw and so can't fail the test.
    fs::remove_all(root, ignored);
}

}  // namespace
