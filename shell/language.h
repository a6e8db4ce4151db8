#pragma once
// Choosing the interface language from the device's locale.
#include <array>
#include <string>
#include <string_view>

namespace shell {

// The 17 languages the app speaks; "en" also stands in for every other one.
inline constexpr std::array<std::string_view, 17> languageCodes = {
    "en", "fr", "it", "de", "es", "pt", "zh-Hans", "zh-Hant", "ja",
    "ko", "sv", "da", "nl", "nb", "fi", "ru", "ar",
};

// The language code for this device. Every comparison is exact and
// case-sensitive; an absent locale identifier is passed as "".
std::string chooseLanguage(std::string_view platformName, std::string_view localeLanguage,
                           std::string_view localeIdentifier);

// The final check: folds the Portuguese variants into "pt" and turns any code
// the app does not speak into "en".
void verifyTextLang(std::string& language);

}  // namespace shell
