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
    // One box per name for the whole run: opening a name again gives the box
    // already open, holding this run's values whether or not they were saved,
    // so a failed save never changes what the game does next.
    //
    // A file that cannot be read (no permission, a read error) is left as it
    // is: the box starts empty and never saves over it in this run. A file
    // that is larger than any box, or a folder or other non-file in its place,
    // is renamed aside unread to "NAME.box.json.corrupt-K" (K the first free
    // number); so is a file that was read and is not JSON, or not a JSON
    // object, and the box then starts empty. Members of any other JSON type
    // are left out and dropped by the next save; the file is first copied
    // aside the same way, so nothing of it is lost. Each of these is said on
    // stderr, naming the file and where the old copy went.
    static std::shared_ptr<Box> open(std::string_view name);

    // Ends the run's boxes: the next open of any name reads its file again.
    // The runtime calls it when a run starts and when it ends.
    static void closeAll();

    // The file a box of this name is kept in.
    static std::filesystem::path filePath(std::string_view name);

    void storeIfAbsent(std::string_view key, BoxValue value);
    void store(std::string_view key, BoxValue value);
    std::optional<BoxValue> retrieve(std::string_view key) const;

    // Writes every key atomically; false when the file could not be written
    // (said on stderr once per cause) or must not be, and the file then keeps
    // what the last good save wrote. Numbers that are not finite have no JSON
    // form and are left out of the file.
    bool save();

    // Whether this run leaves the box's file as it is (it could not be read,
    // or not set aside): what the file lists must then be left as it is too.
    bool leavesFileAsItIs() const { return leaveFile_; }

    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

private:
    explicit Box(std::filesystem::path file);
    void read();
    void readDocument(const std::string& bytes);

    std::filesystem::path file_;  // empty for a name that cannot be a file name
    bool leaveFile_ = false;      // the file could not be read or set aside: never save over it
    std::map<std::string, BoxValue, std::less<>> values_;
};

}  // namespace eng
