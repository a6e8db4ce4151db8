/*
 * Reads state files within the size cap and moves or copies a bad one to a neighbouring numbered
 * name. Both ways of setting aside pick the name first, then do the file work, then pass the
 * outcome to one shared reporter. The JSON check is a plain scan of the text that keeps no state
 * between calls.
 */
#include "engine/statefile.h"

#include <system_error>

namespace eng {

namespace fs = std::filesystem;

namespace {

bool pathExists(const fs::path& path) {
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling symlink also counts as a taken name.
    return fs::exists(fs::symlink_status(path, ignored));
}

fs::path freeAsidePath(const fs::path& file, std::string_view label) {
    for (int k = 1;; ++k) {
        fs::path aside = file;
        // += extends the file name itself, so the result stays in the same folder: with label
        // "bad", box.json gives box.json.bad-1, then box.json.bad-2 if that is taken.
        aside += std::string(".").append(label).append("-").append(std::to_string(k));
        if (!pathExists(aside)) return aside;
    }
}

std::optional<fs::path> reportAside(const fs::path& file, std::optional<fs::path> aside, std::string_view why,
                                    const std::string& failure) {
    // failure is used only when aside is empty; callers pass it either way.
    if (aside) {
        warnOnce(file.string() + " " + std::string(why) + "; set aside as " + aside->filename().string());
    } else {
        warnOnce(file.string() + " " + std::string(why) + "; it could not be set aside (" + failure + ")");
    }
    return aside;
}

}  // namespace

FileRead readStateFile(const fs::path& file) { return readFileAtMost(file, kLargestStateFile); }

std::optional<fs::path> setStateFileAside(const fs::path& file, std::string_view label, std::string_view why) {
    const fs::path aside = freeAsidePath(file, label);
    std::error_code error;
    fs::rename(file, aside, error);
    return reportAside(file, error ? std::nullopt : std::optional(aside), why, error.message());
}

std::optional<fs::path> copyStateFileAside(const fs::path& file, std::string_view label, std::string_view bytes,
                                           std::string_view why) {
    const fs::path aside = freeAsidePath(file, label);
    std::error_code error;
    // Writes the caller's bytes; file is not read again here.
    const bool copied = writeFileAtomically(aside, bytes, &error);
    return reportAside(file, copied ? std::optional(aside) : std::nullopt, why, error.message());
}

std::string unreadableReason(const FileRead& read) {
    switch (read.result) {
        case FileRead::Result::Read: return "read";
        case FileRead::Result::Missing: return "missing";
        case FileRead::Result::NotAFile: return read.error.value() == EISDIR ? "a folder" : "not a file";
        case FileRead::Result::TooLarge:
            return "larger than " + std::to_string(kLargestStateFile / 1024) + " KB";
        case FileRead::Result::Unreadable: return read.error.message();
    }
    return read.error.message();
}

// Brackets inside strings do not count. With depth 1, "[[" returns true at the second bracket,
// while "[\"[\"]" returns false.
bool jsonNestsDeeperThan(std::string_view text, int depth) {
    int open = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++open > depth) return true;
        } else if (c == ']' || c == '}') {
            --open;
        }
    }
    return false;
}

}  // namespace eng
