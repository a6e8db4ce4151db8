#pragma once
// The game's font table: its font names and the interface language to font
// files. The build copies each file from the system into the resource
// directory's fonts/ folder; the engine draws texts with the file chosen here.
#include <string>
#include <vector>

#include "engine/content.h"

namespace shell::fonts {

// The file (relative to the resource directory, e.g. "fonts/Comfortaa-Regular.ttf")
// that draws fontName in language (one of the 17 codes; unknown codes use "en"),
// and the right-to-left script its lines are shaped in, if any. An unknown font
// name is drawn with the system font of that language.
eng::FontChoice fontFor(const std::string& fontName, const std::string& language);
std::string fileFor(const std::string& fontName, const std::string& language);

struct FontFile {
    std::string systemPath;  // where Debian's font package installs it
    std::string resource;    // relative path under the resource directory
};
// Every file the table can choose, each once.
std::vector<FontFile> allFiles();

}  // namespace shell::fonts
