/*
 * Holds settings in memory in a key-ordered map and moves them to and from a JSON file. Opening
 * goes through one process-wide table, and constructing a box reads its file once; after that,
 * storing and retrieving touch only memory until a save writes the whole map. What the read finds
 * also decides whether saving is allowed: a file that could be neither read nor moved out of the
 * way sets leaveFile_, and save then refuses to write.
 */
#include "engine/box.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/files.h"
#include "engine/statefile.h"

namespace eng {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Box names become file names, so only plain names are taken.
bool isPlainName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-';
        if (!plain) return false;
    }
    return true;
}

// Keyed by full path, not by name, and built on first use. The table shares ownership, so an open
// box outlives its last outside holder until closeAll.
std::map<fs::path, std::shared_ptr<Box>>& openBoxes() {
    static std::map<fs::path, std::shared_ptr<Box>> boxes;
    return boxes;
}

constexpr std::string_view kAsideLabel = "corrupt";

// Numbers come back as double, so a whole number beyond 2^53 may lose its last digits. Null,
// strings, arrays and objects give nullopt.
std::optional<BoxValue> valueFromJson(const json& value) {
    if (value.is_boolean()) return BoxValue(value.get<bool>());
    if (value.is_number()) return BoxValue(value.get<double>());
    return std::nullopt;
}

}  // namespace

fs::path Box::filePath(std::string_view name) {
    return pathFor(std::string(name) + ".box.json", Dir::Documents);
}

Box::Box(fs::path file) : file_(std::move(file)) {
    if (!file_.empty()) read();
}

void Box::read() {
    FileRead found = readStateFile(file_);
    switch (found.result) {
        case FileRead::Result::Missing:
            // leaveFile_ stays false here, so the first save creates the file.
            return;
        case FileRead::Result::Unreadable:
            leaveFile_ = true;
            warnOnce("cannot read " + file_.string() + " (" + unreadableReason(found) +
                     "); it is left as it is, and the game runs on its defaults without saving over it");
            return;
        case FileRead::Result::NotAFile:
        case FileRead::Result::TooLarge:
            // Only a failed move blocks saving: once the old file has its new name, a save can no
            // longer replace it.
            if (!setStateFileAside(file_, kAsideLabel, "is " + unreadableReason(found) + ", not a settings box"))
                leaveFile_ = true;
            return;
        case FileRead::Result::Read:
            readDocument(found.bytes);
            return;
    }
}

void Box::readDocument(const std::string& bytes) {
    // Text nested too deeply never reaches the parser. It gets the same discarded value that parse
    // returns for bad JSON with exceptions off, so one test below handles both.
    const json document = jsonNestsDeeperThan(bytes, kDeepestStateNesting)
                              ? json(json::value_t::discarded)
                              : json::parse(bytes, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        if (!setStateFileAside(file_, kAsideLabel, "holds no settings box"))
            leaveFile_ = true;
        return;
    }
    bool leftOut = false;
    // With {"a": 1, "b": "x"}, a is kept as 1 and b only sets leftOut.
    for (const auto& [key, member] : document.items()) {
        if (auto value = valueFromJson(member)) {
            values_.insert_or_assign(key, *value);
        } else {
            leftOut = true;
        }
    }
    // The good members stay in use, so the file stays where it is until the
    // next save replaces it; the copy keeps what that save will drop.
    if (leftOut) copyStateFileAside(file_, kAsideLabel, bytes, "holds values that are no number or true/false");
}

std::shared_ptr<Box> Box::open(std::string_view name) {
    // A name such as "a/b" gives a fresh box with no file on each call. It is not entered in the
    // table, so two such boxes share nothing.
    if (!isPlainName(name)) return std::shared_ptr<Box>(new Box(fs::path()));

    fs::path file = filePath(name);
    auto& boxes = openBoxes();
    if (auto it = boxes.find(file); it != boxes.end()) return it->second;

    std::shared_ptr<Box> box(new Box(file));
    boxes.emplace(file, box);
    return box;
}

// A box still held elsewhere stays usable, but the next open of its name builds a second one from
// the file, and the two share no values.
void Box::closeAll() { openBoxes().clear(); }

// Keeps a value read from the file, so defaults can be given after open without overwriting saved
// settings.
void Box::storeIfAbsent(std::string_view key, BoxValue value) {
    if (values_.find(key) == values_.end()) values_.emplace(std::string(key), value);
}

void Box::store(std::string_view key, BoxValue value) { values_.insert_or_assign(std::string(key), value); }

std::optional<BoxValue> Box::retrieve(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool Box::save() {
    if (file_.empty()) return false;
    json document = json::object();
    for (const auto& [key, value] : values_) {
        if (value.isBool()) {
            document[key] = value.flag();
        } else if (std::isfinite(value.number())) {
            document[key] = value.number();
        }
    }
    if (leaveFile_) {
        warnOnce("not saving " + file_.string() + ": it could not be read, and a save would replace it");
        return false;
    }
    // The documents folder may have gone since the box was opened.
    std::error_code ignored;
    // The result can be ignored: if the folder is still not there, the write below fails and
    // reports its own error.
    fs::create_directories(file_.parent_path(), ignored);
    // With the replace handler, invalid UTF-8 in a key becomes a replacement character; the
    // default handler would throw.
    std::string text = document.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
    std::error_code error;
    if (writeFileAtomically(file_, text, &error)) return true;
    warnOnce("cannot save " + file_.string() + " (" + error.message() +
             "); the game goes on with the values it holds");
    return false;
}

}  // namespace eng
