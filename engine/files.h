#pragma once
// The app's directories and safe file writing.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace eng {

enum class Dir { Resource, Documents, Temporary };

// Where each directory lies. Set once at launch; the writable ones are
// created on first use.
struct DirectoryConfig {
    std::filesystem::path resource;   // read-only game files (art, sounds, fonts)
    std::filesystem::path documents;  // saved state: settings box, slot photos
    std::filesystem::path temporary;  // camera and picker pictures
};

// Documents and temporary under the XDG data and cache homes
// (~/.local/share/jigwell, ~/.cache/jigwell), or both under dataDir when given.
DirectoryConfig defaultDirectories(const std::filesystem::path& resourceDir,
                                   const std::optional<std::filesystem::path>& dataDir);

void setDirectories(const DirectoryConfig& config);
const DirectoryConfig& directories();

// The directory's path, created (with its parents) for the writable ones.
std::filesystem::path dirPath(Dir dir);
std::filesystem::path pathFor(std::string_view file, Dir dir);

// Whole-file reading; nullopt when the file cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

// Whole-file reading that tells what stood in the way, and reads nothing of
// a file longer than limit bytes.
struct FileRead {
    enum class Result { Read, Missing, Unreadable, NotAFile, TooLarge };
    Result result = Result::Missing;
    std::string bytes;      // the content, when read
    std::error_code error;  // why it was not
};
FileRead readFileAtMost(const std::filesystem::path& path, std::size_t limit);

// Writes through a temporary file in the same folder, flushed and renamed over
// the target, so the target is either the old or the new content. False on failure,
// and the target is then untouched; error, when given, then says why.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::error_code* error = nullptr);
// The same for a writer that needs a file name of its own (an image encoder):
// write fills the temporary file it is given and says whether it succeeded.
bool writeAtomically(const std::filesystem::path& path,
                     const std::function<bool(const std::filesystem::path& temporary)>& write,
                     std::error_code* error = nullptr);

// Removes the temporary files that writes cut short (the game killed part way)
// left in the folder. A temporary file still held by a writer stays.
void removeLeftoverTemporaries(const std::filesystem::path& folder);

}  // namespace eng
