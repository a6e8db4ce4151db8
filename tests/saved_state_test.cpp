// Saved state that is never lost or reset without a word: the settings box,
// the rating state and the named tables meeting failed saves, files that
// cannot be read, files far too large, damaged files, and the temporary files
// a save cut short leaves behind.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/box.h"
#include "engine/files.h"
#include "engine/scenes.h"
#include "engine/statefile.h"
#include "headless.h"
#include "home/title.h"
#include "play/puzzle1.h"
#include "service_fixtures.h"
#include "shell/library-settings.h"
#include "shell/main.h"
#include "shell/rating.h"

namespace fs = std::filesystem;
using eng::Box;
using eng::BoxValue;

namespace {

// Parent folders are made first because the fixture only names the documents directory and does
// not create it. The stream is a temporary, so the bytes are flushed and the file is closed before
// the function returns, and callers can read, stat or lock it at once. An existing file is
// replaced.
void writePlainFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Lists one level only, folders and dot files included. A set makes the comparison independent of
// the order in which the file system lists entries.
std::set<std::string> entriesOf(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Tells a rename from a copy: a rename within one file system keeps the inode, while a copy beside
// the original gets a new one. A path that cannot be examined gives 0.
ino_t inodeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A valid settings box of about two megabytes: the user's flags, then padding.
std::string oversizedBox() {
    std::string text = "{\"puzzleactive3\": true";
    // The loop ends on the length of the text, not on i, which only keeps the padding keys
    // distinct so that the JSON stays valid.
    for (int i = 0; text.size() < 2 * eng::kLargestStateFile; ++i) text += ", \"pad" + std::to_string(i) + "\": 0";
    return text + "}";
}

// The two faults strike at different moments: in a read-only folder no new file can be created,
// while under the size limit a file can be created but writing it fails part way.
enum class SaveFault { ReadOnlyDocuments, DiskFull };

std::string faultName(const ::testing::TestParamInfo<SaveFault>& info) {
    return info.param == SaveFault::ReadOnlyDocuments ? "ReadOnlyDocuments" : "DiskFull";
}

// Runs step while saves into documents fail in the given way; true when the
// fault binds this user.
bool withSavesFailing(SaveFault fault, const fs::path& documents, const std::function<void()>& step) {
    if (fault == SaveFault::DiskFull) {
        // The helper expects a bool from what it runs; the value is not used here. The limit holds
        // for every file the process writes, so a step may print only to a pipe such as
        // StderrCapture's.
        withFileSizeLimit([&] {
            step();
            return true;
        });
        return true;
    }
    // Must come before the permissions change and the probe, or root would write into the folder
    // regardless. Being declared first, it is also destroyed last, after the folder has its old
    // permissions back.
    PermissionsBind bind;
    ScopedPermissions readOnly(documents, fs::perms::owner_read | fs::perms::owner_exec);
    // Tries a real save instead of asking who the user is. If it succeeds, the step is not run at
    // all and the caller skips its test.
    if (eng::writeFileAtomically(documents / "probe", "x")) return false;
    step();
    return true;
}

class BoxSaveFault : public ScratchDirTest, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(BoxSaveFault, TheRunGoesOnFromItsOwnValuesAndSaysSoOncePerCause) {
    {
        // The first run puts 5 on the disk. The block drops the pointer before closeAll(), so the
        // next open has to read the file.
        auto box = Box::open("settings");
        box->store("puzzlepick", 5);
        ASSERT_TRUE(box->save());
    }
    Box::closeAll();  // a new run
    StderrCapture stderrText;
    // Two saves fail for the same cause inside one step, which is what the count of one message at
    // the end relies on.
    const bool bound = withSavesFailing(GetParam(), documents(), [] {
        auto box = Box::open("settings");
        box->store("puzzlepick", 3);
        EXPECT_FALSE(box->save());
        EXPECT_FALSE(box->save());
    });
    if (!bound) GTEST_SKIP() << "permissions do not bind this user";
    // Nobody holds the box now; opening it again is still this run's box.
    EXPECT_EQ(Box::open("settings")->retrieve("puzzlepick"), BoxValue(3));
    // The disk still holds the 5 of the first run, in a file that parses: the failed saves neither
    // replaced it nor cut it short.
    EXPECT_EQ(nlohmann::json::parse(eng::readFile(Box::filePath("settings")).value())["puzzlepick"], 5);
    EXPECT_EQ(stderrText.linesWith("cannot save " + Box::filePath("settings").string()), 1) << stderrText.text();
}

INSTANTIATE_TEST_SUITE_P(Faults, BoxSaveFault, ::testing::Values(SaveFault::ReadOnlyDocuments, SaveFault::DiskFull),
                         faultName);

// ---- files that cannot be read ----

class UnreadableStateFile : public ScratchDirTest {
protected:
    // The file holds bytes and cannot be read while the returned guard lives.
    std::unique_ptr<ScopedPermissions> unreadable(const fs::path& file, const std::string& bytes) {
        // The bytes go in while the file is still accessible; only then are its permissions taken
        // away.
        writePlainFile(file, bytes);
        auto guard = std::make_unique<ScopedPermissions>(file, fs::perms::none);
        // If the file can be read all the same, the guard is dropped, which restores the
        // permissions, and the null result tells the test to skip.
        if (eng::readFile(file)) guard.reset();
        return guard;
    }
    // As a member it covers the whole test body, so it is in force before a guard is made and
    // until after the guard is gone.
    PermissionsBind bind;
};

TEST_F(UnreadableStateFile, SettingsBoxIsLeftAsItIsAndNeverSavedOver) {
    const std::string users = R"({"puzzleactive3": true, "numberofpieces": 16})";
    StderrCapture stderrText;
    {
        // Lives only for this block. The box pointer is declared later and so released first; then
        // the permissions return, and the checks below can read the file.
        auto guard = unreadable(Box::filePath("settings"), users);
        if (!guard) GTEST_SKIP() << "permissions do not bind this user";
        auto box = Box::open("settings");
        shell::storeSettingsDefaults(*box);
        // The file says 16, so a 9 can only come from the defaults.
        EXPECT_EQ(box->retrieve("numberofpieces"), BoxValue(9)) << "the run goes on from the defaults";
        EXPECT_FALSE(box->save());
    }
    EXPECT_EQ(eng::readFile(Box::filePath("settings")), users);
    // No numbered copy and no temporary file may appear beside the settings.
    EXPECT_EQ(entriesOf(documents()), (std::set<std::string>{"settings.box.json"}));
    EXPECT_EQ(stderrText.linesWith("cannot read " + Box::filePath("settings").string()), 1) << stderrText.text();
}

TEST_F(UnreadableStateFile, NamedTableStaysEmptyAndIsNeverSavedOver) {
    const fs::path file = documents() / "prefs.ini";
    StderrCapture stderrText;
    {
        auto guard = unreadable(file, R"({"level": 7})");
        if (!guard) GTEST_SKIP() << "permissions do not bind this user";
        shell::library_settings::Store store({documents(), root() / "resources"});
        EXPECT_EQ(store.get("prefs", std::string("level")), 0);
        // The new value is good for this run only: the get below sees 8, while the file checked
        // after the block must still say 7.
        store.set("prefs", std::string("level"), 8);
        EXPECT_EQ(store.get("prefs", std::string("level")), 8);
    }
    EXPECT_EQ(eng::readFile(file), R"({"level": 7})");
    EXPECT_EQ(stderrText.linesWith("cannot read " + file.string()), 1) << stderrText.text();
}

TEST_F(UnreadableStateFile, RatingStateIsKeptAsideAndTheCountStartsAgain) {
    const fs::path file = documents() / "rating.data";
    StderrCapture stderrText;
    {
        // Unlike the settings box and the named table, this file is moved away. Renaming needs
        // write permission on the folder, not on the file, so it works although the file cannot be
        // read.
        auto guard = unreadable(file, "10");
        if (!guard) GTEST_SKIP() << "permissions do not bind this user";
        EXPECT_EQ(shell::rating::readOrCreate(file), "0");
    }
    EXPECT_EQ(eng::readFile(file), "0");
    const fs::path aside = documents() / "rating.data.corrupt-1";
    // The guard remembers a path, not a file. By the time it ended, that path named the new rating
    // file, so the one moved aside still has no permissions and must be made readable here.
    fs::permissions(aside, fs::perms::owner_read);  // it kept the permissions it had
    EXPECT_EQ(eng::readFile(aside), "10");
    EXPECT_EQ(stderrText.linesWith(file.string() + " cannot be read"), 1) << stderrText.text();
    EXPECT_EQ(stderrText.linesWith("rating.data.corrupt-1"), 1);
}

// Start-up over a box it cannot read: defaults for the run, the file untouched.
TEST_F(UnreadableStateFile, StartUpRunsOnDefaultsAndLeavesTheFile) {
    const std::string users = R"({"puzzleactive3": true, "puzzleplace": -420})";
    HeadlessApp app;
    const fs::path file = Box::filePath("settings");
    {
        auto guard = unreadable(file, users);
        if (!guard) GTEST_SKIP() << "permissions do not bind this user";
        // Stays empty if the title scene is never created, so the comparison with 100 also proves
        // that start-up got that far.
        std::optional<double> place;
        // A bare scene takes the title's place and notes the value the box holds at the moment
        // start-up hands over to it.
        app.rt().scenes().registerScene("title", [&](eng::Scope&) {
            place = shell::numberOr(*Box::open("settings"), "puzzleplace", 0);
            return eng::newGroup();
        });
        shell::start(shell::Edition::google);
        // Five seconds of game time at 30 frames a second.
        app.frames(5 * 30);
        // 100 is neither the file's -420 nor the fallback 0 passed to numberOr, so it must have
        // been stored as a default.
        EXPECT_EQ(place, 100);
    }
    EXPECT_EQ(eng::readFile(file), users);
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt-1"));
}

// ---- files far too large, and damaged ones ----

struct StateFileCase {
    const char* name;
    fs::path file;        // under documents
    std::string bytes;
    std::function<void(const fs::path& documents)> read;  // as the game reads it
    fs::path aside;       // where the old file goes
    std::string readBack; // what the game's own copy then holds ("" for none)
};

class SetAsideStateFile : public ScratchDirTest {};

TEST_F(SetAsideStateFile, EachIsMovedAsideUnderANumberedNameAndSaidOnce) {
    using shell::library_settings::Store;
    const std::string big = oversizedBox();
    // closeAll() matters because an open box outlives its holders: without it the second box case
    // would get the first one's box from memory and never read its file. The save must succeed
    // here, unlike over an unreadable file, since the old file is out of the way.
    auto readBox = [](const fs::path&) {
        Box::closeAll();
        auto box = Box::open("settings");
        EXPECT_EQ(box->retrieve("puzzleactive3"), std::nullopt);
        EXPECT_TRUE(box->save());
    };
    // A new Store for each case, so no table loaded earlier can answer in place of the file.
    auto readTable = [](const fs::path& documents) {
        Store store({documents, documents / "resources"});
        EXPECT_EQ(store.get("prefs", std::string("level")), 0);
        store.set("prefs", std::string("level"), 2);
    };
    auto readRating = [](const fs::path& documents) {
        EXPECT_EQ(shell::rating::readOrCreate(documents / "rating.data"), "0");
    };
    // The oversized box text is valid JSON and would yield true for puzzleactive3, so only its
    // size can be the reason for refusing it. The damaged ones are small and do not parse. Boxes
    // and ratings are numbered after "corrupt", named tables after "damaged".
    const StateFileCase cases[] = {
        {"oversized box", "settings.box.json", big, readBox, "settings.box.json.corrupt-1", ""},
        {"oversized named table", "prefs.ini", big, readTable, "prefs.ini.damaged-1", R"({"level":2})"},
        {"oversized rating state", "rating.data", std::string(3 << 20, '1'), readRating, "rating.data.corrupt-1", "0"},
        {"damaged box", "settings.box.json", "{\"puzzleactive3\": tru", readBox, "settings.box.json.corrupt-1", ""},
        {"damaged named table", "prefs.ini", "level = 3", readTable, "prefs.ini.damaged-1", R"({"level":2})"},
    };
    for (const StateFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the copies of the case before, so that numbering starts at 1 again;
        // writePlainFile makes the folder anew.
        fs::remove_all(documents());
        const fs::path file = documents() / c.file;
        writePlainFile(file, c.bytes);
        // Taken before the read, because afterwards the same path may name a new file.
        const ino_t before = inodeOf(file);
        StderrCapture stderrText;
        c.read(documents());
        EXPECT_EQ(inodeOf(documents() / c.aside), before) << "moved by rename, not copied";
        EXPECT_EQ(fs::file_size(documents() / c.aside), c.bytes.size());
        if (!c.readBack.empty()) {
            EXPECT_EQ(eng::readFile(file), c.readBack);
        }
        // The full path of the copy begins with the path of the file, so a line naming either is
        // counted. One match here and one below mean that a single line tells both.
        EXPECT_EQ(stderrText.linesWith(file.string()), 1) << stderrText.text();
        EXPECT_EQ(stderrText.linesWith(c.aside.string()), 1) << stderrText.text();
    }
}

TEST_F(SetAsideStateFile, ASecondDamagedTableKeepsTheFirstCopy) {
    shell::library_settings::Store store({documents(), root() / "resources"});
    for (const char* damaged : {"first damage", "second damage"}) {
        writePlainFile(documents() / "prefs.ini", damaged);
        // Each load reads the file again and moves it away, which frees the name for the next
        // damaged one. The second finds number 1 taken and gets number 2.
        store.load("prefs");
    }
    EXPECT_EQ(eng::readFile(documents() / "prefs.ini.damaged-1"), "first damage");
    EXPECT_EQ(eng::readFile(documents() / "prefs.ini.damaged-2"), "second damage");
}

// ---- temporary files left by a save cut short ----

TEST(LeftoverTemporaries, TheGamesOwnAreRemovedAndEverythingElseStays) {
    ScratchFolder scratch;
    const fs::path folder = scratch.path();
    // The names that must go have a leading dot, the name of the target, ".tmp-" and exactly six
    // letters or digits.
    const std::set<std::string> leftovers = {".settings.box.json.tmp-Ab3dE9", ".photo3.jpg.tmp-000000",
                                             ".rating.data.tmp-zzzzzz"};
    // Near misses, each failing on one point: no temporary ending, no leading dot, five characters
    // instead of six, something after the six, no target name before ".tmp-". The last one fits
    // the pattern and is spared only by its lock.
    const std::set<std::string> others = {"settings.box.json", ".hidden", "photo3.jpg.tmp-Ab3dE9",
                                          ".photo3.jpg.tmp-short", ".photo3.jpg.tmp-Ab3dE9.jpg", ".tmp-Ab3dE9",
                                          ".in-use.jpg.tmp-Qq1Ww2"};
    for (const auto& name : leftovers) writePlainFile(folder / name, "half a save");
    for (const auto& name : others) writePlainFile(folder / name, "keep me");
    // A folder whose name fits the pattern must stay too.
    fs::create_directories(folder / ".folder.tmp-Ab3dE9");
    // A save under way in another run holds its temporary file locked.
    const int held = ::open((folder / ".in-use.jpg.tmp-Qq1Ww2").c_str(), O_RDONLY);
    // A flock belongs to the open file, not to the process, so a second open in this same process
    // meets it as another run's would. It has to be held until the removal has returned.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    eng::removeLeftoverTemporaries(folder);
    ::close(held);

    std::set<std::string> expected = others;
    expected.insert(".folder.tmp-Ab3dE9");
    EXPECT_EQ(entriesOf(folder), expected);
}

// ---- through the scenes ----

// A failed save on the way into a puzzle: the tapped puzzle opens, and the
// home screen comes back as the child left it, not as the disk says.
class FailedSaveScenes : public ::testing::TestWithParam<SaveFault> {
protected:
    // At 960 by 640 the content area of 480 by 320 is drawn at factor 2; the positions touched
    // below are in content units.
    HeadlessApp app{960, 640};

    // Fills the picture with one opaque colour; the red value makes the slots' photos differ.
    void writePhoto(int slot, std::uint8_t red) {
        eng::Bitmap photo(770, 640);
        for (std::size_t i = 0; i < photo.rgba.size(); i += 4) {
            photo.rgba[i] = red;
            photo.rgba[i + 1] = 90, photo.rgba[i + 2] = 160, photo.rgba[i + 3] = 255;
        }
        ASSERT_TRUE(app.rt().backend().saveJpeg(
            photo, eng::pathFor(shell::slotPhotoName(slot), eng::Dir::Documents).string(), 90));
    }
    eng::Object* named(const std::string& name) { return app.named(name); }
    // Runs a frame after each touch, so that the scene handles one phase before the next is
    // queued.
    void touch(eng::Phase phase, float x) {
        app.rt().queueTouch(phase, x, 161);
        app.frames(1);
    }
};

TEST_P(FailedSaveScenes, TheTappedPuzzleOpensAndHomeComesBackAsLeft) {
    writePhoto(1, 200);
    writePhoto(3, 20);
    {
        auto box = Box::open("settings");
        shell::storeSettingsDefaults(*box);
        box->store("puzzleactive1", true);
        box->store("puzzleactive3", true);
        // This place and the pick below are what the disk must still hold at the end.
        box->store("puzzleplace", -150);
        box->store("puzzlepick", 1);
        box->store("filmnotice", true);  // the one-time notice was shown in an earlier run
        ASSERT_TRUE(box->save());
    }
    // Makes the title scene read the saved file, as a new run would.
    Box::closeAll();
    app.rt().scenes().registerScene("title", title::new_);
    app.rt().scenes().registerScene("puzzle1", puzzle1::new_);
    ASSERT_TRUE(app.rt().scenes().change("title"));
    app.frames(31);

    const fs::path documents = eng::dirPath(eng::Dir::Documents);
    StderrCapture stderrText;
    const bool bound = withSavesFailing(GetParam(), documents, [&] {
        // The strip dragged 30 units left, then slot 3 tapped where it went.
        touch(eng::Phase::Began, 250);
        // From 250 to 220 is 30 units left, which takes the strip from -150 to -180. The second
        // press and release do not move, so they count as a tap.
        touch(eng::Phase::Moved, 220);
        touch(eng::Phase::Ended, 220);
        touch(eng::Phase::Began, 220);
        touch(eng::Phase::Ended, 220);
    });
    if (!bound) GTEST_SKIP() << "permissions do not bind this user";
    // The fault is over by now; only the saves made during the touches had to fail.
    app.frames(3 + 31);
    ASSERT_EQ(app.rt().scenes().current(), "puzzle1");
    auto* help = static_cast<eng::Image*>(named("help"));
    ASSERT_NE(help, nullptr) << "the play scene gave up";
    // The disk still says puzzle 1, so photo 3 shows that the play scene took the pick from
    // memory.
    EXPECT_EQ(help->file, "photo3.jpg");

    app.tap(443, 301);  // the back arrow
    app.frames(7 + 31);
    ASSERT_EQ(app.rt().scenes().current(), "title");
    ASSERT_NE(named("slotframe1"), nullptr);
    // -150 from the saved file less the 30 dragged; a home screen rebuilt from the disk would put
    // the frame elsewhere.
    EXPECT_FLOAT_EQ(named("slotframe1")->x, -180);

    const auto saved = nlohmann::json::parse(eng::readFile(Box::filePath("settings")).value());
    EXPECT_EQ(saved["puzzlepick"], 1);
    EXPECT_EQ(saved["puzzleplace"], -150);
    EXPECT_EQ(stderrText.linesWith("cannot save"), 1) << stderrText.text();
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedSaveScenes,
                         ::testing::Values(SaveFault::ReadOnlyDocuments, SaveFault::DiskFull), faultName);

}  // namespace
