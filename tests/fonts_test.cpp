// Font table: every language's texts find their letters in the font files the
// table picks, and every file the table can pick is in the resource directory.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content.h"
#include "shell/fonts.h"

namespace {

const std::filesystem::path kResources = JIGWELL_RESOURCE_DIR;

// Decodes UTF-8 by lead byte alone, without checking the bytes that follow, so the text must be
// well formed, as the literals below are.
std::vector<char32_t> codePoints(const std::string& utf8) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four. For é, stored as C3 A9, the lead gives 3, and the loop makes it 3
        // * 64 + 0x29 = 0xE9.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// The code points of `text` that the font file has no glyph for.
std::string missingGlyphs(const std::filesystem::path& file, const std::string& text) {
    // Failures to start FreeType or open the file come back as text in place of the list, so an
    // empty result means that the font was opened and has every letter.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return "(FreeType did not start)";
    FT_Face face = nullptr;
    std::string missing;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
        missing = "(cannot open " + file.string() + ")";
    } else {
        for (char32_t c : codePoints(text)) {
            // FreeType returns glyph index 0 for a character the font does not map. The number
            // after U+ is decimal, so a missing é reads U+233.
            if (c != U' ' && FT_Get_Char_Index(face, c) == 0) missing += "U+" + std::to_string(unsigned(c)) + " ";
        }
        // The face is released only where it was opened; the library is released on both paths.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return missing;
}

struct LanguageSample {
    const char* code;
    const char* text;  // letters this language's texts use
};

// Added to every sample, so each chosen file must also have the digits and the colon, whatever the
// language.
const char* const kDigits = "0123456789 :";
const LanguageSample kSamples[] = {
    {"en", "Parents Puzzle Settings Pieces Background Outline Save"},
    {"fr", "Réglages Arrière-plan Contour Enregistrer àâçéèêëîïôœùûü ÀÉÇ"},
    {"it", "Genitori Impostazioni àèéìòù"},
    {"de", "Eltern Einstellungen Hintergrund äöüß ÄÖÜ"},
    {"es", "Padres Configuración Fondo ñáéíóú ¿¡ Ñ"},
    {"pt", "Pais Configurações Fundo ãõçâêôáéíóú"},
    {"sv", "Föräldrar Inställningar Bakgrund åäö ÅÄÖ"},
    {"da", "Forældre Indstillinger Baggrund æøå ÆØÅ"},
    {"nl", "Ouders Instellingen Achtergrond ëïé"},
    {"nb", "Foreldre Innstillinger Bakgrunn æøå ÆØÅ"},
    {"fi", "Vanhemmat Asetukset Tausta äöå ÄÖ"},
    {"ru", "Родителям Настройки Фон Контур Сохранить ёЁйЙъыьэюя"},
    {"zh-Hans", "家长设置拼图背景轮廓保存开关块"},
    {"zh-Hant", "家長設置拼圖背景輪廓保存開關塊"},
    {"ja", "保護者設定パズル背景輪郭保存オンオフ ひらがなカタカナ"},
    {"ko", "부모님 설정 퍼즐 배경 윤곽 저장 켜기 끄기"},
    {"ar", "الآباء الإعدادات الخلفية المخطط حفظ تشغيل إيقاف قطع"},
};
const char* const kFontNames[] = {"CoolveticaRg-Regular", "PrintBold", eng::kSystemFont};

// Tries each sample language with each font name. Since missingGlyphs returns the code points
// themselves, a failed comparison with the empty string prints the letters that were not found.
TEST(FontTable, EveryLanguageFindsItsLettersInTheChosenFiles) {
    for (const LanguageSample& sample : kSamples) {
        for (const char* font : kFontNames) {
            const std::string file = shell::fonts::fileFor(font, sample.code);
            SCOPED_TRACE(std::string(font) + " in " + sample.code + ": " + file);
            // An assertion, not an expectation: a path outside fonts/ ends the whole test at the
            // first such pair.
            ASSERT_TRUE(file.starts_with("fonts/"));
            EXPECT_EQ(missingGlyphs(kResources / file, std::string(sample.text) + kDigits), "");
        }
    }
}

// Compares two answers of the table instead of naming files, so the table may change its files
// without touching this test. An unknown language must act like "en" for each font, and an unknown
// font like the system font in each language.
TEST(FontTable, UnknownNamesAndLanguagesFallBack) {
    for (const char* font : kFontNames)
        EXPECT_EQ(shell::fonts::fileFor(font, "xx"), shell::fonts::fileFor(font, "en")) << font;
    for (const LanguageSample& sample : kSamples)
        EXPECT_EQ(shell::fonts::fileFor("NoSuchFont", sample.code),
                  shell::fonts::fileFor(eng::kSystemFont, sample.code))
            << sample.code;
}

// Ties allFiles to fileFor: whatever fileFor picks for a sample must be in the list. A font file
// added to the table but not to the list fails here.
TEST(FontTable, ListsEveryChosenFileOnceAndTheBuildCopiesThem) {
    const std::vector<shell::fonts::FontFile> files = shell::fonts::allFiles();
    std::vector<std::string> resources;
    for (const auto& f : files) {
        resources.push_back(f.resource);
        EXPECT_TRUE(std::filesystem::is_regular_file(kResources / f.resource)) << f.resource;
        // The folders of the two paths may differ, but the file name must be the same.
        EXPECT_EQ(std::filesystem::path(f.systemPath).filename(), std::filesystem::path(f.resource).filename());
    }
    // adjacent_find sees only neighbours, so a sorted copy is needed to bring equal paths
    // together.
    std::vector<std::string> sorted = resources;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a file is listed twice";
    for (const LanguageSample& sample : kSamples)
        for (const char* font : kFontNames)
            EXPECT_NE(std::find(resources.begin(), resources.end(), shell::fonts::fileFor(font, sample.code)),
                      resources.end())
                << font << " in " << sample.code;
}

}  // namespace
