/*
 * Checks the table of screen texts and the lookup that reads it, against a list of keys written
 * out by hand. The first test compares table and list in both directions and requires a
 * well-formed text for each language; the later ones rely on such texts when they decode them to
 * look at their script. The rest pins the lookup's rule: a key matches only character for
 * character, and a miss gives the key itself back. Because a miss is silent, a mistyped key would
 * simply appear in English, which is why the exact spellings are tested.
 */
#include "shell/translations.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/language.h"

namespace {

// The keys the screens ask for, written out as they ask for them.
const std::string photoAccessKey =
    "Selecting this allows your child to access your pictures that were previously taken by this device.  "
    "We are not responsible for the content of those pictures.";

// The list is kept apart from the table on purpose, since one derived from it could not show a
// missing or misspelled key. A text added to or removed from the table has to be changed here too.
std::vector<std::string> expectedKeys() {
    return {"Enjoying Pelluna Puzzles?",
            "Please support us and encourage continued updates by rating it on the app store",
            "Rate This App",
            "Remind Me Later",
            "No, Thanks",
            "Parents",
            "Hold for 3 seconds",
            "Hold to remove notices",
            "Puzzle",
            "Settings",
            "Save",
            "Pieces",
            "Background:",
            "Outline:",
            "On",
            "Off",
            "Camera not found!",
            "OK",
            "Please Rate this App",
            "More apps from Tobrenn",
            "More art from Ilvaro",
            "Visit our website for support or suggestions",
            "Delete A Puzzle",
            "Produced by Tobrenn",
            "Illustrated by Ilvaro",
            "Full credits at: tobrenn.example/about",
            photoAccessKey,
            "Delete this puzzle?",
            "Yes"};
}

// Walks the text one character at a time: the lead byte gives the length, and each byte after it
// must be a continuation byte. Empty text counts as valid.
bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte tell the length: 0xE4 >> 4 is 0xE, so three bytes. A
        // continuation byte in the lead position fits no pattern and gives 0, which is rejected.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // Tested before the following bytes are read, so a text cut off in the middle of a
        // character is refused and not read past its end.
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        }
        i += length;
    }
    return true;
}

// The code points of a UTF-8 text that is known to be valid.
std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
        // The mask removes the length marker and keeps the payload; each further byte then adds
        // six bits. For C3 A9: 0xC3 & 0x1F = 3, then 3 × 64 + 0x29 = 233, the code point of é.
        char32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (std::size_t k = 1; k < length; ++k) point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        points.push_back(point);
        i += length;
    }
    return points;
}

// One character within the range, both ends included, is enough, so a translation may still
// contain Latin names, digits and punctuation.
bool holdsScript(std::string_view text, char32_t first, char32_t last) {
    for (char32_t point : codePoints(text)) {
        if (point >= first && point <= last) return true;
    }
    return false;
}

TEST(TranslationTable, HoldsEveryKeyWithATextInEveryLanguage) {
    const shell::Translations& table = shell::translations();
    // Equal sizes together with the successful lookups below mean that the table holds these keys
    // and no others. The language count inside the loop works the same way.
    EXPECT_EQ(table.size(), expectedKeys().size()) << "the table holds a key no screen asks for";
    for (const std::string& key : expectedKeys()) {
        auto entry = table.find(key);
        ASSERT_NE(entry, table.end()) << "missing key: " << key;
        EXPECT_EQ(entry->second.size(), shell::languageCodes.size()) << key;
        for (std::string_view language : shell::languageCodes) {
            auto text = entry->second.find(language);
            ASSERT_NE(text, entry->second.end()) << key << " / " << language;
            EXPECT_FALSE(text->second.empty()) << key << " / " << language;
            EXPECT_TRUE(isValidUtf8(text->second)) << key << " / " << language;
        }
    }
}

TEST(TranslationTable, EnglishGivesEveryKeyBackUnchanged) {
    for (const std::string& key : expectedKeys()) EXPECT_EQ(shell::translate(key, "en"), key);
}

// A text filed under the wrong language would show up here: each language of
// its own script uses that script in every text (Japanese keeps "OK" in Latin).
TEST(TranslationTable, LanguagesOfTheirOwnScriptUseIt) {
    struct Script {
        std::string_view language;
        char32_t first;
        char32_t last;
    };
    // Both Chinese variants share one range, so this test cannot tell them apart. The Japanese
    // range starts at the kana and runs on through the ideographs, as a text may use either.
    const Script scripts[] = {
        {"zh-Hans", 0x4E00, 0x9FFF}, {"zh-Hant", 0x4E00, 0x9FFF}, {"ja", 0x3040, 0x9FFF},
        {"ko", 0xAC00, 0xD7AF},      {"ru", 0x0400, 0x04FF},      {"ar", 0x0600, 0x06FF},
    };
    for (const Script& script : scripts) {
        for (const std::string& key : expectedKeys()) {
            if (script.language == "ja" && key == "OK") continue;
            EXPECT_TRUE(holdsScript(shell::translate(key, script.language), script.first, script.last))
                << key << " / " << script.language;
        }
    }
}

TEST(TranslationTable, EveryOtherLanguageTranslatesTheScreenWords) {
    for (std::string_view language : shell::languageCodes) {
        if (language == "en") continue;
        // A sample of keys, because not every text has to differ from the English: "OK" may stay
        // as it is.
        for (std::string_view key : {"Settings", "Delete this puzzle?", "Remind Me Later", "Hold for 3 seconds"}) {
            EXPECT_NE(shell::translate(key, language), key) << key << " / " << language;
        }
    }
    EXPECT_NE(shell::translate("Settings", "zh-Hans"), shell::translate("Settings", "zh-Hant"));
}

TEST(TranslationTable, DoubleSpaceKeyMatchesOnlyWithBothSpaces) {
    std::string oneSpace = photoAccessKey;
    // find gives the position of the full stop, so one further is the first of the two spaces;
    // erasing it leaves a key that looks the same at a glance.
    oneSpace.erase(oneSpace.find(".  ") + 1, 1);
    ASSERT_EQ(shell::translations().count(oneSpace), 0u);
    EXPECT_NE(shell::translate(photoAccessKey, "de"), photoAccessKey);
    EXPECT_EQ(shell::translate(oneSpace, "de"), oneSpace);
}

TEST(TranslationTable, FullCreditsLineIsFormedFromTheMakersHost) {
    // The key is put together in code while the table is searched by exact text, so the two
    // spellings must agree or the line would fall back to English everywhere.
    EXPECT_EQ(shell::fullCreditsKey(), "Full credits at: tobrenn.example/about");
    for (std::string_view language : shell::languageCodes) {
        std::string text = shell::translate(shell::fullCreditsKey(), language);
        EXPECT_NE(text.find("tobrenn.example/about"), std::string::npos) << language;
    }
}

TEST(TranslationTable, KeysThatLookAlikeAreSeparateEntries) {
    EXPECT_NE(shell::translate("Rate This App", "fr"), shell::translate("Please Rate this App", "fr"));
    // With a small "t" this is neither of the two keys above, so it comes back untranslated.
    EXPECT_EQ(shell::translate("Rate this App", "fr"), "Rate this App");
}

TEST(TranslationLookup, FallsBackToTheEnglishTextWhenMissing) {
    struct Case {
        std::string_view key;
        std::string_view language;
    };
    // The near misses matter most: "settings" fails on its case and "Settings " on its trailing
    // space, so the lookup neither folds case nor trims.
    const Case cases[] = {
        {"Not a key", "fr"}, {"Settings", "xx"}, {"Settings", ""}, {"", "fr"}, {"settings", "fr"}, {"Settings ", "de"},
    };
    for (const Case& c : cases) EXPECT_EQ(shell::translate(c.key, c.language), c.key) << c.key << " / " << c.language;
}

}  // namespace
