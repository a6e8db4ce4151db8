#pragma once
// The game's own state files (the settings box, the rating state, named
// tables): read within a size limit, set aside under a numbered name when
// they cannot be used, and every such case said on stderr, so that nothing
// the user made is lost or reset without a word.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/files.h"
#include "engine/warnings.h"

namespace eng {

// Far above any state file the game writes (the settings box holds a few KB);
// a larger file is set aside unread.
inline constexpr std::size_t kLargestStateFile = std::size_t{1} << 20;
// Deeper than any JSON the game writes. Deeper text counts as damaged: reading
// it would take memory and stack out of all proportion to what it could hold.
inline constexpr int kDeepestStateNesting = 256;

FileRead readStateFile(const std::filesystem::path& file);

// Renames the file to "<file>.<label>-K", K the first free number, and says
// "<file> <why>; set aside as <new name>" on stderr. The new path, or nothing
// when the rename failed (said too).
std::optional<std::filesystem::path> setStateFileAside(const std::filesystem::path& file, std::string_view label,
                                                       std::string_view why);
// The same with a copy of bytes written there; the file itself stays.
std::optional<std::filesystem::path> copyStateFileAside(const std::filesystem::path& file, std::string_view label,
                                                        std::string_view bytes, std::string_view why);

// Why a read came to nothing, for a person: "Permission denied", "a folder"...
std::string unreadableReason(const FileRead& read);

// Whether the JSON text nests arrays and objects more than depth deep.
bool jsonNestsDeeperThan(std::string_view text, int depth);

}  // namespace eng
