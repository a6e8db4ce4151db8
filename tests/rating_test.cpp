/*
 * Runs whole launches through shell::rating::runRatingStep and checks two results: the text left
 * in the state file and the effects that were called. Most tests put a token in the file with
 * writeContent, build a Launch with launchOn and run it with launch, then read what Platform
 * recorded and answer an alert by calling its stored handler. Launches share nothing but the file,
 * whose tokens are "0" and "1" while counting, "2" when a prompt is due and "10" when finished.
 * The remaining tests check the version and edition parsing and the file's path directly.
 */
#include "shell/rating.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files.h"
#include "service_fixtures.h"
#include "shell/translations.h"

namespace fs = std::filesystem;
using shell::rating::Edition;

namespace {

// Stands in for the platform: records what the prompt showed and opened, and
// keeps the open alert's click handler so a test can answer it.
struct Platform {
    struct Alert {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
        // Called after runRatingStep has returned, as a real answer would be. Button numbers start
        // at 1, so buttons[0] is answered with onClick(1).
        std::function<void(int)> onClick;
    };
    std::vector<Alert> alerts;
    int reviewPopups = 0;
    // The file's content at the moment the pop-up opens. Reading the file after the launch could
    // not show whether it was written before or after the pop-up.
    std::optional<std::string> fileWhenReviewShown;
    std::vector<std::string> openedUrls;
    std::vector<std::string> nookPopups;
    fs::path stateFile;

    // The callbacks hold this object's address, so it must outlive every handler and stay in
    // place. Resetting it by assigning Platform{} keeps the address and drops the recorded alerts.
    shell::rating::Effects effects() {
        shell::rating::Effects e;
        e.showAlert = [this](const std::string& title, const std::string& message,
                             const std::vector<std::string>& buttons, std::function<void(int)> onClick) {
            alerts.push_back({title, message, buttons, std::move(onClick)});
        };
        e.showReviewPopup = [this] {
            ++reviewPopups;
            fileWhenReviewShown = eng::readFile(stateFile);
        };
        e.openUrl = [this](const std::string& url) { openedUrls.push_back(url); };
        e.showNookRatePopup = [this](const std::string& product) { nookPopups.push_back(product); };
        return e;
    }
};

class RatingTest : public ScratchDirTest {
protected:
    void SetUp() override {
        // Must come first: documents() lies under root(), which reads the scratch folder made
        // here.
        ScratchDirTest::SetUp();
        fs::create_directories(documents());
    }

    fs::path stateFile() const { return documents() / "rating.data"; }

    std::optional<std::string> fileContent() const { return eng::readFile(stateFile()); }

    // Replaces the whole file, byte for byte, and closes it at the end of the statement, so a
    // following launch sees all of it. An empty string still creates a file, which is a different
    // case from having none.
    void writeContent(const std::string& content) {
        fs::create_directories(documents());
        std::ofstream(stateFile(), std::ios::binary) << content;
    }

    // The defaults describe a launch that answers a due state with an alert, not with the system
    // review pop-up.
    shell::rating::Launch launchOn(Edition edition = Edition::google, std::string platformId = "android",
                                   std::optional<std::string> osVersion = std::string("13"),
                                   std::string language = "en") {
        return {edition, std::move(platformId), std::move(osVersion), std::move(language), stateFile()};
    }

    void launch(const shell::rating::Launch& setup) {
        // Taken from the setup and not from the fixture, because a test may point the launch at
        // another path.
        platform.stateFile = setup.stateFile;
        shell::rating::runRatingStep(setup, platform.effects());
    }

    Platform platform;
};

TEST_F(RatingTest, StateFileLivesInTheDocumentsDirectory) {
    EXPECT_EQ(shell::rating::stateFilePath(), stateFile());
}

// One launch from a given file, then the user's answer to an alert if one shows.
struct LaunchCase {
    const char* name;
    std::optional<std::string> before;  // absent: no file
    Edition edition;
    int click;  // button to click on the alert; 0 closes it without a click
    bool alertShown;
    // Compared after the click, if there is one. A due launch alone leaves "2" in place, and only
    // the answer moves it on.
    std::optional<std::string> after;
};

// Only an exact token counts: "2\n" neither prompts nor gets rewritten, and the same holds for an
// empty file. Edition::other creates the file with "0" but never counts up or prompts, even from
// "2".
const LaunchCase launchCases[] = {
    {"fresh install counts", std::nullopt, Edition::google, 0, false, "1"},
    {"zero counts", "0", Edition::google, 0, false, "1"},
    {"one counts", "1", Edition::google, 0, false, "2"},
    {"due, rate", "2", Edition::google, 1, true, "10"},
    {"due, remind me later", "2", Edition::google, 2, true, "0"},
    {"due, no thanks", "2", Edition::google, 3, true, "10"},
    {"due, closed without a click", "2", Edition::google, 0, true, "2"},
    {"finished", "10", Edition::google, 0, false, "10"},
    {"line end after the token", "2\n", Edition::google, 0, false, "2\n"},
    {"empty file", "", Edition::google, 0, false, ""},
    {"other content", "hello", Edition::google, 0, false, "hello"},
    {"no-store build, fresh install", std::nullopt, Edition::other, 0, false, "0"},
    {"no-store build, zero", "0", Edition::other, 0, false, "0"},
    {"no-store build, due", "2", Edition::other, 0, false, "2"},
};

TEST_F(RatingTest, EachLaunchMovesTheStateByTheTable) {
    for (const LaunchCase& c : launchCases) {
        SCOPED_TRACE(c.name);
        platform = Platform{};
        // The row before left its file behind, and a row without a starting content needs it gone.
        // Removing a file that does not exist is no error.
        fs::remove(stateFile());
        if (c.before) writeContent(*c.before);

        launch(launchOn(c.edition));
        // Has to stop the test on a mismatch, since the next line indexes alerts[0].
        ASSERT_EQ(platform.alerts.size(), c.alertShown ? 1u : 0u);
        if (c.alertShown && c.click != 0) platform.alerts[0].onClick(c.click);

        EXPECT_EQ(fileContent(), c.after);
        EXPECT_EQ(platform.reviewPopups, 0);
    }
}

// Runs 1 and 2 write "1" and "2", and run 3 finds "2" and asks. Remind Me Later writes "0", so
// runs 4 and 5 count up again and run 6 asks. The recorded numbers are running totals, as platform
// is not reset between runs.
TEST_F(RatingTest, PromptsOnTheThirdLaunchAndAgainThreeLaunchesAfterRemindMeLater) {
    std::vector<std::size_t> alertsAfterEachLaunch;
    for (int run = 1; run <= 6; ++run) {
        launch(launchOn());
        alertsAfterEachLaunch.push_back(platform.alerts.size());
        if (run == 3) platform.alerts.back().onClick(2);
    }
    EXPECT_EQ(alertsAfterEachLaunch, (std::vector<std::size_t>{0, 0, 1, 1, 1, 2}));

    // Closing the app while the alert is open asks again next time.
    launch(launchOn());
    // The alert of run 6 was never answered, so the file still said "2" and this launch asked at
    // once.
    EXPECT_EQ(platform.alerts.size(), 3u);
    platform.alerts.back().onClick(3);
    launch(launchOn());
    launch(launchOn());
    EXPECT_EQ(platform.alerts.size(), 3u);
    EXPECT_EQ(fileContent(), "10");
}

TEST_F(RatingTest, AlertSpeaksTheChosenLanguage) {
    for (std::string language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        platform = Platform{};
        writeContent("2");
        launch(launchOn(Edition::google, "android", std::string("13"), language));
        ASSERT_EQ(platform.alerts.size(), 1u);
        const Platform::Alert& alert = platform.alerts[0];
        EXPECT_EQ(alert.title, shell::translate("Enjoying Pelluna Puzzles?", language));
        EXPECT_EQ(alert.message,
                  shell::translate("Please support us and encourage continued updates by rating it on the app store",
                                   language));
        EXPECT_EQ(alert.buttons,
                  (std::vector<std::string>{shell::translate("Rate This App", language),
                                            shell::translate("Remind Me Later", language),
                                            shell::translate("No, Thanks", language)}));
    }
    // The platform still holds the last language's alert, Japanese. A literal is needed here
    // because the checks above would also pass if translate gave back English for both languages.
    EXPECT_EQ(platform.alerts[0].buttons[0], "評価する");
}

// The pop-up needs the platform id "ios" exactly and a version number of at least 10.3; everything
// else falls back to the alert. Only four characters of the version are read, so "10.3.1" counts
// as 10.3, while "9.3.5" becomes "9.3.", which is no number and gives 0.
TEST_F(RatingTest, VersionAndPlatformChooseTheSystemReviewPopUp) {
    struct Case {
        const char* platformId;
        std::optional<std::string> version;
        bool reviewPopup;
    };
    const Case cases[] = {
        {"ios", "10.3", true},      {"ios", "10.3.1", true},   {"ios", "11.0", true},  {"ios", "17.4.1", true},
        {"ios", "10.2", false},     {"ios", "9.3.5", false},   {"ios", "9.3", false},  {"ios", "", false},
        {"ios", std::nullopt, false}, {"ios", "beta", false}, {"android", "10.3", false}, {"iPhone OS", "11.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platformId) + " " + c.version.value_or("(none)"));
        platform = Platform{};
        writeContent("2");
        launch(launchOn(Edition::google, c.platformId, c.version));
        EXPECT_EQ(platform.reviewPopups, c.reviewPopup ? 1 : 0);
        EXPECT_EQ(platform.alerts.size(), c.reviewPopup ? 0u : 1u);
        if (c.reviewPopup) {
            // The pop-up reports no answer back, so the launch itself has to record the finish.
            EXPECT_EQ(platform.fileWhenReviewShown, "10") << "finished must be written before the pop-up";
            EXPECT_EQ(fileContent(), "10");
        } else {
            EXPECT_EQ(fileContent(), "2");
        }
    }
}

// The piece of up to four characters must be a plain decimal as a whole, or the result is 0.
// "10.3.4" is cut to "10.3" and passes, but "1.2.3" is cut to "1.2." and fails. "1e10" and "0x10"
// fit in four characters, yet exponents and hex are refused.
TEST(RatingVersion, ReadsTheFirstFourCharactersAsADecimalNumber) {
    struct Case {
        std::optional<std::string> text;
        double number;
    };
    const Case cases[] = {
        {"10.3", 10.3}, {"10.3.4", 10.3}, {"11.0", 11.0}, {"9.3", 9.3},  {"9.3.5", 0},   {"1.2.3", 0},
        {"17", 17},     {"8", 8},         {"", 0},        {std::nullopt, 0}, {"abc", 0}, {"10a", 0},
        {".5", 0.5},    {"1e10", 0},      {"0x10", 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(shell::rating::versionNumber(c.text), c.number) << c.text.value_or("(none)");
}

TEST_F(RatingTest, RateThisAppOpensTheStorePageOfTheEdition) {
    struct Case {
        Edition edition;
        std::vector<std::string> urls;
        std::vector<std::string> nookPopups;
    };
    // Each row lists both kinds of result, so a store link opened for nook, or a nook pop-up for
    // another edition, fails the comparison.
    const Case cases[] = {
        {Edition::google, {"market://details?id=com.tobrenn.jigwell"}, {}},
        {Edition::samsung, {"samsungapps://ProductDetail/com.tobrenn.jigwell"}, {}},
        {Edition::amazon, {"https://www.amazon.example/gp/mas/dl/android?p=com.tobrenn.jigwell"}, {}},
        {Edition::apple, {"https://tobrenn.example/r/jigwell-ios"}, {}},
        {Edition::nook, {}, {"2940000000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.edition));
        platform = Platform{};
        writeContent("2");
        launch(launchOn(c.edition));
        ASSERT_EQ(platform.alerts.size(), 1u);
        EXPECT_TRUE(platform.openedUrls.empty());
        platform.alerts[0].onClick(1);
        EXPECT_EQ(platform.openedUrls, c.urls);
        EXPECT_EQ(platform.nookPopups, c.nookPopups);
        EXPECT_EQ(fileContent(), "10");
    }
}

TEST_F(RatingTest, OtherButtonsAndStrayClicksOpenNothing) {
    // 0, 4 and -1 match no button. They leave "2" in the file, so the question stays due for the
    // next launch.
    for (int click : {2, 3, 0, 4, -1}) {
        SCOPED_TRACE(click);
        platform = Platform{};
        writeContent("2");
        launch(launchOn());
        ASSERT_EQ(platform.alerts.size(), 1u);
        platform.alerts[0].onClick(click);
        EXPECT_TRUE(platform.openedUrls.empty());
        EXPECT_EQ(fileContent(), click == 2 ? "0" : click == 3 ? "10" : "2");
    }
}

TEST_F(RatingTest, UnwritableDocumentsNeverPrompt) {
    // A regular file where the documents folder should be: nothing can be
    // created inside it, whoever runs the test.
    fs::path blocked = root() / "not-a-folder";
    std::ofstream(blocked) << "x";
    shell::rating::Launch setup = launchOn();
    setup.stateFile = blocked / "rating.data";
    // Four runs go past the third launch, where a prompt would come if the count advanced without
    // being stored.
    for (int run = 1; run <= 4; ++run) launch(setup);
    EXPECT_TRUE(platform.alerts.empty());
    EXPECT_FALSE(fs::exists(setup.stateFile));
}

// Something other than a file in the state file's place is said to be left as
// it is, and it is: no launch writes over it, and none prompts.
TEST_F(RatingTest, StateFileThatIsNoFileIsLeftAloneAndNeverPrompts) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::function<bool(const fs::path&)> stillThere;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directories(p); },
         [](const fs::path& p) { return fs::is_directory(p); }},
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         [](const fs::path& p) { return fs::is_fifo(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform = Platform{};
        // Clears only the entry itself and keeps the documents folder, in which make() creates the
        // next one.
        fs::remove_all(stateFile());
        c.make(stateFile());
        for (int run = 1; run <= 4; ++run) launch(launchOn());
        EXPECT_TRUE(platform.alerts.empty());
        EXPECT_TRUE(c.stillThere(stateFile()));
        // A temporary file left over from an attempted write would raise this count to 2.
        EXPECT_EQ(std::distance(fs::directory_iterator(documents()), fs::directory_iterator()), 1) << "nothing beside it";
    }
}

TEST_F(RatingTest, EmptyEffectsDoNothing) {
    writeContent("2");
    // Calling an empty std::function throws, so each effect must be checked before use. This
    // launch takes the alert path and the next one the review path, which records "10" even though
    // no pop-up can be shown.
    shell::rating::runRatingStep(launchOn(), shell::rating::Effects{});
    shell::rating::runRatingStep(launchOn(Edition::google, "ios", std::string("12.0")), shell::rating::Effects{});
    EXPECT_EQ(fileContent(), "10");
}

TEST(RatingEdition, NamedAsTheBuildNamesIt) {
    EXPECT_EQ(shell::rating::editionNamed("google"), Edition::google);
    EXPECT_EQ(shell::rating::editionNamed("nook"), Edition::nook);
    EXPECT_EQ(shell::rating::editionNamed("other"), Edition::other);
    // Names match by exact case, and an unknown one gives no edition rather than falling back to
    // Edition::other.
    EXPECT_EQ(shell::rating::editionNamed("Google"), std::nullopt);
}

}  // namespace
