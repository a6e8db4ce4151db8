#pragma once
// What the game may know about the device: its platform, system version and locale.
#include <string>
#include <string_view>

namespace eng {

// A locale as a phone reports it. The language is the bare language code
// ("zh", "pt"), with the script joined by a hyphen when one is given
// ("zh-Hant"); the identifier joins language, script and region with
// underscores ("zh_TW", "zh_Hant_TW"). Both are empty when there is no locale.
struct Locale {
    std::string language;
    std::string identifier;

    bool operator==(const Locale&) const = default;
};

struct DeviceInfo {
    std::string platformName;  // "Linux" on this desktop; "Android", "iPhone OS" and so on elsewhere
    std::string platformId;    // "linux"; "android", "ios" and so on elsewhere
    std::string osVersion;     // the kernel release on this desktop, e.g. "6.1.0-18-amd64"
    std::string localeLanguage;
    std::string localeIdentifier;

    bool operator==(const DeviceInfo&) const = default;
};

// Reads a locale text: POSIX ("zh_TW.UTF-8", "sr_RS@latin") or a language tag
// ("zh-Hant-TW"). Codeset and modifier are dropped. "C", "POSIX" and anything
// without a language give the empty locale. A Chinese locale that names only
// its region gets the script a phone's identifier would name: "zh_CN" and
// "zh_SG" give "zh_Hans_CN" and "zh_Hans_SG", "zh_TW", "zh_HK" and "zh_MO"
// give "zh_Hant_TW" and so on; the language stays "zh".
Locale parseLocale(std::string_view text);

// The first non-empty of LC_ALL, LC_MESSAGES and LANG decides, as for the C library.
Locale localeFromVariables(std::string_view lcAll, std::string_view lcMessages, std::string_view lang);
Locale environmentLocale();

// The locale given on the command line, used instead of the environment's.
// False when the text names no language; the device then has no locale.
bool setLocaleOverride(std::string_view text);
void clearLocaleOverride();

// This device, or the one a test has set.
DeviceInfo deviceInfo();

// Lets a test play another device ("Android", "ios" with "10.3", ...).
void setDeviceInfoForTesting(const DeviceInfo& info);
void clearDeviceInfoForTesting();

}  // namespace eng
