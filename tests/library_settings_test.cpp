/*
 * Runs the settings store against real files in a scratch directory and compares its answers with
 * what then lies on disk. Tables are JSON values kept as "<name>.ini" in the documents folder,
 * with a second folder of resources that is read only on request. The store keeps tables in
 * memory, so the tests build a new one over the same folders to act as a later run. They also read
 * the files directly, so that a right answer from memory can't hide a wrong file.
 */
#include "shell/library-settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files.h"
#include "service_fixtures.h"

namespace fs = std::filesystem;
using shell::library_settings::Store;
using shell::library_settings::Table;

namespace {

class LibrarySettingsTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        // Both folders must exist before a test writes to them: std::ofstream creates a file but
        // not its parent directories, and writeFile() does not report a failure.
        fs::create_directories(documents());
        fs::create_directories(resources());
        store = newStore();
    }

    fs::path resources() const { return root() / "resources"; }
    // A store over the same folders with nothing read yet, so what it answers has to come from the
    // files.
    Store newStore() const { return Store({documents(), resources()}); }

    void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // Reads past the store. A missing file gives nullopt, while text that is not JSON makes
    // parse() throw and so fails the test.
    std::optional<Table> fileTable(const std::string& name) const {
        auto text = eng::readFile(documents() / (name + ".ini"));
        if (!text) return std::nullopt;
        return Table::parse(*text);
    }

    // Keeps the order given, so callers list the best score first. For {5, 3} it builds 5 with
    // "photo1.jpg", then 3 with "photo2.jpg".
    Table scoresOf(const std::vector<int>& scores) const {
        Table list = Table::array();
        for (std::size_t i = 0; i < scores.size(); ++i) {
            list.push_back({{"score", scores[i]}, {"image", "photo" + std::to_string(i + 1) + ".jpg"}});
        }
        return list;
    }

    static std::vector<double> scoreList(const Table& list) {
        std::vector<double> scores;
        for (const Table& entry : list) scores.push_back(entry["score"].get<double>());
        return scores;
    }

    // Only a placeholder until SetUp() assigns the store that knows the scratch folders.
    Store store{{}};
};

// Reading a table that has no file still marks it as read, but must not create the file.
TEST_F(LibrarySettingsTest, TableWithoutFileIsEmptyAndGivesZero) {
    EXPECT_EQ(store.get("progress", "level"), 0);
    EXPECT_TRUE(store.isRead("progress"));
    EXPECT_EQ(store.get("progress"), Table::object());
    EXPECT_FALSE(fs::exists(documents() / "progress.ini"));
}

TEST_F(LibrarySettingsTest, SetKeyIsKeptInTheFileAsJson) {
    store.set("progress", std::string("level"), 3);
    EXPECT_EQ(store.get("progress", "level"), 3);
    EXPECT_EQ(fileTable("progress"), (Table{{"level", 3}}));
}

// The new store has no memory of the values set, so types such as the boolean must survive in the
// file itself. A missing key gives 0 even when the table exists.
TEST_F(LibrarySettingsTest, ValuesComeBackWithTheirTypesInALaterRun) {
    const Table nested = {{"stars", {1, 2, 3}}, {"name", "Sun"}};
    store.set("prefs", std::string("volume"), 0.5);
    store.set("prefs", std::string("muted"), false);
    store.set("prefs", std::string("greeting"), "Grüß dich");
    store.set("prefs", std::string("album"), nested);

    Store later = newStore();
    EXPECT_EQ(later.get("prefs", "volume"), 0.5);
    EXPECT_EQ(later.get("prefs", "muted"), false);
    EXPECT_TRUE(later.get("prefs", "muted").is_boolean());
    EXPECT_EQ(later.get("prefs", "greeting"), "Grüß dich");
    EXPECT_EQ(later.get("prefs", "album"), nested);
    EXPECT_EQ(later.get("prefs", "missing"), 0);
}

TEST_F(LibrarySettingsTest, DamagedFileGivesAnEmptyTableAndIsSetAside) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Two of these are well-formed JSON, the bare 3 and the 100000 nested brackets, yet both must
    // count as damaged. The length 4 in the last case keeps the zero byte, where a plain C string
    // would end.
    const Case cases[] = {
        {"not JSON", "level = 3\n[section]\n"},
        {"cut short", "{\"level\": 3, \"nam"},
        {"empty", ""},
        {"JSON but no table", "3"},
        {"nested past all reason", std::string(100000, '[') + std::string(100000, ']')},
        {"not text", std::string("\xFF\xFE\x00{", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A store that had already read "broken" would answer from memory and never look at the
        // new text.
        store = newStore();
        // Clears the copy left by the previous case, so the check below can only find one made in
        // this round.
        fs::remove(documents() / "broken.ini.damaged-1");
        writeFile(documents() / "broken.ini", c.text);

        EXPECT_EQ(store.get("broken", "level"), 0);
        // The copy must hold the damaged bytes exactly, so nothing the user had is lost.
        EXPECT_EQ(eng::readFile(documents() / "broken.ini.damaged-1"), c.text);

        // Setting a key afterwards starts from the empty table and writes a readable file under
        // the usual name.
        store.set("broken", std::string("level"), 4);
        EXPECT_EQ(fileTable("broken"), (Table{{"level", 4}}));
    }
}

TEST_F(LibrarySettingsTest, LoadReadsTheResourcesOnRequestAndSavesToDocuments) {
    writeFile(resources() / "levels.ini", R"({"first": 1})");
    EXPECT_EQ(store.load("levels", true), (Table{{"first", 1}}));
    EXPECT_EQ(store.get("levels", "first"), 1);

    // The save writes the whole table to documents, so "first", which came from the resources,
    // appears there beside "second". The resource file keeps its text.
    store.set("levels", std::string("second"), 2);
    EXPECT_EQ(fileTable("levels"), (Table{{"first", 1}, {"second", 2}}));
    EXPECT_EQ(eng::readFile(resources() / "levels.ini"), R"({"first": 1})");

    // A damaged resource is read as empty but never moved.
    writeFile(resources() / "bad.ini", "nope");
    EXPECT_EQ(store.load("bad", true), Table::object());
    EXPECT_TRUE(fs::exists(resources() / "bad.ini"));
}

TEST_F(LibrarySettingsTest, GetWholeTableRereadsTheFileButKeyedGetUsesTheCache) {
    writeFile(documents() / "t.ini", R"({"a": 1})");
    EXPECT_EQ(store.get("t", "a"), 1);
    writeFile(documents() / "t.ini", R"({"a": 2})");
    // The file now says 2, but a keyed get answers 1 from memory. The whole-table get below reads
    // the file and refreshes memory, so the next keyed get gives 2.
    EXPECT_EQ(store.get("t", "a"), 1);
    EXPECT_EQ(store.get("t"), (Table{{"a", 2}}));
    EXPECT_EQ(store.get("t", "a"), 2);

    writeFile(documents() / "t.ini", R"({"a": 5})");
    // Forgets the table in memory along with its read mark but leaves the file, so the next keyed
    // get finds 5.
    store.free("t");
    EXPECT_FALSE(store.isRead("t"));
    EXPECT_EQ(store.get("t", "a"), 5);
}

TEST_F(LibrarySettingsTest, WholeTableSetKeepsTheReadMarkAsItWas) {
    store.set("fresh", Table{{"x", 1}});
    EXPECT_FALSE(store.isRead("fresh"));
    EXPECT_EQ(fileTable("fresh"), (Table{{"x", 1}}));

    // Called only for its side effect of marking the table as read.
    store.get("seen");
    store.set("seen", Table::array({1, 2}));
    EXPECT_TRUE(store.isRead("seen"));
    EXPECT_EQ(store.get("seen", std::size_t{2}), 2);
}

TEST_F(LibrarySettingsTest, SaveNeverWipesATableThatWasNotRead) {
    writeFile(documents() / "kept.ini", R"({"a": 1})");
    // Nothing is in memory for "kept", so writing it out would replace the stored table with an
    // empty one. The save is refused and returns false.
    EXPECT_FALSE(store.save("kept"));
    EXPECT_EQ(fileTable("kept"), (Table{{"a", 1}}));
}

TEST_F(LibrarySettingsTest, ListPositionsCountFromOne) {
    store.set("list", Table::array({"first", "second", "third"}));
    EXPECT_EQ(store.get("list", std::size_t{1}), "first");
    EXPECT_EQ(store.get("list", std::size_t{3}), "third");
    // Positions 0 and 4 both lie outside a list of three and give 0, like a missing key.
    EXPECT_EQ(store.get("list", std::size_t{0}), 0);
    EXPECT_EQ(store.get("list", std::size_t{4}), 0);

    // Setting the position just past the end appends to the list.
    store.set("list", std::size_t{4}, "fourth");
    EXPECT_EQ(fileTable("list"), Table::array({"first", "second", "third", "fourth"}));

    // A name among positions makes a keyed table that still holds every element.
    store.set("list", std::string("title"), "Zoo");
    EXPECT_EQ(fileTable("list"), (Table{{"1", "first"}, {"2", "second"}, {"3", "third"}, {"4", "fourth"}, {"title", "Zoo"}}));
    // The list is now keyed, so position 2 is looked up under the name "2".
    EXPECT_EQ(store.get("list", std::size_t{2}), "second");
}

TEST_F(LibrarySettingsTest, RemoveKey) {
    store.set("list", Table::array({"a", "b", "c"}));
    // No message means success. The gap closes, so "c" moves from position 3 to 2.
    EXPECT_EQ(store.removeKey("list", std::size_t{2}), std::nullopt);
    EXPECT_EQ(fileTable("list"), Table::array({"a", "c"}));
    EXPECT_EQ(store.get("list", std::size_t{2}), "c");

    store.set("keyed", Table{{"a", 1}, {"b", 2}});
    store.removeKey("keyed", std::string("a"));
    EXPECT_EQ(fileTable("keyed"), (Table{{"b", 2}}));
    store.removeKey("keyed", std::string("nothing"));
    EXPECT_EQ(fileTable("keyed"), (Table{{"b", 2}}));

    // The file is read again first: a change made to it meanwhile is kept.
    writeFile(documents() / "keyed.ini", R"({"b": 2, "c": 3})");
    store.removeKey("keyed", std::string("b"));
    EXPECT_EQ(fileTable("keyed"), (Table{{"c", 3}}));
    EXPECT_EQ(store.get("keyed", "c"), 3);
}

TEST_F(LibrarySettingsTest, RemoveKeyWithoutNameOrKeyChangesNothing) {
    store.set("keyed", Table{{"a", 1}});
    EXPECT_EQ(store.removeKey(std::nullopt, std::string("a")), "error: # of params invalid");
    EXPECT_EQ(store.removeKey("keyed", std::nullopt), "error: # of params invalid");
    // A value to remove does not make up for the missing key.
    EXPECT_EQ(store.removeKey("keyed", std::nullopt, 1), "error: # of params invalid");
    EXPECT_EQ(fileTable("keyed"), (Table{{"a", 1}}));
}

TEST_F(LibrarySettingsTest, RemoveValueTakesTheFirstEqualElementOfTheList) {
    store.set("t", Table{{"tags", {"cat", "dog", "cat"}}, {"n", 7}});
    store.removeKey("t", std::string("tags"), "cat");
    // Only the first "cat" goes; the one after "dog" stays.
    EXPECT_EQ(fileTable("t"), (Table{{"tags", {"dog", "cat"}}, {"n", 7}}));
    store.removeKey("t", std::string("tags"), "bird");
    // "n" holds a number, not a list, so removing by value leaves it alone even though 7 is equal.
    store.removeKey("t", std::string("n"), 7);
    EXPECT_EQ(fileTable("t"), (Table{{"tags", {"dog", "cat"}}, {"n", 7}}));
}

TEST_F(LibrarySettingsTest, ScoresKeepTheTopTenBestFirst) {
    struct Case {
        const char* name;
        std::vector<int> before;
        int score;
        std::string answer;
        std::vector<double> after;
    };
    // A score is a "record" only when it beats the best or is the first, so an equal 8 gives
    // "top10". With ten entries it must beat the lowest: 4 against 4 is refused, while 5 pushes
    // the 4 out.
    const Case cases[] = {
        {"first score", {}, 5, "record", {5}},
        {"below the best", {5}, 3, "top10", {5, 3}},
        {"above the best", {5, 3}, 8, "record", {8, 5, 3}},
        {"equal to the best", {8, 5, 3}, 8, "top10", {8, 8, 5, 3}},
        {"full, equal to the lowest", {13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, 4, "bellow10", {13, 12, 11, 10, 9, 8, 7, 6, 5, 4}},
        {"full, above the lowest", {13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, 5, "top10", {13, 12, 11, 10, 9, 8, 7, 6, 5, 5}},
        {"full, new best", {13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, 20, "record", {20, 13, 12, 11, 10, 9, 8, 7, 6, 5}},
        {"nine, below all", {13, 12, 11, 10, 9, 8, 7, 6, 5}, 1, "top10", {13, 12, 11, 10, 9, 8, 7, 6, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = newStore();
        if (c.before.empty()) {
            // Starts this case with no file at all, rather than with a stored empty list.
            fs::remove(documents() / "scores.ini");
        } else {
            store.set("scores", scoresOf(c.before));
        }
        EXPECT_EQ(store.score({{"score", c.score}, {"image", "new.jpg"}}), c.answer);
        auto file = fileTable("scores");
        ASSERT_TRUE(file);
        EXPECT_EQ(scoreList(*file), c.after);
        EXPECT_EQ(scoreList(store.get("scores")), c.after);
    }
}

TEST_F(LibrarySettingsTest, ScoresInOrderOfEntry) {
    std::vector<std::string> answers;
    for (int score : {5, 3, 8}) answers.push_back(store.score({{"score", score}, {"image", "a.jpg"}, {"time", 12}}));
    EXPECT_EQ(answers, (std::vector<std::string>{"record", "top10", "record"}));
    EXPECT_EQ(scoreList(*fileTable("scores")), (std::vector<double>{8, 5, 3}));
    // The entry that came last, 8, now stands first and still carries its extra "time" field.
    EXPECT_EQ((*fileTable("scores"))[0]["time"], 12);
}

TEST_F(LibrarySettingsTest, RemoveScoresOfOnePicture) {
    Table list = Table::array();
    for (auto [score, image] : std::vector<std::pair<int, std::string>>{{9, "a"}, {8, "b"}, {7, "a"}, {6, "c"}, {5, "a"}}) {
        list.push_back({{"score", score}, {"image", image}});
    }
    // Written past the store, so the store has not seen this table when removeScores() is called.
    writeFile(documents() / "scores.ini", list.dump());

    // Not read yet in this run: the stored scores of other pictures must survive.
    store.removeScores("a");
    EXPECT_EQ(scoreList(*fileTable("scores")), (std::vector<double>{8, 6}));

    store.removeScores("missing");
    EXPECT_EQ(scoreList(*fileTable("scores")), (std::vector<double>{8, 6}));
}

}  // namespace
