#pragma once
// The persistent key-value box: a named map from key to a number or a boolean,
// kept in memory and written to the documents directory only when saved.
//
// A box named NAME lives in "NAME.box.json" in the documents directory, as one
// JSON object whose members are the keys, each a JSON number or true/false.
#include <concepts>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace eng {

// A number or a boolean; it keeps the kind it was made with, so a stored
// true never comes back as 1, nor 9 as true.
class BoxValue {
public:
    template <typename T>
        requires(std::is_arithmetic_v<T> && !std::same_as<T, bool>)
    BoxValue(T number) : value_(static_cast<double>(number)) {}
    BoxValue(bool flag) : value_(flag) {}
    // A text would otherwise turn silently into true.
    template <typename T>
    BoxValue(T*) = delete;

    bool isNumber() const { return std::holds_alternative<double>(value_); }
    bool isBool() const { return std::holds_alternative<bool>(value_); }
    // The number, or 0 for a boolean.
    double number() const { return isNumber() ? std::get<double>(value_) : 0.0; }
    // The boolean, or false for a number.
    bool flag() const { return isBool() && std::get<bool>(value_); }

    bool operator==(const BoxValue&) const = default;

private:
    std::variant<double, bool> value_;
};

class Box {
public:
    // Opening a name that is already open in this run gives the same box, so
    // every holder sees the others' unsaved values. Once no one holds it, the
    // next open reads the file again.
    //
    // A file that cannot be read, is not JSON or is not a JSON object is
    // renamed aside to "NAME.box.json.corrupt-K" (K the first free number) and
    // the box starts empty. Members of any other JSON type are left out and
    // dropped by the next save; the file is first copied aside the same way,
    // so nothing of it is lost.
    static std::shared_ptr<Box> open(std::string_view name);

    // The file a box of this name is kept in.
    static std::filesystem::path filePath(std::string_view name);

    void storeIfAbsent(std::string_view key, BoxValue value);
    void store(std::string_view key, BoxValue value);
    std::optional<BoxValue> retrieve(std::string_view key) const;

    // Writes every key atomically; false when the file could not be written,
    // and the file then keeps what the last good save wrote. Numbers that are
    // not finite have no JSON form and are left out of the file.
    bool save();

    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

private:
    explicit Box(std::filesystem::path file);

    std::filesystem::path file_;  // empty for a name that cannot be a file name
    std::map<std::string, BoxValue, std::less<>> values_;
};

}  // namespace eng
