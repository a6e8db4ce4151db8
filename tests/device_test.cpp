/*
 * Checks how a locale text becomes a language and an identifier, and how that result reaches the
 * device information. The parser is tested first, then the choice among three environment
 * variables, then deviceInfo, which puts both to use. A locale override goes before the
 * environment, and a whole device can be set in place of the real one. Both settings outlive the
 * call that makes them, so the tests clear them again before they end.
 */
#include "engine/device.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <ostream>

#include "service_fixtures.h"

namespace eng {
// GoogleTest finds this by argument type, so it has to stay in the namespace of Locale. Without it
// a failed comparison would not show the two texts readably.
static void PrintTo(const Locale& locale, std::ostream* out) {
    *out << "{\"" << locale.language << "\", \"" << locale.identifier << "\"}";
}
}  // namespace eng

using eng::Locale;

TEST(LocaleText, ReadsLikeAPhoneReportsIt) {
    // The part after a dot or an @ is cut off. Chinese without a script gets one from its region:
    // zh_TW.UTF-8 becomes zh_Hant_TW with language zh, while zh_US gains none. A script that is
    // written out wins over the region and joins the language, as in zh-Hans for zh_Hans_TW. Texts
    // that name no language give an empty Locale.
    const std::pair<const char*, Locale> cases[] = {
        {"zh_TW.UTF-8", {"zh", "zh_Hant_TW"}},
        {"zh_CN", {"zh", "zh_Hans_CN"}},
        {"zh_SG.GB2312", {"zh", "zh_Hans_SG"}},
        {"zh_HK.UTF-8", {"zh", "zh_Hant_HK"}},
        {"zh-mo", {"zh", "zh_Hant_MO"}},
        {"zh_Hans_TW", {"zh-Hans", "zh_Hans_TW"}},
        {"zh", {"zh", "zh"}},
        {"zh_US", {"zh", "zh_US"}},
        {"pt_BR", {"pt", "pt_BR"}},
        {"de_DE@euro", {"de", "de_DE"}},
        {"sr_RS@latin", {"sr", "sr_RS"}},
        {"nb_NO.UTF-8", {"nb", "nb_NO"}},
        {"ar_EG.UTF-8", {"ar", "ar_EG"}},
        {"en", {"en", "en"}},
        {"es_419.UTF-8", {"es", "es_419"}},
        {"en_US_POSIX", {"en", "en_US"}},
        {"zh_Hant_TW", {"zh-Hant", "zh_Hant_TW"}},
        {"zh-hans-cn", {"zh-Hans", "zh_Hans_CN"}},
        {"zh-Hant", {"zh-Hant", "zh_Hant"}},
        {"C", {}},
        {"C.UTF-8", {}},
        {"POSIX", {}},
        {"", {}},
        {"../../etc/passwd", {}},
        {"_TW", {}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(eng::parseLocale(text), expected) << '"' << text << '"';
    }
}

TEST(LocaleText, FirstNonEmptyVariableDecides) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Locale expected;
    };
    // An empty variable is passed over, but C or POSIX counts as an answer: it gives an empty
    // Locale and the later variables are not consulted.
    const Case cases[] = {
        {"fr_FR.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8", {"fr", "fr_FR"}},
        {"", "de_DE.UTF-8", "ja_JP.UTF-8", {"de", "de_DE"}},
        {"", "", "ja_JP.UTF-8", {"ja", "ja_JP"}},
        {"C", "", "ko_KR.UTF-8", {}},
        {"", "POSIX", "ko_KR.UTF-8", {}},
        {"", "", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eng::localeFromVariables(c.lcAll, c.lcMessages, c.lang), c.expected)
            << c.lcAll << " / " << c.lcMessages << " / " << c.lang;
    }
}

TEST(DeviceInformation, ThisDesktopWithItsEnvironmentOrTheCommandLineLocale) {
    // With the first variable unset and the second empty, LANG decides.
    ScopedVariable lcAll("LC_ALL", nullptr);
    ScopedVariable lcMessages("LC_MESSAGES", "");
    ScopedVariable lang("LANG", "nb_NO.UTF-8");
    utsname system{};
    ASSERT_EQ(uname(&system), 0);

    eng::DeviceInfo info = eng::deviceInfo();
    EXPECT_EQ(info.platformName, "Linux");
    EXPECT_EQ(info.platformId, "linux");
    EXPECT_EQ(info.osVersion, system.release);
    EXPECT_EQ(info.localeLanguage, "nb");
    EXPECT_EQ(info.localeIdentifier, "nb_NO");

    EXPECT_TRUE(eng::setLocaleOverride("zh_TW"));
    EXPECT_EQ(eng::deviceInfo().localeLanguage, "zh");
    EXPECT_EQ(eng::deviceInfo().localeIdentifier, "zh_Hant_TW");
    // C is refused as a locale, yet it still replaces the earlier override: the language is now
    // empty, neither zh nor the nb of the environment.
    EXPECT_FALSE(eng::setLocaleOverride("C"));
    EXPECT_EQ(eng::deviceInfo().localeLanguage, "");
    eng::clearLocaleOverride();
    EXPECT_EQ(eng::deviceInfo().localeLanguage, "nb");
}

TEST(DeviceInformation, TestsCanPlayAnotherDevice) {
    const eng::DeviceInfo phone{"iPhone OS", "ios", "10.3", "zh-Hant", "zh-Hant_TW"};
    eng::setDeviceInfoForTesting(phone);
    EXPECT_EQ(eng::deviceInfo(), phone);
    eng::clearDeviceInfoForTesting();
    EXPECT_EQ(eng::deviceInfo().platformId, "linux");
}
