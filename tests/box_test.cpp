/*
 * Drives a named store of numbers and booleans through real files in a scratch documents
 * directory. A typical test stores values, saves, drops its handle, calls Box::closeAll to stand
 * for the end of a run, and opens the same name again, so that what it reads must have come from
 * disk. Tests of damaged content write the bytes before the open, since opening is the step that
 * reads the file and moves an undecodable one aside. The failure tests check both sides after a
 * refused save: the values in memory and the file on disk.
 */
#include "engine/box.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/files.h"
#include "service_fixtures.h"

namespace eng {
// Readable failure messages: a number prints as a number, a boolean as true/false.
static void PrintTo(const BoxValue& value, std::ostream* out) {
    // The type is asked first because number() and flag() each fit only one kind of value.
    if (value.isBool()) {
        *out << (value.flag() ? "true" : "false");
    } else {
        *out << value.number();
    }
}
}  // namespace eng

namespace fs = std::filesystem;
using eng::Box;
using eng::BoxValue;

namespace {

class SettingsBox : public ScratchDirTest {
protected:
    // This path and the one below spell out the names a box called "settings" must use on disk, so
    // the tests can look at the files without going through Box.
    fs::path boxFile() const { return documents() / "settings.box.json"; }
    fs::path asideFile(int k) const { return documents() / ("settings.box.json.corrupt-" + std::to_string(k)); }

    void writeBoxFile(const std::string& bytes) const {
        fs::create_directories(documents());
        std::ofstream(boxFile(), std::ios::binary) << bytes;
    }

    // What a fresh run would find on disk.
    nlohmann::json savedDocument() const {
        // A missing file is parsed as empty text, and with exceptions switched off bad JSON gives
        // a discarded value, so a comparison with the expected document fails instead of throwing.
        return nlohmann::json::parse(eng::readFile(boxFile()).value_or(""), nullptr, false);
    }
};

}  // namespace

TEST_F(SettingsBox, ValuesKeepTheirTypeAcrossSaveAndReopen) {
    // Zero sits beside false, and a fraction and a very small number are included, so a box that
    // mixes up types or rounds when writing is caught.
    const std::pair<const char*, BoxValue> values[] = {
        {"puzzleplace", 100},  {"puzzlepick", 0},         {"margin", -12.5},
        {"tiny", 1e-9},        {"puzzleactive3", true},   {"puzzlerotate3", false},
    };
    {
        // The inner block releases this handle before closeAll, so the test holds nothing of the
        // first run when it opens the name again.
        auto box = Box::open("settings");
        for (const auto& [key, value] : values) box->store(key, value);
        ASSERT_TRUE(box->save());
    }
    Box::closeAll();  // the next run
    auto box = Box::open("settings");
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        std::optional<BoxValue> back = box->retrieve(key);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->isNumber(), value.isNumber());
        EXPECT_EQ(back->isBool(), value.isBool());
        EXPECT_EQ(*back, value);
        // Looks at the JSON type in the file itself, since a boolean written as 1 or 0 would be a
        // number to the next reader.
        EXPECT_EQ(savedDocument()[key].is_boolean(), value.isBool());
    }
    EXPECT_EQ(box->retrieve("outline"), std::nullopt);
}

TEST_F(SettingsBox, StoreIfAbsentKeepsWhatTheUserSaved) {
    {
        auto box = Box::open("settings");
        box->store("numberofpieces", 16);
        box->store("backhelp", false);
        ASSERT_TRUE(box->save());
    }
    Box::closeAll();
    auto box = Box::open("settings");
    // Both defaults differ from the saved values, so an overwrite would show. The saved false
    // matters most: it must count as present, though it tests as false.
    box->storeIfAbsent("numberofpieces", 9);
    box->storeIfAbsent("backhelp", true);
    box->storeIfAbsent("margin", 40);
    EXPECT_EQ(box->retrieve("numberofpieces"), BoxValue(16));
    EXPECT_EQ(box->retrieve("backhelp"), BoxValue(false));
    EXPECT_EQ(box->retrieve("margin"), BoxValue(40));
}

TEST_F(SettingsBox, EndingWithoutSaveLosesOnlyWhatWasNotSaved) {
    {
        auto box = Box::open("settings");
        box->store("puzzleactive1", true);
        box->store("puzzleplace", 100);
        ASSERT_TRUE(box->save());
        // From here on the changes live in memory only: one overwrites the saved 100, the other
        // adds a new key. The reopened box must show 100 and no puzzleactive2.
        box->store("puzzleplace", -340);
        box->store("puzzleactive2", true);
    }
    Box::closeAll();  // the run ends here without a save
    auto box = Box::open("settings");
    EXPECT_EQ(box->retrieve("puzzleactive1"), BoxValue(true));
    EXPECT_EQ(box->retrieve("puzzleplace"), BoxValue(100));
    EXPECT_EQ(box->retrieve("puzzleactive2"), std::nullopt);
}

TEST_F(SettingsBox, OpenBoxesOfOneNameAreShared) {
    auto first = Box::open("settings");
    auto second = Box::open("settings");
    // Nothing is saved here, so the second handle can see 7 only if both reach the same values in
    // memory.
    first->store("puzzlepick", 7);
    EXPECT_EQ(second->retrieve("puzzlepick"), BoxValue(7));

    // Another documents directory is another box, even under the same name.
    eng::setDirectories(eng::defaultDirectories(root() / "resources", root() / "other"));
    EXPECT_EQ(Box::open("settings")->retrieve("puzzlepick"), std::nullopt);
}

TEST_F(SettingsBox, UndecodableFileIsSetAsideAndTheBoxStartsEmpty) {
    // The third case gives its length because the bytes contain a zero, which would otherwise end
    // the string early. The last two are valid JSON, yet count as undecodable because a box must
    // be an object.
    const std::pair<const char*, std::string> cases[] = {
        {"not json", "{ puzzleplace: 100"},
        {"empty file", ""},
        {"not text", std::string("\xff\xfe\0\x01", 4)},
        {"json array", "[true, 9]"},
        {"json number", "42"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // The box of the pass before holds 100, so it is closed first; the new bytes must then be
        // in place before the open reads them.
        Box::closeAll();
        writeBoxFile(bytes);
        auto box = Box::open("settings");
        EXPECT_EQ(box->retrieve("puzzleplace"), std::nullopt);
        EXPECT_FALSE(fs::exists(boxFile()));
        EXPECT_EQ(eng::readFile(asideFile(1)), bytes);

        box->store("puzzleplace", 100);
        EXPECT_TRUE(box->save());
        // The save writes a new box file and must leave the set-aside copy as it was.
        EXPECT_EQ(eng::readFile(asideFile(1)), bytes);
        // Frees number 1 for the next pass, whose file would otherwise be set aside as number 2.
        fs::remove(asideFile(1));
    }
}

TEST_F(SettingsBox, EarlierSetAsideFilesAreKept) {
    writeBoxFile("first bad");
    // Opening alone moves the bad file, so the handle is not kept. The closeAll after it makes the
    // next open read the disk again.
    Box::open("settings");
    Box::closeAll();
    writeBoxFile("second bad");
    Box::open("settings");
    EXPECT_EQ(eng::readFile(asideFile(1)), "first bad");
    EXPECT_EQ(eng::readFile(asideFile(2)), "second bad");
}

TEST_F(SettingsBox, FolderInTheBoxPlaceIsMovedAsideAndSavingWorks) {
    // The folder has something in it, so it cannot simply be replaced by a file; it has to be
    // moved away whole, with its contents.
    fs::create_directories(boxFile() / "inside");
    auto box = Box::open("settings");
    EXPECT_TRUE(fs::is_directory(asideFile(1) / "inside"));
    box->store("outline", true);
    EXPECT_TRUE(box->save());
    EXPECT_EQ(savedDocument()["outline"], true);
}

// Members of other JSON types cannot be read by anyone, but the good ones are
// the user's puzzles, so they stay; the whole old file is kept aside.
TEST_F(SettingsBox, MembersOfOtherTypesAreAbsentAndTheOldFileKeptAside) {
    const std::string bytes =
        R"({"puzzleplace": 250, "puzzleactive4": true, "title": "x", "list": [1], "none": null, "map": {}})";
    writeBoxFile(bytes);
    auto box = Box::open("settings");
    EXPECT_EQ(box->retrieve("puzzleplace"), BoxValue(250));
    EXPECT_EQ(box->retrieve("puzzleactive4"), BoxValue(true));
    for (const char* key : {"title", "list", "none", "map"}) EXPECT_EQ(box->retrieve(key), std::nullopt) << key;
    // The copy is made even though two members could be read, because the next save drops the
    // other four for good.
    EXPECT_EQ(eng::readFile(asideFile(1)), bytes);

    ASSERT_TRUE(box->save());
    // The JSON library compares 250 and 250.0 as equal, so the test does not depend on how the
    // number is written.
    EXPECT_EQ(savedDocument(), nlohmann::json::parse(R"({"puzzleplace": 250.0, "puzzleactive4": true})"));
}

TEST_F(SettingsBox, NumbersWithoutJsonFormAreLeftOutOfTheFile) {
    auto box = Box::open("settings");
    box->store("margin", 40);
    // The key has to be missing from the file altogether, not written as null, and it must not
    // make the save of the good value fail.
    box->store("broken", std::numeric_limits<double>::quiet_NaN());
    ASSERT_TRUE(box->save());
    EXPECT_EQ(savedDocument(), nlohmann::json::parse(R"({"margin": 40})"));
}

TEST_F(SettingsBox, UnwritableDocumentsFailTheSaveAndTheGameGoesOn) {
    // A regular file cannot hold entries for any user, so this blocks the save even when the tests
    // run as the superuser.
    std::ofstream(root() / "blocker") << "a file where a folder should be";
    eng::setDirectories(eng::defaultDirectories(root() / "resources", root() / "blocker"));
    auto box = Box::open("settings");
    box->store("photoaccess", true);
    EXPECT_FALSE(box->save());
    EXPECT_EQ(box->retrieve("photoaccess"), BoxValue(true));
}

namespace {

// One fault takes write permission off the folder; the other runs the save under a file size
// limit.
enum class SaveFault { ReadOnlyDocuments, WriteFailsPartWay };

class SettingsBoxSaveFault : public SettingsBox, public ::testing::WithParamInterface<SaveFault> {};

}  // namespace

TEST_P(SettingsBoxSaveFault, FailedSaveReportsFailureAndKeepsTheSavedFile) {
    auto box = Box::open("settings");
    box->store("numberofpieces", 12);
    ASSERT_TRUE(box->save());
    const std::optional<std::string> saved = eng::readFile(boxFile());
    box->store("numberofpieces", 24);

    // Starts as true so that the later check passes only if the save really answered false.
    bool result = true;
    if (GetParam() == SaveFault::ReadOnlyDocuments) {
        // Everyone may look into the folders; nobody may write into documents.
        constexpr auto readable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
        // The parent keeps read and search rights for everybody, so that the ordinary user can
        // still reach documents and fails there, not on the way.
        fs::permissions(root(), readable | fs::perms::owner_write);
        fs::permissions(documents(), readable);
        bool writable = true;
        result = asOrdinaryUser([&] {
            // AT_EACCESS asks about the effective user, which is the one that counts for writing;
            // the probe shows that the fault was really in force.
            writable = faccessat(AT_FDCWD, documents().c_str(), W_OK, AT_EACCESS) == 0;
            return box->save();
        });
        // Restored before the assertion, which would leave the test at once and keep the folder
        // read-only.
        fs::permissions(documents(), fs::perms::owner_all);
        ASSERT_FALSE(writable) << "the documents folder was still writable";
    } else {
        result = withFileSizeLimit([&] { return box->save(); });
    }

    EXPECT_FALSE(result);
    // The file is compared byte for byte, so a half-written or emptied file fails here. The value
    // 24 stays in memory, and a plain second save then writes it.
    EXPECT_EQ(eng::readFile(boxFile()), saved);
    EXPECT_EQ(box->retrieve("numberofpieces"), BoxValue(24));
    EXPECT_TRUE(box->save());
    EXPECT_EQ(savedDocument()["numberofpieces"], 24);
}

INSTANTIATE_TEST_SUITE_P(Faults, SettingsBoxSaveFault,
                         ::testing::Values(SaveFault::ReadOnlyDocuments, SaveFault::WriteFailsPartWay));

TEST_F(SettingsBox, NameThatIsNoPlainFileNameNeverWritesAFile) {
    // The folder must exist for the emptiness check at the end, and it is the single entry
    // expected in the root.
    fs::create_directories(documents());
    for (const char* name : {"../settings", "a/b", "", "."}) {
        SCOPED_TRACE(name);
        auto box = Box::open(name);
        box->store("margin", 40);
        EXPECT_EQ(box->retrieve("margin"), BoxValue(40));
        EXPECT_FALSE(box->save());
    }
    EXPECT_TRUE(fs::is_empty(root() / "documents"));
    // A file made by "../settings" would land beside documents and raise this count to 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 1);
}
