#include "shell/language.h"

#include <algorithm>

namespace shell {

namespace {

// On Android the region in the identifier is the only sign of the script.
std::string deviceCode(std::string_view platformName, std::string_view localeLanguage,
                       std::string_view localeIdentifier) {
    if (platformName == "Android") {
        if (localeIdentifier == "zh_CN") return "zh-Hans";
        if (localeIdentifier == "zh_TW") return "zh-Hant";
    }
    return std::string(localeLanguage);
}

// A bare "zh" takes its script from the identifier ("zh_Hans_CN", "zh_Hant_TW").
void applyChineseScript(std::string& code, std::string_view localeIdentifier) {
    if (code != "zh" || localeIdentifier.size() < 7) return;
    std::string_view script = localeIdentifier.substr(3, 4);
    if (script == "Hans") code = "zh-Hans";
    if (script == "Hant") code = "zh-Hant";
}

bool isSpoken(std::string_view code) {
    return std::find(languageCodes.begin(), languageCodes.end(), code) != languageCodes.end();
}

}  // namespace

void verifyTextLang(std::string& language) {
    if (language == "pt-PT" || language == "pt-BR") language = "pt";
    if (!isSpoken(language)) language = "en";
}

std::string chooseLanguage(std::string_view platformName, std::string_view localeLanguage,
                           std::string_view localeIdentifier) {
    std::string code = deviceCode(platformName, localeLanguage, localeIdentifier);
    applyChineseScript(code, localeIdentifier);
    verifyTextLang(code);
    return code;
}

}  // namespace shell
