/*
 * Keeps JSON tables in memory by name and mirrors them to files in the documents folder. Store
 * holds three pieces of state that must agree: the cached tables, the names read so far, and the
 * names whose file could not be read and must not be saved over. Access by key reads a file once
 * and then works on the cache, while whole-table reads, removeKey and score go back to the file
 * each time. Changes are made in the cached table or in a copy put back there, then written by
 * save.
 */
#include "shell/library-settings.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "engine/files.h"
#include "engine/statefile.h"

namespace shell::library_settings {

namespace {

constexpr std::string_view scoresName = "scores";
constexpr std::size_t topTenSize = 10;

constexpr std::string_view asideLabel = "damaged";

// The table a file's text holds, or nothing when it holds no JSON table.
// Text nested deeper than any table the app writes counts as damaged, since
// copying or writing such a table would exhaust the stack.
std::optional<Table> decodeTable(std::string_view text) {
    if (eng::jsonNestsDeeperThan(text, eng::kDeepestStateNesting)) return std::nullopt;
    // With exceptions off, a parse error gives a discarded value, which is neither object nor
    // array, so it is refused below together with bare values such as 5.
    Table decoded = Table::parse(text, nullptr, false);
    if (!decoded.is_object() && !decoded.is_array()) return std::nullopt;
    return decoded;
}

std::string keyText(const Key& key) {
    if (const auto* name = std::get_if<std::string>(&key)) return *name;
    return std::to_string(std::get<std::size_t>(key));
}

// Turns a position from 1 into an index from 0: in a list of 3, position 3 gives 2, while 0 and 4
// give nothing. A name never matches, not even "2".
std::optional<std::size_t> listIndex(const Table& list, const Key& key) {
    const auto* position = std::get_if<std::size_t>(&key);
    if (position == nullptr || *position < 1 || *position > list.size()) return std::nullopt;
    return *position - 1;
}

// The pointer leads into the table itself, so it holds only until the table is changed; null means
// the key is not there.
Table* valueAt(Table& table, const Key& key) {
    if (table.is_array()) {
        auto index = listIndex(table, key);
        return index ? &table[*index] : nullptr;
    }
    if (table.is_object()) {
        auto found = table.find(keyText(key));
        return found != table.end() ? &found.value() : nullptr;
    }
    return nullptr;
}

// A list that gets a key it cannot hold as a position becomes a keyed table
// whose keys are the positions' texts, so no element is lost.
Table listAsKeyedTable(const Table& list) {
    Table keyed = Table::object();
    for (std::size_t i = 0; i < list.size(); ++i) keyed[std::to_string(i + 1)] = list[i];
    return keyed;
}

void putValue(Table& table, const Key& key, Table value) {
    const auto* position = std::get_if<std::size_t>(&key);
    // Position 1 in an empty table starts a list, even if the table was an empty keyed one.
    if (table.empty() && position != nullptr && *position == 1) table = Table::array();
    if (table.is_array()) {
        if (auto index = listIndex(table, key)) {
            table[*index] = std::move(value);
            return;
        }
        // The position just past the end appends. With two elements, 3 appends, but 4 would leave
        // a gap and so turns the list into a table keyed "1", "2" and "4".
        if (position != nullptr && *position == table.size() + 1) {
            table.push_back(std::move(value));
            return;
        }
        table = listAsKeyedTable(table);
    }
    if (!table.is_object()) table = Table::object();
    table[keyText(key)] = std::move(value);
}

void eraseKey(Table& table, const Key& key) {
    if (table.is_array()) {
        // Later elements move down one position, so positions noted before the call no longer fit.
        if (auto index = listIndex(table, key)) table.erase(*index);
    } else if (table.is_object()) {
        table.erase(keyText(key));
    }
}

void eraseFirstEqual(Table& list, const Table& value) {
    if (!list.is_array()) return;
    auto found = std::find(list.begin(), list.end(), value);
    if (found != list.end()) list.erase(found);
}

// An entry without a numeric score counts as 0, so damaged entries sort among the zeros instead of
// throwing.
double scoreOf(const Table& entry) {
    if (!entry.is_object()) return 0;
    auto found = entry.find("score");
    return found != entry.end() && found->is_number() ? found->get<double>() : 0;
}

// The table must be a list, or get_ref throws. The sort is stable, so a new entry appended at the
// end lands behind older ones of equal score.
void sortBestFirst(Table& list) {
    auto& entries = list.get_ref<Table::array_t&>();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Table& a, const Table& b) { return scoreOf(a) > scoreOf(b); });
}

}  // namespace

Store::Store() : Store(Folders{eng::dirPath(eng::Dir::Documents), eng::dirPath(eng::Dir::Resource)}) {}

Store::Store(Folders folders) : folders_(std::move(folders)) {}

std::filesystem::path Store::fileFor(std::string_view name, bool fromResources) const {
    const std::filesystem::path& folder = fromResources ? folders_.resources : folders_.documents;
    return folder / (std::string(name) + ".ini");
}

// Creates an empty keyed table for an unknown name, after which save has something to write. The
// reference survives the adding of other names, since map nodes do not move.
Table& Store::cached(std::string_view name) {
    auto found = tables_.find(name);
    if (found == tables_.end()) found = tables_.emplace(std::string(name), Table::object()).first;
    return found->second;
}

// A name filled only by the whole-table set does not count as read, so the next access by key
// replaces its cached table with the file's.
void Store::readUnlessRead(std::string_view name) {
    if (!isRead(name)) load(name);
}

// The name is marked as read even if the file was missing or unreadable, so access by key does not
// try again. A table from the resources takes the same cache place, and a later save writes it to
// the documents folder.
Table Store::load(std::string_view name, bool fromResources) {
    cached(name) = readTable(name, fromResources);
    read_.insert(std::string(name));
    return cached(name);
}

// A documents file that cannot be read stays as it is and is never saved
// over in this run; one that was read but holds no table, or is no file or
// too large to be one, is set aside. Resources are only ever read.
Table Store::readTable(std::string_view name, bool fromResources) {
    const std::filesystem::path file = fileFor(name, fromResources);
    const eng::FileRead found = eng::readStateFile(file);
    const bool documents = !fromResources;
    // Any other outcome lifts an earlier ban on saving, since the file no longer needs to be kept
    // from a save.
    if (documents && found.result != eng::FileRead::Result::Unreadable) {
        if (auto kept = keptUnread_.find(name); kept != keptUnread_.end()) keptUnread_.erase(kept);
    }
    switch (found.result) {
        case eng::FileRead::Result::Read:
            if (std::optional<Table> decoded = decodeTable(found.bytes)) return std::move(*decoded);
            if (documents) eng::setStateFileAside(file, asideLabel, "holds no table");
            break;
        case eng::FileRead::Result::Missing:
            break;
        case eng::FileRead::Result::Unreadable:
            if (documents) {
                keptUnread_.insert(std::string(name));
                eng::warnOnce("cannot read " + file.string() + " (" + eng::unreadableReason(found) +
                              "); it is left as it is, and the table stays empty without saving over it");
            }
            break;
        case eng::FileRead::Result::NotAFile:
        case eng::FileRead::Result::TooLarge:
            if (documents)
                eng::setStateFileAside(file, asideLabel, "is " + eng::unreadableReason(found) + ", not a table");
            break;
    }
    return Table::object();
}

Table Store::get(std::string_view name) { return load(name); }

Table Store::get(std::string_view name, const Key& key) {
    readUnlessRead(name);
    const Table* value = valueAt(cached(name), key);
    // A stored null is answered like a missing key, with 0.
    if (value == nullptr || value->is_null()) return 0;
    return *value;
}

void Store::set(std::string_view name, const Key& key, Table value) {
    // The other keys must be in the cache first, since save writes the whole table and would
    // otherwise leave only this key in the file.
    readUnlessRead(name);
    putValue(cached(name), key, std::move(value));
    save(name);
}

void Store::set(std::string_view name, Table table) {
    cached(name) = std::move(table);
    save(name);
}

bool Store::save(std::string_view name) {
    // A name with nothing cached has nothing to write; writing an empty table
    // there would wipe a file that was never read.
    auto found = tables_.find(name);
    if (found == tables_.end()) return false;
    const std::filesystem::path file = fileFor(name, false);
    if (keptUnread_.contains(name)) {
        eng::warnOnce("not saving " + file.string() + ": it could not be read, and a save would replace it");
        return false;
    }
    // Invalid UTF-8 is written as replacement characters; the default handler would throw instead.
    std::string text = found->second.dump(-1, ' ', false, Table::error_handler_t::replace);
    std::error_code error;
    if (eng::writeFileAtomically(file, text, &error)) return true;
    eng::warnOnce("cannot save " + file.string() + " (" + error.message() + ")");
    return false;
}

// Does nothing for a name that was never read. Unsaved changes go with the table, but a ban on
// saving stays until a later load lifts it.
void Store::free(std::string_view name) {
    auto mark = read_.find(name);
    if (mark == read_.end()) return;
    read_.erase(mark);
    if (auto table = tables_.find(name); table != tables_.end()) tables_.erase(table);
}

std::optional<std::string> Store::removeKey(std::optional<std::string_view> name, std::optional<Key> key) {
    if (!name || !key) return std::string(paramsError);
    // Starts from the file, not the cache, so changes that were never saved are dropped here.
    Table table = load(*name);
    eraseKey(table, *key);
    cached(*name) = std::move(table);
    save(*name);
    return std::nullopt;
}

std::optional<std::string> Store::removeKey(std::optional<std::string_view> name, std::optional<Key> key,
                                            const Table& value) {
    if (!name || !key) return std::string(paramsError);
    Table table = load(*name);
    // Here the key names a list inside the table, and only the first element equal to value leaves
    // it; anything but a list stays as it is.
    if (Table* list = valueAt(table, *key)) eraseFirstEqual(*list, value);
    cached(*name) = std::move(table);
    save(*name);
    return std::nullopt;
}

std::string Store::score(const Table& entry) {
    Table list = load(scoresName);
    if (!list.is_array()) list = Table::array();

    const double newScore = scoreOf(entry);
    std::string_view answer = below10Answer;
    if (list.empty()) {
        list.push_back(entry);
        answer = recordAnswer;
    } else if (scoreOf(list.back()) < newScore || list.size() < topTenSize) {
        const double best = scoreOf(list.front());
        list.push_back(entry);
        answer = newScore > best ? recordAnswer : top10Answer;
        sortBestFirst(list);
        if (list.size() > topTenSize) list.erase(list.size() - 1);
    }
    set(scoresName, std::move(list));
    return std::string(answer);
}

void Store::removeScores(const Table& image) {
    // Read first when this run has not: filtering a table that was never read
    // and saving it would wipe the stored scores.
    readUnlessRead(scoresName);
    Table& scores = cached(scoresName);
    if (scores.is_array()) {
        auto& entries = scores.get_ref<Table::array_t&>();
        std::erase_if(entries, [&](const Table& entry) {
            // The contains test must come first, since [] on a const table requires the key to
            // exist.
            return entry.is_object() && entry.contains("image") && entry["image"] == image;
        });
    }
    // Saves even when no entry matched.
    save(scoresName);
}

}  // namespace shell::library_settings
