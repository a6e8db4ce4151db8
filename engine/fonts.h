#pragma once
// The one table that maps the game's font names and the interface language to
// font files. The build copies each file from the system into the resource
// directory's fonts/ folder; text drawing loads it from there.
#include <string>
#include <vector>

namespace eng::fonts {

// The system font's name, as the game asks for it.
inline constexpr const char* kSystemFont = "system";

// File (relative to the resource directory, e.g. "fonts/Comfortaa-Regular.ttf")
// that draws fontName in language (one of the 17 codes; unknown codes use "en").
// An unknown font name is drawn with the system font of that language.
std::string fileFor(const std::string& fontName, const std::string& language);

struct FontFile {
    std::string systemPath;  // where Debian's font package installs it
    std::string resource;    // relative path under the resource directory
};
// Every file the table can choose, each once.
std::vector<FontFile> allFiles();

}  // namespace eng::fonts
