#pragma once
// Named tables kept in memory and stored as JSON text in "<name>.ini", one
// file per table, plus the top-ten list of scores in the table "scores".
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace shell::library_settings {

using Table = nlohmann::json;

// A key of a table: a name in a keyed table, or a position (from 1) in a list.
// In a keyed table a position stands for the key of its decimal text.
using Key = std::variant<std::string, std::size_t>;

inline constexpr std::string_view paramsError = "error: # of params invalid";

// What score() made of an entry.
inline constexpr std::string_view recordAnswer = "record";
inline constexpr std::string_view top10Answer = "top10";
inline constexpr std::string_view below10Answer = "bellow10";

class Store {
public:
    struct Folders {
        std::filesystem::path documents;  // every table is written here
        std::filesystem::path resources;  // read only, on request
    };

    // The app's documents and resource directories.
    Store();
    explicit Store(Folders folders);

    // Reads "<name>.ini" again, from the resources when asked, and caches it.
    // A missing file or one that holds no JSON table gives an empty table. A
    // documents file that holds no table, is too large or is no file is set
    // aside as "<name>.ini.damaged-K" (K the first free number); one that
    // cannot be read stays where it is, and the name is not saved in this
    // run. Each is said on stderr.
    Table load(std::string_view name, bool fromResources = false);
    Table get(std::string_view name);
    // The value under key, or the number 0 when there is none.
    Table get(std::string_view name, const Key& key);

    void set(std::string_view name, const Key& key, Table value);
    // The whole table at once; whether the name counts as read stays as it was.
    void set(std::string_view name, Table table);

    // Writes the cached table; false when there is none, the file cannot be
    // written (said on stderr) or it could not be read and is kept.
    bool save(std::string_view name);
    void free(std::string_view name);

    // Both give paramsError when the name or the key is missing, and change nothing then.
    std::optional<std::string> removeKey(std::optional<std::string_view> name, std::optional<Key> key);
    std::optional<std::string> removeKey(std::optional<std::string_view> name, std::optional<Key> key,
                                         const Table& value);

    // Enters {score, image, ...} into the top ten: "record", "top10" or "bellow10".
    std::string score(const Table& entry);
    void removeScores(const Table& image);

    bool isRead(std::string_view name) const { return read_.contains(std::string(name)); }

private:
    std::filesystem::path fileFor(std::string_view name, bool fromResources) const;
    Table& cached(std::string_view name);
    void readUnlessRead(std::string_view name);
    Table readTable(std::string_view name, bool fromResources);

    Folders folders_;
    std::map<std::string, Table, std::less<>> tables_;
    std::set<std::string, std::less<>> read_;
    std::set<std::string, std::less<>> keptUnread_;  // names whose documents file could not be read
};

}  // namespace shell::library_settings
