#include "shell/language.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LanguageCase {
    const char* platform;
    const char* localeLanguage;
    const char* localeIdentifier;
    const char* expected;
};

const LanguageCase languageCases[] = {
    // Every code the app speaks passes unchanged, on any platform.
    {"iPhone OS", "fr", "fr_FR", "fr"},
    {"Android", "de", "de_DE", "de"},
    {"Linux", "ar", "ar_EG", "ar"},
    {"iPhone OS", "fi", "fi_FI", "fi"},
    // Android reads the script from the region; the identifier decides.
    {"Android", "zh", "zh_CN", "zh-Hans"},
    {"Android", "zh", "zh_TW", "zh-Hant"},
    {"Android", "en", "zh_CN", "zh-Hans"},
    {"Android", "fr", "zh_TW", "zh-Hant"},
    {"Android", "zh", "zh_HK", "en"},
    {"Android", "zh", "zh_Hant_HK", "zh-Hant"},
    {"Android", "zh", "zh_Hans_SG", "zh-Hans"},
    // Elsewhere the region says nothing; only a script in the identifier does.
    {"iPhone OS", "zh", "zh_CN", "en"},
    {"iPhone OS", "zh", "zh_TW", "en"},
    {"iPhone OS", "zh-Hans", "zh_CN", "zh-Hans"},
    {"iPhone OS", "zh-Hant", "zh_TW", "zh-Hant"},
    {"iPhone OS", "zh", "zh_Hant_TW", "zh-Hant"},
    {"iPhone OS", "zh", "zh_Hans", "zh-Hans"},
    {"android", "zh", "zh_CN", "en"},
    // Too short for a script part, or no identifier at all.
    {"iPhone OS", "zh", "zh_Han", "en"},
    {"iPhone OS", "zh", "", "en"},
    {"Android", "zh", "", "en"},
    // Exact, case-sensitive script match.
    {"iPhone OS", "zh", "zh_hans_CN", "en"},
    {"iPhone OS", "zh", "zh_Hanx_CN", "en"},
    {"iPhone OS", "zh-Hans-CN", "zh_Hans_CN", "en"},
    // Portuguese: every form becomes "pt".
    {"iPhone OS", "pt", "pt_PT", "pt"},
    {"iPhone OS", "pt-PT", "pt_PT", "pt"},
    {"Android", "pt-BR", "pt_BR", "pt"},
    {"iPhone OS", "pt-AO", "pt_AO", "en"},
    // Norwegian only as "nb".
    {"iPhone OS", "nb", "nb_NO", "nb"},
    {"iPhone OS", "no", "no_NO", "en"},
    {"iPhone OS", "nn", "nn_NO", "en"},
    // Everything else falls back to English.
    {"iPhone OS", "en-GB", "en_GB", "en"},
    {"iPhone OS", "fr-CA", "fr_CA", "en"},
    {"iPhone OS", "FR", "fr_FR", "en"},
    {"iPhone OS", "pl", "pl_PL", "en"},
    {"iPhone OS", "", "", "en"},
    {"", "", "", "en"},
};

TEST(LanguageChoice, ChoosesOneOfTheAppsLanguages) {
    for (const LanguageCase& c : languageCases) {
        EXPECT_EQ(shell::chooseLanguage(c.platform, c.localeLanguage, c.localeIdentifier), c.expected)
            << c.platform << " / " << c.localeLanguage << " / " << c.localeIdentifier;
    }
}

TEST(LanguageChoice, VerifyTextLangKeepsOnlyTheAppsCodes) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"pt-PT", "pt"}, {"pt-BR", "pt"}, {"zh-Hant", "zh-Hant"}, {"zh", "en"},
        {"nb", "nb"},    {"xx", "en"},    {"", "en"},             {"en", "en"},
    };
    for (const Case& c : cases) {
        std::string language = c.before;
        shell::verifyTextLang(language);
        EXPECT_EQ(language, c.after) << c.before;
    }
    for (std::string_view code : shell::languageCodes) {
        std::string language(code);
        shell::verifyTextLang(language);
        EXPECT_EQ(language, code);
    }
}

}  // namespace
