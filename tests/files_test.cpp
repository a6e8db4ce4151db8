/*
 * Checks the file layer from the choice of directories down to single writes. The directory test
 * is a pure table run under altered environment variables. The others use a scratch-folder fixture
 * and call the engine, then look at the disk through std::filesystem, so what the engine reports
 * is compared with what is really there. The atomic-write tests also compare listings of the
 * scratch folder, since a leftover temporary file would not show in the target's content.
 */
#include "engine/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "service_fixtures.h"

namespace fs = std::filesystem;

namespace {

// Names directly inside the folder, without descending. A set makes the comparison independent of
// the order in which the directory is listed.
std::set<std::string> entriesOf(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Every file and folder under the folder, as paths relative to it.
std::set<std::string> treeOf(const fs::path& folder) {
    std::set<std::string> paths;
    // Folders are listed as well as files, so a folder made by mistake changes the result too.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        paths.insert(entry.path().lexically_relative(folder).string());
    return paths;
}

// The unnamed stream is destroyed at the end of the statement, which closes the file, so the bytes
// can be read back once this returns.
void writePlainFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct DirectoryCase {
    const char* name;
    std::optional<fs::path> dataDir;
    const char* xdgData;
    const char* xdgCache;
    fs::path documents;
    fs::path temporary;
};

}  // namespace

// With a data dir, both results lie under it and the XDG values do not matter: /d gives
// /d/documents and /d/tmp. Otherwise each XDG path gets /jigwell appended, and an unset, empty or
// relative one gives way to the folder under HOME.
TEST(DefaultDirectories, FollowDataDirThenXdgThenHome) {
    const DirectoryCase cases[] = {
        {"data dir wins", fs::path("/d"), "/x/data", "/x/cache", "/d/documents", "/d/tmp"},
        {"xdg homes", std::nullopt, "/x/data", "/x/cache", "/x/data/jigwell", "/x/cache/jigwell"},
        {"no xdg", std::nullopt, nullptr, nullptr, "/home/kid/.local/share/jigwell", "/home/kid/.cache/jigwell"},
        {"empty xdg", std::nullopt, "", "", "/home/kid/.local/share/jigwell", "/home/kid/.cache/jigwell"},
        {"relative xdg is ignored", std::nullopt, "data", "cache", "/home/kid/.local/share/jigwell",
         "/home/kid/.cache/jigwell"},
    };
    // HOME is pinned because three of the rows expect paths under it; otherwise they would depend
    // on who runs the test.
    ScopedVariable home("HOME", "/home/kid");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedVariable data("XDG_DATA_HOME", c.xdgData);
        ScopedVariable cache("XDG_CACHE_HOME", c.xdgCache);
        eng::DirectoryConfig config = eng::defaultDirectories("/res", c.dataDir);
        EXPECT_EQ(config.resource, fs::path("/res"));
        EXPECT_EQ(config.documents, c.documents);
        EXPECT_EQ(config.temporary, c.temporary);
    }
}

using AppFiles = ScratchDirTest;

TEST_F(AppFiles, WritableDirectoriesAreMadeOnFirstUseResourcesNever) {
    // This has to come before pathFor, which makes the folder as a side effect of asking for a
    // path.
    ASSERT_FALSE(fs::exists(documents()));
    EXPECT_EQ(eng::pathFor("photo3.jpg", eng::Dir::Documents), documents() / "photo3.jpg");
    EXPECT_TRUE(fs::is_directory(documents()));
    EXPECT_EQ(eng::dirPath(eng::Dir::Temporary), root() / "tmp");
    EXPECT_TRUE(fs::is_directory(root() / "tmp"));
    EXPECT_EQ(eng::dirPath(eng::Dir::Resource), root() / "resources");
    EXPECT_FALSE(fs::exists(root() / "resources"));
}

TEST_F(AppFiles, ReadFileGivesExactBytesOrNothing) {
    // The explicit length of 6 keeps the zero byte and what follows; built from the literal alone,
    // the string would stop after "jp".
    const std::string bytes("jp\0g\xff\n", 6);
    writePlainFile(root() / "photo.jpg", bytes);
    writePlainFile(root() / "empty", "");
    EXPECT_EQ(eng::readFile(root() / "photo.jpg"), bytes);
    // An empty file is a successful read, so it must give an empty string and not nullopt, which
    // stands for a missing file or a folder.
    EXPECT_EQ(eng::readFile(root() / "empty"), std::string());
    EXPECT_EQ(eng::readFile(root() / "missing"), std::nullopt);
    EXPECT_EQ(eng::readFile(root()), std::nullopt);
}

TEST_F(AppFiles, AtomicWriteReplacesContentAndLeavesOnlyTheTarget) {
    const fs::path target = root() / "rating.data";
    ASSERT_TRUE(eng::writeFileAtomically(target, "0"));
    // The second write meets an existing target. Appending would give "010", so the check for "10"
    // shows that the content was replaced.
    ASSERT_TRUE(eng::writeFileAtomically(target, "10"));
    EXPECT_EQ(eng::readFile(target), "10");
    EXPECT_EQ(entriesOf(root()), std::set<std::string>{"rating.data"});
}

TEST_F(AppFiles, FailedAtomicWriteLeavesTargetAndNoTemporaryFile) {
    struct FailureCase {
        const char* name;
        std::function<fs::path()> prepare;  // makes the failure, returns the target
        std::function<bool(const fs::path&)> write;
    };
    auto plainWrite = [](const fs::path& path) { return eng::writeFileAtomically(path, "new content"); };
    const FailureCase cases[] = {
        {"target is a folder",
         [&] {
             fs::create_directories(root() / "case1" / "settings.box.json");
             return root() / "case1" / "settings.box.json";
         },
         plainWrite},
        {"folder missing", [&] { return root() / "case2" / "nowhere" / "file"; }, plainWrite},
        {"write fails part way",
         [&] {
             fs::create_directories(root() / "case3");
             writePlainFile(root() / "case3" / "file", "old");
             return root() / "case3" / "file";
         },
         [](const fs::path& path) {
             return withFileSizeLimit(
                 [&] { return eng::writeFileAtomically(path, "much longer content than the limit allows"); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path target = c.prepare();
        // Holds "old" in the third case and nullopt in the other two, where the target is a folder
        // or does not exist.
        std::optional<std::string> before = eng::readFile(target);
        // readFile gives nullopt for a folder and for a missing path alike, so this flag is what
        // tells the two apart afterwards.
        bool wasFolder = fs::is_directory(target);
        // Taken after prepare, and anew for each case: the cases share one root, so the folders of
        // earlier cases are still in it.
        const std::set<std::string> treeBefore = treeOf(root());

        EXPECT_FALSE(c.write(target));

        EXPECT_EQ(eng::readFile(target), before);
        EXPECT_EQ(fs::is_directory(target), wasFolder);
        // No temporary file is left and no missing folder is made.
        EXPECT_EQ(treeOf(root()), treeBefore);
    }
}
