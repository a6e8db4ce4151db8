// Start-up: the splash and its timeline, the app-wide globals, the settings
// box's defaults across launches, the rating prompt through the hand-over,
// and the Samsung edition's back key.
#include "shell/main.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/alerts.h"
#include "engine/box.h"
#include "engine/device.h"
#include "engine/files.h"
#include "engine/links.h"
#include "engine/scenes.h"
#include "headless.h"
#include "tests/scratch.h"
#include "shell/buildsettings.h"
#include "shell/translations.h"

namespace fs = std::filesystem;
using shell::Edition;

namespace {

// The first frame at or after a time on the 30-per-second clock.
int frameAt(double ms) { return static_cast<int>(std::ceil(ms * shell::config::content().fps / 1000.0 - 1e-9)); }

// Set before each test so the language and platform of the machine running the tests never reach
// the expectations. Tests that need another device replace it before they launch.
const eng::DeviceInfo kEnglishDesktop{"Linux", "linux", "6.1.0-18-amd64", "en", "en_US"};

// Returns the first match in the order forEachObject visits, or nullptr when no image under root
// has that file. The walk is not cut short; the check on found makes later matches ignored.
eng::Image* findImage(eng::Object& root, const std::string& file) {
    eng::Image* found = nullptr;
    eng::forEachObject(root, [&](eng::Object& o) {
        // The kind is checked before the cast, since only an object of kind Image may be read as
        // an eng::Image.
        if (!found && o.kind == eng::Kind::Image && static_cast<eng::Image&>(o).file == file)
            found = static_cast<eng::Image*>(&o);
    });
    return found;
}

// Reads the file on disk, not a box held in memory, so it shows what was really saved. No readable
// file gives nullopt. Malformed text throws nothing: the parser returns a discarded value, which
// is not an object, so callers that need the content check for that.
std::optional<nlohmann::json> savedSettings() {
    const auto text = eng::readFile(eng::Box::filePath("settings"));
    if (!text) return std::nullopt;
    return nlohmann::json::parse(*text, nullptr, false);
}

// What the home scene found when it was built.
struct TitleVisit {
    // Counts from the latest launch only, because launch() resets the whole struct.
    int builds = 0;
    // Read while the scene is being built, so a key found here was saved before the hand-over
    // reached the home scene.
    std::optional<nlohmann::json> savedBox;
    std::size_t openAlerts = 0;
    bool splashImagesGone = false;
};

// Launches of the app over one data folder, each on a fresh runtime, as a
// person closing and opening the app again.
class StartupTest : public ::testing::Test {
protected:
    // Runs before any launch because start-up takes the language from the device information.
    void SetUp() override { eng::setDeviceInfoForTesting(kEnglishDesktop); }

    // The app goes first, so the made-up device information stays in place for as long as a
    // runtime exists.
    void TearDown() override {
        app_.reset();
        eng::clearDeviceInfoForTesting();
    }

    // Alerts end with their runtime: closing the app closes them unanswered.
    void launch(Edition edition = Edition::google) {
        // The old runtime is destroyed before the new one is built. Assigning make_unique alone
        // would construct the second while the first still lived. The data folder is left as it
        // is, which is how settings and the rating state carry over from launch to launch.
        app_.reset();
        app_ = std::make_unique<HeadlessApp>();
        eng::setDirectories(eng::defaultDirectories(JIGWELL_RESOURCE_DIR, data_));
        title = {};
        // Registered before shell::start so the scene is known by the time of the hand-over. The
        // builder records the state of the app at that very moment and returns an empty group, so
        // no real home screen is needed.
        rt().scenes().registerScene("title", [this](eng::Scope&) {
            ++title.builds;
            title.savedBox = savedSettings();
            title.openAlerts = eng::openAlerts().size();
            title.splashImagesGone = !findImage(rt().stage(), "splashscreen.jpg") &&
                                     !findImage(rt().stage(), "splasheyes.png") &&
                                     !findImage(rt().stage(), "splasheyesclosed.png") &&
                                     !findImage(rt().stage(), "splashmouth.png");
            return eng::newGroup();
        });
        rt().scenes().registerScene("puzzle1", [](eng::Scope&) { return eng::newGroup(); });
        shell::start(edition);
    }

    // Runs until the frame at or after the given time since launch.
    void runTo(double ms) { app_->frames(frameAt(ms) - rt().frame()); }
    // 4500 ms is the hand-over; at 30 frames a second that is frame 135, the frame on which the
    // home scene is built.
    void launchToHome(Edition edition = Edition::google) {
        launch(edition);
        runTo(4500);
    }

    eng::Runtime& rt() { return app_->rt(); }
    void frames(int n) { app_->frames(n); }
    // Throws when the image is gone, so a test stops with the file's name instead of following a
    // null pointer. After the hand-over use findImage, which accepts absence.
    eng::Image& splash(const std::string& file) {
        eng::Image* image = findImage(rt().stage(), file);
        if (!image) throw std::runtime_error("no splash image " + file);
        return *image;
    }
    void pressBack() { app_->backKey(); }
    fs::path ratingFile() const { return data_ / "documents" / "rating.data"; }
    std::optional<std::string> ratingState() const { return eng::readFile(ratingFile()); }
    // Can be called before the first launch, hence the folder is created here. The old content is
    // replaced, and the token must be in place before launch() for start-up to count from it.
    void setRatingState(const std::string& token) {
        fs::create_directories(ratingFile().parent_path());
        std::ofstream(ratingFile(), std::ios::binary) << token;
    }
    // Gives frame numbers rather than a count, so tests can check both how often the blink sounded
    // and exactly when.
    std::vector<int> blinkSoundFrames() {
        std::vector<int> frames;
        for (const auto& played : rt().playedSounds())
            if (played.file == "splashblink.wav") frames.push_back(played.frame);
        return frames;
    }

    TitleVisit title;

private:
    // Member order matters: data_ refers to a path inside folder_, so folder_ is declared first,
    // and app_ comes last so that it is destroyed while the folder still exists.
    ScratchFolder folder_{"jigwell-launches"};
    const fs::path& data_ = folder_.path();
    std::unique_ptr<HeadlessApp> app_;
};

// ---- the splash ----

TEST_F(StartupTest, SplashIsBuiltInStackingOrderWithItsSizesAndPlaces) {
    launch();
    struct Expected {
        const char* file;
        float width, height, x, y, anchor, alpha;
        bool visible;
    };
    // The rows are in stacking order, back to front, and row i is compared with child i. The
    // background's numbers put its centre at -106.5 + 693 / 2 = 240 across and -20 + 360 / 2 = 160
    // down.
    const Expected images[] = {
        {"splashscreen.jpg", 693, 360, -106.5f, -20, 0, 1, true},  // placed by its top-left corner
        {"splasheyes.png", 41, 14, 65, 69, 0.5f, 0, true},
        {"splasheyesclosed.png", 41, 14, 65, 70, 0.5f, 1, false},
        {"splashmouth.png", 43, 20, 64, 91, 0.5f, 0, true},
    };
    const eng::Image& background = splash("splashscreen.jpg");
    const eng::Group* group = background.parent();
    ASSERT_NE(group, nullptr);
    // Must hold before the loop, which indexes children 0 to 3.
    ASSERT_EQ(group->numChildren(), 4u);
    EXPECT_EQ(group->parent(), &rt().stage());
    for (std::size_t i = 0; i < 4; ++i) {
        const Expected& e = images[i];
        SCOPED_TRACE(e.file);
        // Compares addresses, so the child at this place has to be the very object found by its
        // file name.
        ASSERT_EQ(group->children()[i].get(), &splash(e.file));
        const eng::Image& image = splash(e.file);
        EXPECT_FLOAT_EQ(image.width, e.width);
        EXPECT_FLOAT_EQ(image.height, e.height);
        EXPECT_FLOAT_EQ(image.x, e.x);
        EXPECT_FLOAT_EQ(image.y, e.y);
        EXPECT_FLOAT_EQ(image.anchorX, e.anchor);
        EXPECT_FLOAT_EQ(image.anchorY, e.anchor);
        EXPECT_FLOAT_EQ(image.alpha, e.alpha);
        EXPECT_EQ(image.visible, e.visible);
        EXPECT_TRUE(image.texture) << "art missing from the resources";
    }
    EXPECT_EQ(rt().errorCount(), 0);
}

TEST_F(StartupTest, FaceFadesInFromHalfASecondToTwoSeconds) {
    launch();
    struct Moment {
        double ms;
    };
    // Times must ascend, since runTo only moves forward. They cover the wait before the fade, both
    // its ends, its middle and the time after it.
    for (const Moment m : {Moment{0}, Moment{400}, Moment{500}, Moment{1250}, Moment{1700}, Moment{2000},
                           Moment{2600}}) {
        runTo(m.ms);
        // The expectation uses the runtime's time, not the requested one, because a request can
        // fall between frames. 1250 ms is frame 37.5, so the run stops at frame 38, about 1266.7
        // ms, where the formula gives (1266.7 - 500) / 1500, about 0.51.
        const double now = rt().nowMs();
        const double expected = std::clamp((now - 500) / 1500, 0.0, 1.0);
        SCOPED_TRACE(now);
        EXPECT_NEAR(splash("splasheyes.png").alpha, expected, 1e-4);
        EXPECT_NEAR(splash("splashmouth.png").alpha, expected, 1e-4);
        EXPECT_FLOAT_EQ(splash("splashscreen.jpg").alpha, 1);
    }
}

TEST_F(StartupTest, TwoBlinksCloseTheEyesAtTheirTimesAndPlayTheSoundTwice) {
    launch();
    struct Moment {
        double ms;
        bool closed;
    };
    // Each pair of neighbours brackets an opening or closing. The first blink shuts the eyes at
    // 2700 ms (frame 81) and has opened them by 2800 (frame 84); the second shuts them at 3100
    // (frame 93), still holds at 3200 (frame 96) and is over by 3250 (frame 98).
    const Moment moments[] = {
        {2650, false}, {2700, true}, {2750, true}, {2800, false}, {3050, false},
        {3100, true},  {3200, true}, {3250, false}, {4400, false},
    };
    for (const Moment& m : moments) {
        runTo(m.ms);
        SCOPED_TRACE(m.ms);
        EXPECT_EQ(splash("splasheyes.png").visible, !m.closed);
        EXPECT_EQ(splash("splasheyesclosed.png").visible, m.closed);
        // Blinks change visibility only: the closed eyes show at full opacity.
        EXPECT_FLOAT_EQ(splash("splasheyesclosed.png").alpha, 1);
        EXPECT_FLOAT_EQ(splash("splasheyes.png").alpha, 1);
    }
    // The exact list also rules out a third sound up to 4400 ms. The two entries are frames 81 and
    // 93.
    EXPECT_EQ(blinkSoundFrames(), (std::vector<int>{frameAt(2700), frameAt(3100)}));
}

TEST_F(StartupTest, HandOverAtFourAndAHalfSecondsRemovesTheSplashAndChangesToTheHomeScene) {
    launch();
    // 4450 ms rounds up to frame 134, the last one before the hand-over on frame 135, so nothing
    // may have changed yet.
    runTo(4450);
    EXPECT_EQ(title.builds, 0);
    EXPECT_EQ(rt().scenes().current(), "");
    // Fetched now because the lookup goes through an image that the hand-over removes. The pointer
    // stays usable afterwards since the group itself is kept.
    eng::Group* splashGroup = splash("splashscreen.jpg").parent();
    ASSERT_NE(splashGroup, nullptr);

    runTo(4500);
    EXPECT_EQ(title.builds, 1);
    EXPECT_EQ(rt().scenes().current(), "title");
    EXPECT_TRUE(title.splashImagesGone);
    // The splash group stays, holding the scene manager's root view alone.
    ASSERT_EQ(splashGroup->numChildren(), 1u);
    EXPECT_EQ(splashGroup->children()[0].get(), &rt().scenes().rootView());
    EXPECT_EQ(splashGroup->parent(), &rt().stage());
    EXPECT_FLOAT_EQ(splashGroup->x, 0);
    EXPECT_FLOAT_EQ(splashGroup->alpha, 1);

    // The blink sound is released: nothing of the splash plays again.
    runTo(9000);
    // Twice the splash's length has passed, yet there are still only the two blinks, and the home
    // scene has not been built again.
    EXPECT_EQ(blinkSoundFrames().size(), 2u);
    EXPECT_EQ(title.builds, 1);
    EXPECT_EQ(rt().errorCount(), 0);
}

// ---- globals and the random generator ----

TEST_F(StartupTest, EachEditionSetsExactlyItsOwnFlag) {
    const Edition editions[] = {Edition::google, Edition::amazon, Edition::samsung,
                                Edition::nook,   Edition::apple,  Edition::other};
    // Every round is a new launch over the same folder. Comparing each flag with a condition
    // checks the one that must be set and also the ones that must be clear, so a flag left over
    // from the previous round would fail.
    for (Edition edition : editions) {
        launch(edition);
        const shell::Globals& g = shell::globals();
        SCOPED_TRACE(static_cast<int>(edition));
        EXPECT_EQ(g.googleapp, edition == Edition::google);
        EXPECT_EQ(g.amazonapp, edition == Edition::amazon);
        EXPECT_EQ(g.samsungapp, edition == Edition::samsung);
        EXPECT_EQ(g.nookapp, edition == Edition::nook);
        EXPECT_EQ(g.appleapp, edition == Edition::apple);
        EXPECT_EQ(g.otherapp, edition == Edition::other);
        EXPECT_EQ(g.textfactor, 5);
        EXPECT_TRUE(g.allowpicturesondevice);
        // Compares pointers: the globals must refer to the one shared table, not to a copy of it.
        EXPECT_EQ(g.translations, &shell::translations());
        // Only the Samsung edition takes the back key; elsewhere the platform's own action stays.
        EXPECT_EQ(rt().keyHandlerCount(), edition == Edition::samsung ? 1u : 0u);
    }
}

TEST_F(StartupTest, BuildEditionIsTheConfiguredOne) {
    EXPECT_EQ(shell::rating::editionNamed(buildsettings::edition), shell::buildEdition());
}

TEST_F(StartupTest, LanguageComesFromTheDeviceAndChoosesTheTextFonts) {
    struct Case {
        const char* localeLanguage;
        const char* identifier;
        const char* language;
    };
    // Three ways to a language: a region is dropped (pt-BR to pt), the script is taken from the
    // identifier when the language alone is ambiguous (zh with zh_Hant_TW to zh-Hant), and an
    // unknown language falls back to English.
    const Case cases[] = {{"pt-BR", "pt_BR", "pt"}, {"zh", "zh_Hant_TW", "zh-Hant"}, {"xx", "xx_YY", "en"}};
    for (const Case& c : cases) {
        eng::setDeviceInfoForTesting({"Linux", "linux", "6.1", c.localeLanguage, c.identifier});
        launch();
        EXPECT_EQ(shell::globals().language, c.language) << c.localeLanguage;
        // The runtime must get the same language as the globals, as it is what text drawing goes
        // by when it chooses fonts.
        EXPECT_EQ(rt().options().language, c.language) << c.localeLanguage;
    }
}

TEST_F(StartupTest, HeaderReaderIsReachableThroughTheGlobals) {
    launch();
    const auto info = shell::globals().pngLib.getPngInfo("splasheyes.png", eng::Dir::Resource);
    ASSERT_FALSE(info.failed()) << info.error;
    EXPECT_GT(info.info->width, 0u);
}

TEST_F(StartupTest, RandomGeneratorIsSeededFromTheClockInWholeSecondsPastTwoDraws) {
    launch();
    // Repeats the seeding by hand: the clock is cut to whole seconds, so 12.9 would seed with 12.
    // No frame is run after launch(), because the clock read here has to lie in the same second as
    // the one start-up read.
    std::mt19937 expected(static_cast<std::mt19937::result_type>(std::floor(rt().clockSeconds())));
    expected();
    expected();
    // Two draws were thrown away above, so the app's next number must equal the third of this
    // sequence.
    EXPECT_EQ(shell::random()(), expected());
}

// ---- settings box defaults ----

struct Default {
    std::string key;
    nlohmann::json value;
};

// 49 entries: three single keys, two runs of twenty numbered from 1, and six more. The count
// matters as much as the values, since tests compare it with the size of the saved box.
std::vector<Default> everyDefault() {
    std::vector<Default> all = {{"puzzleplace", 100}, {"filmnotice", false}, {"adsactive3", true}};
    for (int n = 1; n <= 20; ++n) all.push_back({"puzzleactive" + std::to_string(n), false});
    for (int n = 1; n <= 20; ++n) all.push_back({"puzzlerotate" + std::to_string(n), false});
    for (Default d : std::vector<Default>{{"puzzlepick", 0},
                                          {"photoaccess", false},
                                          {"numberofpieces", 9},
                                          {"backhelp", true},
                                          {"outline", true},
                                          {"margin", 40}})
        all.push_back(d);
    return all;
}

TEST_F(StartupTest, FirstLaunchSavesEveryDefaultBeforeTheHomeSceneIsBuilt) {
    launchToHome();
    ASSERT_EQ(title.builds, 1);
    // The is_object check also catches a file that did not parse.
    ASSERT_TRUE(title.savedBox && title.savedBox->is_object());
    const nlohmann::json& box = *title.savedBox;
    const std::vector<Default> defaults = everyDefault();
    // Equal sizes, together with every default being found below, mean that the box holds no other
    // key.
    EXPECT_EQ(box.size(), defaults.size());
    for (const Default& d : defaults) {
        // Asserted first because reading an absent key from a const JSON object is undefined
        // behaviour.
        ASSERT_TRUE(box.contains(d.key)) << d.key;
        // Booleans must come back as booleans and numbers as numbers.
        EXPECT_EQ(box[d.key].is_boolean(), d.value.is_boolean()) << d.key;
        EXPECT_EQ(box[d.key].is_number(), d.value.is_number()) << d.key;
        EXPECT_EQ(box[d.key], d.value) << d.key;
    }
}

TEST_F(StartupTest, LaterLaunchKeepsTheUsersValuesAndFillsInKeysAnOlderBoxLacks) {
    launch();
    {
        // The inner scope lets go of this box handle before the file is rewritten directly below.
        auto box = eng::Box::open("settings");
        box->store("numberofpieces", 16);
        box->store("backhelp", false);
        box->store("puzzleactive7", true);
        box->store("puzzleplace", -420.5);
        box->save();
    }
    // An older build's box had no "margin" and no slot keys past 12.
    auto older = *savedSettings();
    // Removes nine keys in all, margin and puzzlerotate13 to puzzlerotate20, leaving 40 of the 49.
    older.erase("margin");
    for (int n = 13; n <= 20; ++n) older.erase("puzzlerotate" + std::to_string(n));
    ASSERT_TRUE(eng::writeFileAtomically(eng::Box::filePath("settings"), older.dump()));

    launchToHome();
    ASSERT_TRUE(title.savedBox);
    const nlohmann::json& box = *title.savedBox;
    EXPECT_EQ(box["numberofpieces"], 16);
    EXPECT_EQ(box["backhelp"], false);
    EXPECT_EQ(box["puzzleactive7"], true);
    // A negative fraction, unlike the whole-number default of 100, shows that the value is neither
    // reset nor rounded.
    EXPECT_EQ(box["puzzleplace"], -420.5);
    EXPECT_EQ(box["margin"], 40);
    EXPECT_EQ(box["puzzlerotate20"], false);
    // Back to the full 49: the nine keys were filled in and none was added beyond them.
    EXPECT_EQ(box.size(), everyDefault().size());
}

TEST_F(StartupTest, CorruptSettingsFileIsSetAsideAndDefaultsAreUsed) {
    launch();
    // Cut off in the middle, without its closing brace. The 10 that can still be read must not be
    // used, so the expected value below is the default 100.
    ASSERT_TRUE(eng::writeFileAtomically(eng::Box::filePath("settings"), "{\"puzzleplace\": 10"));
    launchToHome();
    ASSERT_TRUE(title.savedBox);
    EXPECT_EQ((*title.savedBox)["puzzleplace"], 100);
    EXPECT_TRUE(fs::exists(eng::Box::filePath("settings").string() + ".corrupt-1"));
}

// ---- the rating prompt, through start-up ----

TEST_F(StartupTest, ThirdLaunchShowsTheRatingAlertInTheChosenLanguageBeforeTheHomeScene) {
    // Stays in force for all the launches in this test, since launch() does not touch the device
    // information.
    eng::setDeviceInfoForTesting({"Linux", "linux", "6.1", "fr", "fr_FR"});
    launchToHome();
    EXPECT_EQ(ratingState(), "1");
    EXPECT_TRUE(eng::openAlerts().empty());
    launchToHome();
    EXPECT_EQ(ratingState(), "2");
    EXPECT_TRUE(eng::openAlerts().empty());

    // The third launch is run in two steps to show that no alert is open on the frame before the
    // hand-over.
    launch();
    runTo(4450);
    EXPECT_TRUE(eng::openAlerts().empty());
    runTo(4500);
    ASSERT_EQ(eng::openAlerts().size(), 1u);
    EXPECT_EQ(title.openAlerts, 1u) << "the rating step runs before the change to the home scene";
    const eng::AlertInfo alert = eng::openAlerts()[0];
    EXPECT_EQ(alert.title, shell::translate("Enjoying Pelluna Puzzles?", "fr"));
    // Needed beside the line above, which would also pass if translate handed back the English
    // text.
    EXPECT_NE(alert.title, "Enjoying Pelluna Puzzles?");
    EXPECT_EQ(alert.message,
              shell::translate("Please support us and encourage continued updates by rating it on the app store",
                               "fr"));
    // The order fixes the numbers that clickAlert takes: 1 rates, 2 postpones, 3 declines.
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{shell::translate("Rate This App", "fr"),
                                                       shell::translate("Remind Me Later", "fr"),
                                                       shell::translate("No, Thanks", "fr")}));
    // The home screen fades in behind the open alert.
    runTo(5500);
    EXPECT_EQ(rt().scenes().current(), "title");
    EXPECT_FALSE(rt().scenes().changing());

    // Closed unanswered: still due at the next launch.
    launchToHome();
    EXPECT_EQ(eng::openAlerts().size(), 1u);
    // Showing the prompt does not write the state; only an answer does. It therefore stays at 2
    // and the next launch prompts again.
    EXPECT_EQ(ratingState(), "2");
}

TEST_F(StartupTest, RatingAnswersWriteTheStateAndChangeNoScene) {
    struct Case {
        int button;
        const char* state;
        std::size_t urls;
    };
    // Rating stores 10 and opens one page, postponing stores 0 so that the count starts over, and
    // declining stores 10 without opening anything.
    for (const Case c : {Case{1, "10", 1}, Case{2, "0", 0}, Case{3, "10", 0}}) {
        // Written again each round because the previous answer changed it; 2 makes the coming
        // launch the one that prompts.
        setRatingState("2");
        launchToHome();
        runTo(6000);
        ASSERT_TRUE(eng::clickAlert(c.button)) << c.button;
        frames(2);
        EXPECT_EQ(ratingState(), c.state) << c.button;
        // Counts pages for the present launch only: the one opened in the first round must not
        // show up in the second, which expects none.
        EXPECT_EQ(eng::openedUrls().size(), c.urls) << c.button;
        EXPECT_EQ(title.builds, 1);
        EXPECT_EQ(rt().scenes().current(), "title");
    }
}

TEST_F(StartupTest, RateThisAppOpensTheStorePageOfTheBuildsEdition) {
    struct Case {
        Edition edition;
        std::string url;    // empty: none
        std::string nook;   // the Nook store pop-up's product number
    };
    const Case cases[] = {
        {Edition::google, std::string(buildsettings::googleStorePage), ""},
        {Edition::samsung, std::string(buildsettings::samsungStorePage), ""},
        {Edition::amazon, std::string(buildsettings::amazonStorePage), ""},
        {Edition::apple, std::string(buildsettings::appleStorePage), ""},
        {Edition::nook, "", std::string(buildsettings::nookProductNumber)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.edition));
        setRatingState("2");
        launchToHome(c.edition);
        ASSERT_TRUE(eng::clickAlert(1));
        std::vector<std::string> rated;
        // Collects the product numbers in a list, so a pop-up for the wrong edition or a second
        // one for the Nook would both fail the comparison below.
        for (const eng::StorePopupRequest& popup : eng::storePopups()) {
            EXPECT_EQ(popup.kind, eng::StorePopup::RateThisApp);
            rated.push_back(popup.storeNumber);
        }
        EXPECT_EQ(rated, c.nook.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.nook});
        // A desktop opens the Nook store's page in place of its pop-up.
        const std::string opened =
            c.nook.empty() ? c.url : std::string(buildsettings::nookProductPageBase) + c.nook;
        EXPECT_EQ(eng::openedUrls(), std::vector<std::string>{opened});
        EXPECT_EQ(ratingState(), "10");
    }
}

// Four launches go one past the third, on which the other editions prompt. The state stays at 0,
// so launches are not even counted.
TEST_F(StartupTest, OtherEditionNeverPromptsAndOnlyCreatesTheFile) {
    for (int launchNumber = 1; launchNumber <= 4; ++launchNumber) {
        launchToHome(Edition::other);
        EXPECT_TRUE(eng::openAlerts().empty()) << launchNumber;
        EXPECT_EQ(ratingState(), "0") << launchNumber;
    }
}

// On this device the system's review pop-up takes the place of the app's own alert. With no answer
// to wait for, the finished state 10 is already stored once it has been requested.
TEST_F(StartupTest, ReviewPopupOnNewerIosWritesFinishedAndShowsNoAlert) {
    eng::setDeviceInfoForTesting({"iPhone OS", "ios", "16.4", "en", "en_US"});
    setRatingState("2");
    launchToHome();
    ASSERT_EQ(eng::storePopups().size(), 1u);
    EXPECT_EQ(eng::storePopups()[0].kind, eng::StorePopup::Review);
    EXPECT_TRUE(eng::openAlerts().empty());
    EXPECT_EQ(ratingState(), "10");
}

// ---- the Samsung edition's back key ----

TEST_F(StartupTest, SamsungBackKeyAsksBeforeLeavingAndNoLeavesTheTimelineAlone) {
    launch(Edition::samsung);
    // During the face's fade and before the first blink, so any disturbance of the timeline would
    // show up in the later checks.
    runTo(1000);
    pressBack();
    ASSERT_EQ(eng::openAlerts().size(), 1u);
    // A copy, because the next back key closes the alert.
    const eng::AlertInfo alert = eng::openAlerts()[0];
    EXPECT_EQ(alert.title, "EXIT APP");
    EXPECT_EQ(alert.message, "ARE YOU SURE?");
    // NO comes first, so clickAlert(1) stays in the app and clickAlert(2) leaves it.
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"NO", "YES"}));
    EXPECT_FALSE(rt().exitRequested()) << "a handled back key keeps the platform from leaving";

    // With an alert open the engine gives the back key to the alert, which closes unanswered.
    pressBack();
    EXPECT_TRUE(eng::openAlerts().empty());
    EXPECT_FALSE(rt().exitRequested());

    pressBack();
    ASSERT_TRUE(eng::clickAlert(1));
    runTo(4500);
    EXPECT_FALSE(rt().exitRequested());
    // The same frames as in a launch without alerts: neither the open question nor its answer
    // delays the splash.
    EXPECT_EQ(blinkSoundFrames(), (std::vector<int>{frameAt(2700), frameAt(3100)}));
    EXPECT_EQ(title.builds, 1);

    // Pressed after the hand-over this time, so the handler has to outlive the splash.
    pressBack();
    ASSERT_TRUE(eng::clickAlert(2));
    frames(1);
    EXPECT_TRUE(rt().exitRequested());
}

TEST_F(StartupTest, SamsungKeyHandlerPassesOnEveryOtherKeyEvent) {
    launch(Edition::samsung);
    struct Case {
        const char* key;
        bool down;
        bool handled;
    };
    // Only pressing back down is handled. Its release is passed on, otherwise one press would
    // count twice.
    for (const Case c : {Case{"back", true, true}, Case{"back", false, false}, Case{"Space", true, false},
                         Case{"Return", false, false}}) {
        // Closes what the previous case left open, so the count below belongs to this event alone.
        // dismissAlert returns false once there is nothing to close.
        while (eng::dismissAlert()) {
        }
        // Calls the handler directly, because a back key sent through the engine would go to an
        // open alert first.
        EXPECT_EQ(shell::onKeyEvent(eng::KeyEvent{c.key, c.down}), c.handled) << c.key << c.down;
        EXPECT_EQ(eng::openAlerts().size(), c.handled ? 1u : 0u) << c.key << c.down;
    }
}

}  // namespace
