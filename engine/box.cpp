#include "engine/box.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/files.h"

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

std::map<fs::path, std::weak_ptr<Box>>& openBoxes() {
    static std::map<fs::path, std::weak_ptr<Box>> boxes;
    return boxes;
}

bool pathExists(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

fs::path freeAsidePath(const fs::path& file) {
    for (int k = 1;; ++k) {
        fs::path aside = file;
        aside += ".corrupt-" + std::to_string(k);
        if (!pathExists(aside)) return aside;
    }
}

void renameAside(const fs::path& file) {
    std::error_code ignored;
    fs::rename(file, freeAsidePath(file), ignored);
}

void copyAside(const fs::path& file, std::string_view bytes) { writeFileAtomically(freeAsidePath(file), bytes); }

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
    if (file_.empty() || !pathExists(file_)) return;

    std::optional<std::string> bytes = readFile(file_);
    json document = bytes ? json::parse(*bytes, nullptr, false) : json(json::value_t::discarded);
    if (document.is_discarded() || !document.is_object()) {
        renameAside(file_);
        return;
    }
    bool leftOut = false;
    for (const auto& [key, member] : document.items()) {
        if (auto value = valueFromJson(member)) {
            values_.insert_or_assign(key, *value);
        } else {
            leftOut = true;
        }
    }
    // The good members stay in use, so the file stays where it is until the
    // next save replaces it; the copy keeps what that save will drop.
    if (leftOut) copyAside(file_, *bytes);
}

std::shared_ptr<Box> Box::open(std::string_view name) {
    if (!isPlainName(name)) return std::shared_ptr<Box>(new Box(fs::path()));

    fs::path file = filePath(name);
    auto& boxes = openBoxes();
    std::erase_if(boxes, [](const auto& entry) { return entry.second.expired(); });
    if (auto it = boxes.find(file); it != boxes.end()) return it->second.lock();

    std::shared_ptr<Box> box(new Box(file));
    boxes.emplace(file, box);
    return box;
}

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
    // The documents folder may have gone since the box was opened.
    std::error_code ignored;
    fs::create_directories(file_.parent_path(), ignored);
    std::string text = document.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
    return writeFileAtomically(file_, text);
}

}  // namespace eng
