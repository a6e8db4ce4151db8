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
#include <string>

#include <nlohmann/json.hpp>

#include "engine/bitmap.h"
#include "engine/files.h"
#include "engine/sdl/sdl_backend.h"
#include "tests/scratch.h"
#include "shell/translations.h"

namespace fs = std::filesystem;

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

bool anyImage(const nlohmann::json& object, const std::string& file) {
    if (object.value("file", "") == file) return true;
    if (object.contains("children"))
        for (const auto& child : object["children"])
            if (anyImage(child, file)) return true;
    return false;
}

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
    EXPECT_EQ(ratingState(), "1");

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

TEST_F(Journey, ThirdLaunchAsksForARatingInTheLocalesLanguage) {
    const std::string toHome = "wait 170\n";
    ASSERT_EQ(launch(toHome, 170, "--locale fr_FR"), 0) << errors();
    ASSERT_EQ(launch(toHome, 170, "--locale fr_FR"), 0) << errors();
    EXPECT_EQ(ratingState(), "2");

    ASSERT_EQ(launch("wait 140\ndump " + file("third.json").string() + "\n", 150, "--locale fr_FR"), 0) << errors();
    const nlohmann::json third = json(file("third.json"));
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
        for (int launchNumber = 1; launchNumber <= 2; ++launchNumber)
            ASSERT_EQ(launchUnder(environment, "wait 170\n", 170, ""), 0) << errors();
        ASSERT_EQ(launchUnder(environment, "wait 140\ndump " + file("third.json").string() + "\n", 150, ""), 0)
            << errors();
        const nlohmann::json third = json(file("third.json"));
        ASSERT_EQ(third["alerts"].size(), 1u);
        EXPECT_EQ(third["alerts"][0]["title"], shell::translate("Enjoying Pelluna Puzzles?", language));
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

}  // namespace
