#pragma once
// What the game tells the engine when it starts: the size of its content
// area, its frame rate, its image variants and the fonts its texts use. The
// engine has no figures of its own for any of them.
#include <functional>
#include <string>
#include <vector>

namespace eng {

// The platform's own font, as a game may name it; the game's font table maps it to a file too.
inline constexpr const char* kSystemFont = "system";

// The file that draws a named font in a language, and the way its lines run.
struct FontChoice {
    std::string file;      // relative to the resource directory
    std::string rtlScript; // the right-to-left script (ISO 15924, e.g. "Arab") to shape; empty for left-to-right
};
using FontTable = std::function<FontChoice(const std::string& fontName, const std::string& language)>;

// A picture variant and the device pixels per content unit from which it is loaded.
struct ImageVariant {
    std::string suffix;  // inserted before the extension, e.g. "@2x"
    float fromFactor = 1;
};

struct ContentConfig {
    float width = 0, height = 0;  // content units, as the game is shown (landscape)
    int framesPerSecond = 0;
    std::vector<ImageVariant> imageVariants;  // ascending by fromFactor
    FontTable fonts;
};

}  // namespace eng
