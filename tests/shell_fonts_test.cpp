// Every translated text can be drawn: each of its letters is in the font file
// that the font table picks for its language, under every font name a screen uses.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/content.h"
#include "shell/fonts.h"
#include "shell/language.h"
#include "shell/translations.h"

namespace {

const std::filesystem::path kResources = JIGWELL_RESOURCE_DIR;
const char* const kFontNames[] = {"CoolveticaRg-Regular", "PrintBold", eng::kSystemFont};

std::u32string codePoints(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(c);
        i += length;
    }
    return out;
}

// One FreeType face per font file, opened once for the whole check.
class Faces {
public:
    Faces() { FT_Init_FreeType(&library_); }
    ~Faces() {
        for (auto& [file, face] : faces_)
            if (face) FT_Done_Face(face);
        if (library_) FT_Done_FreeType(library_);
    }
    Faces(const Faces&) = delete;
    Faces& operator=(const Faces&) = delete;

    FT_Face face(const std::string& file) {
        auto [it, added] = faces_.try_emplace(file, nullptr);
        if (added && FT_New_Face(library_, (kResources / file).c_str(), 0, &it->second) != 0) it->second = nullptr;
        return it->second;
    }

private:
    FT_Library library_ = nullptr;
    std::map<std::string, FT_Face> faces_;
};

std::string hex(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// The letters of text that the face has no glyph for.
std::string missingLetters(FT_Face face, const std::string& text) {
    std::string missing;
    for (char32_t c : codePoints(text))
        if (c != U' ' && FT_Get_Char_Index(face, c) == 0) missing += hex(c) + " ";
    return missing;
}

TEST(TranslatedTexts, EveryLetterIsInTheFontChosenForItsLanguage) {
    Faces faces;
    // The check can fail: a Latin face has no Chinese letters.
    FT_Face latin = faces.face(shell::fonts::fileFor("PrintBold", "en"));
    ASSERT_NE(latin, nullptr);
    ASSERT_NE(missingLetters(latin, shell::translate("Settings", "zh-Hans")), "");

    for (const auto& [english, texts] : shell::translations()) {
        for (std::string_view code : shell::languageCodes) {
            const auto text = texts.find(code);
            ASSERT_NE(text, texts.end()) << english << " has no text for " << code;
            for (const char* font : kFontNames) {
                const std::string file = shell::fonts::fileFor(font, std::string(code));
                FT_Face face = faces.face(file);
                ASSERT_NE(face, nullptr) << "cannot open " << file;
                EXPECT_EQ(missingLetters(face, text->second), "") << '"' << text->second << "\" (" << code << ", " << font << " from " << file
                                       << ")";
            }
        }
    }
}

}  // namespace
