// Journeys: the built game run headless from a first launch, driven by
// scripts, checked by the files it leaves, its dumps and its screenshots.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/bitmap.h"
#include "engine/files.h"
#include "engine/sdl/sdl_backend.h"
#include "play/pieces.h"
#include "tests/picture_fixtures.h"
#include "tests/pictures.h"
#include "tests/journey_scripts.h"
#include "tests/scratch.h"
#include "shell/translations.h"

namespace fs = std::filesystem;
using namespace journey;

// Every edition with store links asks for a rating at the third launch.
constexpr bool kAsksForRating = buildsettings::edition != "other";

namespace {

class Journey : public ::testing::Test {
protected:

    fs::path file(const std::string& name) const { return root_ / name; }
    fs::path data() const { return root_ / "data"; }
    fs::path documents() const { return data() / "documents"; }

    // One launch of the game; returns its exit status. stderr is kept for the failure message.
    int launch(const std::string& script, int frames, const std::string& extra = "") {
        return launchUnder("", script, frames, extra);
    }
    // The same with file permissions binding the game even when the tests run as root.
    int launchBoundByPermissions(const std::string& script, int frames) {
        return launchUnder(geteuid() == 0 ? "setpriv --bounding-set -dac_override,-dac_read_search,-fowner " : "",
                           script, frames, "");
    }
    int launchUnder(const std::string& prefix, const std::string& script, int frames, const std::string& extra) {
        const fs::path scriptFile = file("script.txt");
        std::ofstream(scriptFile) << script;
        const std::string cmd = prefix + std::string(JIGWELL_BINARY) + " --headless --window 960x640 --frames " +
                                std::to_string(frames) + " --script " + scriptFile.string() + " --data-dir " +
                                data().string() + " " + extra + " >/dev/null 2>" + file("stderr.txt").string();
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string errors() const { return eng::readFile(file("stderr.txt")).value_or(""); }

    nlohmann::json json(const fs::path& path) const {
        const auto text = eng::readFile(path);
        return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    }
    nlohmann::json settings() const { return json(documents() / "settings.box.json"); }
    std::optional<std::string> ratingState() const { return eng::readFile(documents() / "rating.data"); }

private:
    ScratchFolder folder_{"jigwell-journey"};
    const fs::path& root_ = folder_.path();
};

TEST_F(Journey, FirstLaunchShowsTheSplashThenTheHomeSceneAndLeavesTheDefaults) {
    const std::string script = "wait 10\nshot " + file("early.png").string() + "\nwait 50\ndump " +
                               file("splash.json").string() + "\nshot " + file("splash.png").string() +
                               "\nwait 110\ndump " + file("home.json").string() + "\n";
    ASSERT_EQ(launch(script, 200), 0) << errors();

    const nlohmann::json splash = json(file("splash.json"));
    EXPECT_TRUE(splash["scene"].is_null());
    EXPECT_TRUE(anyImage(splash["stage"], "splasheyes.png"));
    const nlohmann::json home = json(file("home.json"));
    EXPECT_EQ(home["scene"], "title");
    EXPECT_FALSE(anyImage(home["stage"], "splashscreen.jpg"));
    EXPECT_TRUE(anyImage(home["stage"], "titlepage.jpg"));
    // A second after the home screen: the one-time notice, recorded at once.
    ASSERT_EQ(home["alerts"].size(), 1u);
    EXPECT_EQ(home["alerts"][0]["title"], "New Feature");

    const nlohmann::json box = settings();
    EXPECT_EQ(box["puzzleplace"], 100);
    EXPECT_EQ(box["numberofpieces"], 9);
    EXPECT_EQ(box["puzzleactive20"], false);
    EXPECT_EQ(box["margin"], 40);
    EXPECT_EQ(box["filmnotice"], true);
    EXPECT_EQ(ratingState(), kAsksForRating ? "1" : "0") << "one launch counted, or never to ask";

    // By 2000 ms the face has faded in where there was only backdrop at first:
    // content (44..86, 62..101) is (88..172, 124..202) on a 960 x 640 screen.
    const auto early = eng::sdl::decodeImageFile(file("early.png").string());
    const auto faced = eng::sdl::decodeImageFile(file("splash.png").string());
    ASSERT_TRUE(early && faced);
    int changed = 0;
    for (int y = 124; y < 202; ++y)
        for (int x = 88; x < 172; ++x)
            for (int c = 0; c < 3; ++c)
                if (std::abs(early->pixel(x, y)[c] - faced->pixel(x, y)[c]) > 60) ++changed;
    EXPECT_GT(changed, 100);
}

// The edition without store links has no store to rate in and never asks.
TEST_F(Journey, ThirdLaunchAsksForARatingInTheLocalesLanguage) {
    const std::string toHome = "wait 170\n";
    ASSERT_EQ(launch(toHome, 170, "--locale fr_FR"), 0) << errors();
    ASSERT_EQ(launch(toHome, 170, "--locale fr_FR"), 0) << errors();
    EXPECT_EQ(ratingState(), kAsksForRating ? "2" : "0");

    ASSERT_EQ(launch("wait 140\ndump " + file("third.json").string() + "\n", 150, "--locale fr_FR"), 0) << errors();
    const nlohmann::json third = json(file("third.json"));
    if (!kAsksForRating) {
        EXPECT_TRUE(third["alerts"].empty()) << third["alerts"].dump();
        EXPECT_EQ(ratingState(), "0");
        return;
    }
    ASSERT_EQ(third["alerts"].size(), 1u);
    EXPECT_EQ(third["alerts"][0]["title"], shell::translate("Enjoying Pelluna Puzzles?", "fr"));
    EXPECT_EQ(third["alerts"][0]["buttons"][1], shell::translate("Remind Me Later", "fr"));
    EXPECT_EQ(third["scene"], "title");
    EXPECT_EQ(ratingState(), "2") << "unanswered, the prompt stays due";

    ASSERT_EQ(launch("wait 140\nclick 2\nwait 5\n", 150, "--locale fr_FR"), 0) << errors();
    EXPECT_EQ(ratingState(), "0");
}

// A puzzle in slot 1 over the box a first launch made.
void putPuzzleInSlotOne(const fs::path& documents, nlohmann::json box) {
    eng::Bitmap photo(385, 320);
    for (std::size_t i = 0; i < photo.rgba.size(); i += 4) {
        photo.rgba[i] = 200, photo.rgba[i + 1] = 40, photo.rgba[i + 2] = 40, photo.rgba[i + 3] = 255;
    }
    ASSERT_TRUE(eng::sdl::saveJpegFile(photo, (documents / "photo1.jpg").string(), 90));
    box["puzzleactive1"] = true;
    ASSERT_TRUE(eng::writeFileAtomically(documents / "settings.box.json", box.dump()));
}

// A Linux locale names a region, not a script; the region's script is chosen.
TEST_F(Journey, AChineseDesktopLocaleSpeaksChineseInItsRegionsScript) {
    const std::pair<const char*, const char*> cases[] = {{"zh_TW.UTF-8", "zh-Hant"}, {"zh_CN.UTF-8", "zh-Hans"}};
    for (const auto& [locale, language] : cases) {
        SCOPED_TRACE(locale);
        fs::remove_all(data());
        const std::string environment = std::string("env LC_ALL= LC_MESSAGES= LANG=") + locale + " ";
        ASSERT_EQ(launchUnder(environment, "wait 170\ndump " + file("home.json").string() + "\n", 171, ""), 0)
            << errors();
        const nlohmann::json home = json(file("home.json"));
        // The two scripts write "Parents" apart: 家长 and 家長.
        EXPECT_TRUE(placeOf(home["stage"], "text", shell::translate("Parents", language))) << "the home screen speaks it";
    }
}

TEST_F(Journey, TapOnAFilledSlotOpensItsPuzzle) {
    // A first launch makes the box; then a photo is put into slot 1.
    ASSERT_EQ(launch("wait 10\n", 10), 0) << errors();
    putPuzzleInSlotOne(documents(), settings());

    // The one-time notice comes first; its OK closes it.
    const std::string script = "wait 170\nclick 1\nwait 1\nshot " + file("home.png").string() +
                               "\npress 100 161\nwait 1\nrelease 104 161\nwait 10\ndump " +
                               file("after.json").string() + "\n";
    ASSERT_EQ(launch(script, 200), 0) << errors();

    // The slot photo is drawn at slot 1's place: (100, 161) is (200, 322) on a 960 x 640 screen.
    const auto shot = eng::sdl::decodeImageFile(file("home.png").string());
    ASSERT_TRUE(shot);
    const std::uint8_t* centre = shot->pixel(200, 322);
    EXPECT_NEAR(centre[0], 200, 16);
    EXPECT_NEAR(centre[1], 40, 16);
    EXPECT_NEAR(centre[2], 40, 16);

    EXPECT_EQ(json(file("after.json"))["scene"], "puzzle1");
    EXPECT_EQ(settings()["puzzlepick"], 1);
    EXPECT_EQ(settings()["puzzleplace"], 100);
}

TEST_F(Journey, AReadOnlyDataFolderStillPlaysAndSaysWhyOnce) {
    ASSERT_EQ(launch("wait 10\n", 10), 0) << errors();
    putPuzzleInSlotOne(documents(), settings());
    const auto before = eng::readFile(documents() / "settings.box.json");
    fs::permissions(documents(), fs::perms::owner_read | fs::perms::owner_exec);

    // The one-time notice comes first; its OK closes it.
    const std::string script = "wait 170\nclick 1\nwait 1\npress 100 161\nwait 1\nrelease 104 161\nwait 10\ndump " +
                               file("after.json").string() + "\n";
    const int status = launchBoundByPermissions(script, 200);
    fs::permissions(documents(), fs::perms::owner_all);
    ASSERT_EQ(status, 0) << errors();
    EXPECT_EQ(json(file("after.json"))["scene"], "puzzle1");
    EXPECT_EQ(eng::readFile(documents() / "settings.box.json"), before);
    const std::string said = errors();
    const std::string line = "cannot save " + (documents() / "settings.box.json").string();
    const auto first = said.find(line);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "said once per cause:\n" << said;
}

TEST_F(Journey, WhatASaveCutShortLeftIsGoneAtTheNextStart) {
    ASSERT_EQ(launch("wait 10\n", 10), 0) << errors();
    const fs::path leftovers[] = {documents() / ".settings.box.json.tmp-k9Qz2a", documents() / ".photo4.jpg.tmp-0aB1cD",
                                  data() / "tmp" / ".camerashot.jpg.tmp-Zz9Yy8"};
    for (const fs::path& leftover : leftovers) {
        fs::create_directories(leftover.parent_path());
        std::ofstream(leftover) << "{\"puzzlepl";
    }
    const auto box = settings();
    ASSERT_EQ(launch("wait 10\n", 10), 0) << errors();
    for (const fs::path& leftover : leftovers) EXPECT_FALSE(fs::exists(leftover)) << leftover;
    EXPECT_EQ(settings(), box);
}

// Making puzzles as a new user does: the camera is a photograph given by
// --camera, the photo library a folder given by --pictures.
class MakingAPuzzle : public Journey {
protected:
    std::string dump(const std::string& name) const { return journey::dump(file(name).string()); }
    // The whole script played, and a frame more.
    int run(const std::string& script, const std::string& extra) { return launch(script, journey::framesOf(script), extra); }

    fs::path landscape() { return pictures() / "flower.jpg"; }
    fs::path portrait() { return pictures() / "ladybird.jpg"; }
    fs::path pictures() {
        const fs::path dir = file("pictures");
        if (!fs::exists(dir)) {
            fs::create_directories(dir);
            testpictures::photoCut(testpictures::kFlower, 1600, 1200, dir / "flower.jpg");
            testpictures::photoCut(testpictures::kLadyBird, 1200, 1600, dir / "ladybird.jpg");
        }
        return dir;
    }

    // A landscape, its left half red and its right half blue, whose EXIF
    // block says the camera was held upright: turned a quarter one way or the
    // other, it is a portrait with a red or a blue top.
    fs::path heldUpright(int orientation) {
        const fs::path path = file("turned" + std::to_string(orientation) + ".jpg");
        const pictures::Bytes exif = pictures::exifOrientation(orientation);
        pictures::JpegOptions options;
        options.width = 1600, options.height = 1200;
        options.app1 = &exif;
        EXPECT_TRUE(pictures::writeJpegFile(path, options, [](int, std::span<std::uint8_t> row) {
            for (std::size_t i = 0; i < row.size(); i += 3) {
                const bool left = i / 3 < 800;
                row[i] = left ? kRed[0] : kBlue[0], row[i + 1] = left ? kRed[1] : kBlue[1];
                row[i + 2] = left ? kRed[2] : kBlue[2];
            }
        }));
        return path;
    }
    static constexpr std::uint8_t kRed[3] = {220, 30, 30}, kBlue[3] = {30, 30, 220};

    // Past the splash, with the one-time notice already seen and stored pictures allowed or not.
    void firstLaunch(bool photoaccess) {
        ASSERT_EQ(launch("wait 10\n", 10), 0) << errors();
        nlohmann::json box = settings();
        box["filmnotice"] = true;
        box["photoaccess"] = photoaccess;
        ASSERT_TRUE(eng::writeFileAtomically(documents() / "settings.box.json", box.dump()));
        // Already answered, so the rating prompt never comes between the taps.
        ASSERT_TRUE(eng::writeFileAtomically(documents() / "rating.data", "10"));
    }
    // The same from nothing, for a second run of one journey.
    void freshLaunch(bool photoaccess) {
        fs::remove_all(data());
        firstLaunch(photoaccess);
    }

    std::optional<eng::Bitmap> photo(int slot) const {
        return eng::sdl::decodeImageFile((documents() / ("photo" + std::to_string(slot) + ".jpg")).string());
    }
};

// This journey and the next two are played in the Samsung edition and the one
// without store links as well (scripts/editions.sh), so they rely on nothing
// an edition changes: they never tap the advert or the parents' button, and
// the notice and the rating prompt were answered before.

// The camera's photo as it was held: a landscape stays level; a portrait,
// whether by its shape or by its EXIF orientation, is stored turned, its top
// to the left, shown upright on the strip and played in the sideways layout.
TEST_F(MakingAPuzzle, APhotoFromTheCameraIsFramedSavedShownAndPlayed) {
    enum class Top { photograph, red, blue };  // what the upright picture has at its top
    struct Case {
        const char* name;
        int orientation;  // 0: a photograph without an EXIF block
        bool portrait, sideways;
        Top top;
        float slotRotation, arrowX, arrowY, arrowRotation;
    };
    const Case cases[] = {
        {"level", 0, false, false, Top::photograph, 0, 443, 301, 0},
        {"portrait by its shape", 0, true, true, Top::photograph, 90, 443, 19, -90},
        {"EXIF turned right", 6, false, true, Top::red, 90, 443, 19, -90},
        {"EXIF turned left", 8, false, true, Top::blue, 90, 443, 19, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshLaunch(false);
        const fs::path camera = c.orientation ? heldUpright(c.orientation) : c.portrait ? portrait() : landscape();
        const std::string script = opening(c.sideways) + dump("home.json") + tapFirstPlace + "wait 40\n" + dump("play.json");
        ASSERT_EQ(run(script, "--camera " + camera.string()), 0) << errors();

        const nlohmann::json box = settings();
        EXPECT_EQ(box["puzzleactive2"], true);
        EXPECT_EQ(box["puzzlerotate2"], c.sideways);
        EXPECT_EQ(box["puzzlepick"], 2);
        const auto saved = photo(2);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->width, 770) << "385 x 320 units at 2 pixels a unit, turned or not";
        EXPECT_EQ(saved->height, 640);
        if (c.top != Top::photograph) {
            // Turned, the upright top lies on the photo's left.
            const std::uint8_t* top = c.top == Top::red ? kRed : kBlue;
            const std::uint8_t* bottom = c.top == Top::red ? kBlue : kRed;
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_NEAR(saved->pixel(100, 320)[channel], top[channel], 40) << "channel " << channel;
                EXPECT_NEAR(saved->pixel(670, 320)[channel], bottom[channel], 40) << "channel " << channel;
            }
        }

        const nlohmann::json home = json(file("home.json"));
        EXPECT_EQ(home["scene"], "title");
        const nlohmann::json* slot = objectNamed(home["stage"], "slot2");
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ((*slot)["file"], "photo2.jpg");
        EXPECT_EQ((*slot)["rotation"], c.slotRotation);
        const nlohmann::json play = json(file("play.json"));
        EXPECT_EQ(play["scene"], "puzzle1");
        EXPECT_TRUE(anyImage(play["stage"], "photo2.jpg")) << "the pieces are cut from the new photo";
        const nlohmann::json* arrow = objectNamed(play["stage"], "backarrow");
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ((*arrow)["x"], c.arrowX);
        EXPECT_EQ((*arrow)["y"], c.arrowY);
        EXPECT_EQ((*arrow)["rotation"], c.arrowRotation);
    }
}

// The opening in languages of other scripts and directions. Each edition is
// a build of its own, so this runs the edition this build makes.
TEST_F(MakingAPuzzle, APhotoFromTheCameraFillsItsSlotInEveryLanguage) {
    for (const char* locale : {"ar", "ja", "ru"}) {
        SCOPED_TRACE(locale);
        freshLaunch(false);
        ASSERT_EQ(run(opening(false) + dump("home.json"), "--camera " + landscape().string() + " --locale " + locale),
                  0)
            << errors();
        EXPECT_EQ(settings()["puzzleactive2"], true);
        const nlohmann::json home = json(file("home.json"));
        EXPECT_EQ(home["scene"], "title");
        EXPECT_TRUE(home["alerts"].empty()) << home["alerts"].dump();
        const std::string parents = shell::translate("Parents", locale);
        EXPECT_NE(parents, "Parents");
        EXPECT_TRUE(placeOf(home["stage"], "text", parents)) << "the home screen speaks the language";
        const nlohmann::json* slot = objectNamed(home["stage"], "slot2");
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ((*slot)["file"], "photo2.jpg");
    }
}

// With the strip slid a slot and a half along, slot 3 stands at the strip's
// first place; its puzzle is made there and played by dragging every piece
// from where the tray dealt it to its target. A first run finds the tray in
// a dump; a second, from nothing again, deals the same.
TEST_F(MakingAPuzzle, APuzzleIsPlayedToTheEndAndTheArrowGoesBackToTheStripWhereItWas) {
    firstLaunch(false);
    const std::string camera = "--camera " + landscape().string();
    const std::string slide = "press 500 161\nwait 1\nmove 400 161\nwait 1\nmove 300 161\nwait 1\nrelease 300 161\nwait 30\n";
    const std::string toPlay = "wait 170\n" + slide + tapFirstPlace + slideAndAccept(false) + dump("home.json") + tapFirstPlace +
                               "wait 40\n";
    ASSERT_EQ(run(toPlay + dump("play.json"), camera), 0) << errors();
    const nlohmann::json dealt = json(file("play.json"));
    EXPECT_TRUE(anyImage(dealt["stage"], "photo3.jpg"));
    const auto drags = dragsToTheTargets(dealt["stage"], 9);
    ASSERT_TRUE(drags) << "every piece dealt";

    freshLaunch(false);
    const std::string script = toPlay + *drags + "wait 10\n" + dump("done.json") + tap(443, 301) + "wait 40\n" +
                               dump("back.json");
    ASSERT_EQ(run(script, camera), 0) << errors();
    const nlohmann::json done = json(file("done.json"));
    const play::PieceTable& table = play::pieceTable(9);
    EXPECT_EQ(done["scene"], "puzzle1");
    for (int k = 1; k <= 9; ++k) {
        const auto place = placeOf(done["stage"], "name", "piece" + std::to_string(k));
        ASSERT_TRUE(place);
        EXPECT_EQ(place->first, table.piece(k).targetPoint.x) << "piece " << k << " placed";
        EXPECT_EQ(place->second, table.piece(k).targetPoint.y) << "piece " << k << " placed";
    }
    const nlohmann::json back = json(file("back.json"));
    EXPECT_EQ(back["scene"], "title");
    const auto before = placeOf(json(file("home.json"))["stage"], "name", "slot3");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->first, 300) << "slot 3 at the strip's first place";
    EXPECT_EQ(placeOf(back["stage"], "name", "slot3"), before) << "the strip stands where it stood";
}

// A parent deletes the puzzle just made; its photo file stays.
TEST_F(MakingAPuzzle, AParentDeletesAPuzzleAndTheHomeScreenShowsItsSlotEmpty) {
    firstLaunch(false);
    const std::string script = opening(false) + throughTheGate + dump("parents.json") + tap(420, 256) + "wait 31\n" +
                               tap(80, 240) + "click 1\nwait 2\n" + tap(460, 20) + "wait 40\n" + dump("home.json");
    ASSERT_EQ(run(script, "--camera " + landscape().string()), 0) << errors();
    EXPECT_EQ(json(file("parents.json"))["scene"], "credits2");
    EXPECT_EQ(settings()["puzzleactive2"], false);
    const nlohmann::json home = json(file("home.json"));
    EXPECT_EQ(home["scene"], "title");
    const nlohmann::json* slot = objectNamed(home["stage"], "slot2");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ((*slot)["file"], "puz2.jpg");
    EXPECT_TRUE(fs::exists(documents() / "photo2.jpg"));
}

// A confirmed delete and the photo switch are kept however the game is left:
// by the back key, or closed where the parent was.
TEST_F(MakingAPuzzle, WhatAParentChangedOutlivesEveryWayOfLeavingTheGame) {
    // The Samsung edition asks before the back key leaves.
    const std::string backKey =
        std::string("key back\nwait 2\n") + (buildsettings::edition == "samsung" ? "click 2\nwait 2\n" : "");
    const std::string deleteSlotTwo = toTheDeleteScene + tap(80, 240) + "click 1\nwait 2\n";
    struct Case {
        const char* name;
        std::string then;  // after the switch
        bool deleted, leavesByItself;
    };
    const Case cases[] = {
        {"the back key in the delete scene", deleteSlotTwo + backKey, true, true},
        {"closed in the delete scene", deleteSlotTwo, true, false},
        {"the back key in the parents' section", backKey, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshLaunch(false);
        fs::remove(file("after.json"));
        const std::string script = opening(false) + throughTheGate + photoAccessSwitch + "click 1\nwait 2\n" + c.then +
                                   "wait 30\n" + dump("after.json");
        ASSERT_EQ(run(script, "--camera " + landscape().string()), 0) << errors();
        EXPECT_EQ(fs::exists(file("after.json")), !c.leavesByItself) << "the back key leaves the game";

        ASSERT_EQ(run(pastTheSplash + dump("home.json"), ""), 0) << errors();
        EXPECT_EQ(settings()["puzzleactive2"], !c.deleted);
        EXPECT_EQ(settings()["photoaccess"], true);
        const nlohmann::json home = json(file("home.json"));
        const nlohmann::json* slot = objectNamed(home["stage"], "slot2");
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ((*slot)["file"], c.deleted ? "puz2.jpg" : "photo2.jpg");
        EXPECT_TRUE(fs::exists(documents() / "photo2.jpg")) << "the photo file stays";
    }
}

// A parent allows stored pictures and sets 12 pieces; a picture from the
// film roll then plays in 12.
TEST_F(MakingAPuzzle, StoredPicturesAllowedByAParentPlayTheCountTheSettingsChose) {
    firstLaunch(false);
    const std::string pictureFolder = "--pictures " + pictures().string();
    const std::string toPicker = "wait 170\n" + std::string(throughTheGate) + tap(300, 250) + "click 1\nwait 2\n" +
                                 tap(34, 154) + "wait 40\n" + openSettings + tap(83, 150) + "wait 5\n" +
                                 saveSettings + tapFirstPlace + "wait 18\n" + tap(340, 162) +
                                 "wait 5\n";
    ASSERT_EQ(run(toPicker + dump("picker.json"), pictureFolder), 0) << errors();
    EXPECT_EQ(settings()["photoaccess"], true);
    EXPECT_EQ(settings()["numberofpieces"], 12);
    const auto thumbnail = placeOf(json(file("picker.json"))["overlay"], "file", "flower.jpg");
    ASSERT_TRUE(thumbnail) << "the picker is open";

    freshLaunch(false);
    const std::string script =
        toPicker + tap(thumbnail->first, thumbnail->second) + slideAndAccept(false) + tapFirstPlace + "wait 40\n" +
        dump("play.json");
    ASSERT_EQ(run(script, pictureFolder), 0) << errors();
    const nlohmann::json play = json(file("play.json"));
    EXPECT_EQ(play["scene"], "puzzle1");
    EXPECT_EQ(settings()["puzzlepick"], 2);
    for (int k = 1; k <= 12; ++k) EXPECT_NE(objectNamed(play["stage"], "piece" + std::to_string(k)), nullptr) << k;
    EXPECT_EQ(objectNamed(play["stage"], "piece13"), nullptr);
}

// The film roll opens the picker over --pictures; a first run finds the
// thumbnail by its file name in a dump, a second picks it there.
TEST_F(MakingAPuzzle, AStoredPortraitIsPickedStoredTurnedAndShownUpright) {
    firstLaunch(true);
    const std::string toPicker =
        "wait 170\n" + std::string(tapFirstPlace) + "wait 18\npress 340 162\nwait 1\nrelease 340 162\nwait 5\n";
    ASSERT_EQ(launch(toPicker + "dump " + file("picker.json").string() + "\n", 210,
                     "--pictures " + pictures().string()),
              0)
        << errors();
    const auto place = placeOf(json(file("picker.json"))["overlay"], "file", "ladybird.jpg");
    ASSERT_TRUE(place) << "the thumbnail is in the dump with its file name";

    const std::string at = std::to_string(place->first) + " " + std::to_string(place->second);
    const std::string script = toPicker + "press " + at + "\nwait 1\nrelease " + at + "\nwait 2\n" +
                               slideAndAccept(true) + "shot " + file("home.png").string() + "\n";
    ASSERT_EQ(launch(script, 310, "--pictures " + pictures().string()), 0) << errors();
    const nlohmann::json box = settings();
    EXPECT_EQ(box["puzzleactive2"], true);
    EXPECT_EQ(box["puzzlerotate2"], true);

    // The photo holds the portrait turned, its top to the left; the strip
    // turns it back. Sideways, slot 2 stands closer to slot 1, at (275, 161),
    // 0.349 of 320 x 385 units upright: the portrait's width whole and the
    // rows the window held.
    const auto shot = eng::sdl::decodeImageFile(file("home.png").string());
    const auto original = eng::sdl::decodeImageFile(portrait().string());
    ASSERT_TRUE(shot && original);
    const float shownWidth = 320 * 0.349f, shownHeight = 385 * 0.349f;
    // The slide left the picture at 220; its rows under the window's left and right edges.
    const float scale = 320.0f / static_cast<float>(original->width);
    const float firstRow = static_cast<float>(original->height) / 2 + (46 - 220) / scale;
    const float lastRow = static_cast<float>(original->height) / 2 + (431 - 220) / scale;
    // Mean colours of 3 x 4 cells, each pixel of the slot on the screen against the portrait's pixel there.
    const int left = static_cast<int>((275 - shownWidth / 2) * 2) + 1;
    const int top = static_cast<int>((161 - shownHeight / 2) * 2) + 1;
    const int width = static_cast<int>(shownWidth * 2) - 2, height = static_cast<int>(shownHeight * 2) - 2;
    for (int cy = 0; cy < 4; ++cy)
        for (int cx = 0; cx < 3; ++cx) {
            double got[3] = {0, 0, 0}, want[3] = {0, 0, 0};
            int n = 0;
            for (int y = top + cy * height / 4; y < top + (cy + 1) * height / 4; ++y)
                for (int x = left + cx * width / 3; x < left + (cx + 1) * width / 3; ++x) {
                    const float u = static_cast<float>(x - left) / static_cast<float>(width);
                    const float v = static_cast<float>(y - top) / static_cast<float>(height);
                    const int px = static_cast<int>(u * static_cast<float>(original->width));
                    const int py = static_cast<int>(firstRow + v * (lastRow - firstRow));
                    for (int c = 0; c < 3; ++c) got[c] += shot->pixel(x, y)[c], want[c] += original->pixel(px, py)[c];
                    ++n;
                }
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c] / n, want[c] / n, 24) << "cell " << cx << ", " << cy << " channel " << c;
        }
}

}  // namespace
