// The font table. Latin and Cyrillic texts use Comfortaa, a rounded face that
// reads well for young children, except the labels laid out for a narrow
// face: Dosis in Latin, PT Sans Narrow in Cyrillic. Korean uses the rounded
// Nanum Square Round;
// Chinese and Japanese use WenQuanYi Micro Hei, which holds Latin digits
// beside its CJK letters (Droid Sans Fallback lacks both digits and Hangul);
// Arabic uses Lemonada, which carries the shaping tables that joined Arabic
// script needs, and Latin letters for the names within Arabic texts; its
// narrow labels use DejaVu Sans Condensed Bold, which has both as well and
// leaves a label room beside its value. The system font is DejaVu Sans, except
// in Chinese, Japanese and Korean.
#include "shell/fonts.h"

#include <array>
#include <string_view>

namespace shell::fonts {

namespace {

enum class Script { Latin, Cyrillic, Cjk, Hangul, Arabic };

struct FaceFiles {
    const char* latin;
    const char* cyrillic;
    const char* cjk;  // Chinese and Japanese
    const char* hangul;
    const char* arabic;
};

struct NamedFont {
    std::string_view name;
    FaceFiles files;
};

// Where Debian's font packages put each file.
constexpr const char* kDosisSemiBold = "/usr/share/fonts/opentype/dosis/Dosis-SemiBold.otf";
constexpr const char* kPtSansNarrowBold = "/usr/share/fonts/truetype/paratype/PTN77F.ttf";
constexpr const char* kComfortaaRegular = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf";
constexpr const char* kComfortaaBold = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuSansCondensedBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
constexpr const char* kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr const char* kNanumRoundRegular = "/usr/share/fonts/truetype/nanum/NanumSquareRoundR.ttf";
constexpr const char* kNanumRoundBold = "/usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf";
constexpr const char* kNanumGothic = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
constexpr const char* kLemonadaBold = "/usr/share/fonts/opentype/lemonada/Lemonada-Bold.otf";

// The labels' face is narrow: its places on the screens leave room for a
// condensed face only. Dosis is rounded and narrow but has no Cyrillic.
// The system font is plain in every script: in Arabic too, whose alerts hold
// Latin names and English text.
constexpr NamedFont kSystemFace{eng::kSystemFont, {kDejaVuSans, kDejaVuSans, kMicroHei, kNanumGothic, kDejaVuSans}};
constexpr std::array kNamedFonts{
    NamedFont{"CoolveticaRg-Regular",
              {kDosisSemiBold, kPtSansNarrowBold, kMicroHei, kNanumRoundRegular, kDejaVuSansCondensedBold}},
    NamedFont{"PrintBold", {kComfortaaBold, kComfortaaBold, kMicroHei, kNanumRoundBold, kLemonadaBold}},
    kSystemFace,
};

struct LanguageScript {
    std::string_view code;
    Script script;
};
constexpr std::array kLanguages{
    LanguageScript{"en", Script::Latin},
    LanguageScript{"fr", Script::Latin},
    LanguageScript{"it", Script::Latin},
    LanguageScript{"de", Script::Latin},
    LanguageScript{"es", Script::Latin},
    LanguageScript{"pt", Script::Latin},
    LanguageScript{"zh-Hans", Script::Cjk},
    LanguageScript{"zh-Hant", Script::Cjk},
    LanguageScript{"ja", Script::Cjk},
    LanguageScript{"ko", Script::Hangul},
    LanguageScript{"sv", Script::Latin},
    LanguageScript{"da", Script::Latin},
    LanguageScript{"nl", Script::Latin},
    LanguageScript{"nb", Script::Latin},
    LanguageScript{"fi", Script::Latin},
    LanguageScript{"ru", Script::Cyrillic},
    LanguageScript{"ar", Script::Arabic},
};

Script scriptOf(const std::string& language) {
    for (const LanguageScript& entry : kLanguages)
        if (entry.code == language) return entry.script;
    return Script::Latin;  // unknown codes are drawn as English
}

const FaceFiles& facesOf(const std::string& fontName) {
    for (const NamedFont& font : kNamedFonts)
        if (font.name == fontName) return font.files;
    return kSystemFace.files;
}

// "fonts/" and the file's own name: every file lands in the resource directory's fonts/.
std::string resourceOf(std::string_view systemPath) {
    return "fonts/" + std::string(systemPath.substr(systemPath.rfind('/') + 1));
}

}  // namespace

std::string fileFor(const std::string& fontName, const std::string& language) {
    const FaceFiles& faces = facesOf(fontName);
    switch (scriptOf(language)) {
        case Script::Cjk: return resourceOf(faces.cjk);
        case Script::Hangul: return resourceOf(faces.hangul);
        case Script::Arabic: return resourceOf(faces.arabic);
        case Script::Cyrillic: return resourceOf(faces.cyrillic);
        case Script::Latin: break;
    }
    return resourceOf(faces.latin);
}

eng::FontChoice fontFor(const std::string& fontName, const std::string& language) {
    // Arabic runs right to left and is shaped as joined script.
    return {fileFor(fontName, language), scriptOf(language) == Script::Arabic ? "Arab" : ""};
}

std::vector<FontFile> allFiles() {
    std::vector<FontFile> files;
    const auto add = [&files](const char* systemPath) {
        for (const FontFile& known : files)
            if (known.systemPath == systemPath) return;
        files.push_back({systemPath, resourceOf(systemPath)});
    };
    for (const NamedFont& font : kNamedFonts) {
        add(font.files.latin);
        add(font.files.cyrillic);
        add(font.files.cjk);
        add(font.files.hangul);
        add(font.files.arabic);
    }
    return files;
}

}  // namespace shell::fonts
