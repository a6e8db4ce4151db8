/*
 * Gathers the platform name, kernel release and locale that the game is told about. A locale text
 * is cut at its codeset or modifier, split at underscores and hyphens, and its parts are
 * recognised by length and character class alone. An override takes the place of the environment's
 * locale, and a device set for testing takes the place of everything. Both are held in
 * function-local statics, and deviceInfo works out its answer anew at each call.
 */
#include "engine/device.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace eng {

namespace {

std::optional<Locale>& localeOverride() {
    static std::optional<Locale> locale;
    return locale;
}

std::optional<DeviceInfo>& testDevice() {
    static std::optional<DeviceInfo> device;
    return device;
}

// These four handle ASCII only, so the result does not depend on the C library's current locale,
// as that of isalpha or tolower may.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char toLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char toUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// True for empty text, so the callers test the length as well.
bool allOf(std::string_view text, bool (*test)(char)) {
    for (char c : text) {
        if (!test(c)) return false;
    }
    return true;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = toLower(c);
    return out;
}

std::string uppered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = toUpper(c);
    return out;
}

std::string titled(std::string_view text) {
    std::string out = lowered(text);
    if (!out.empty()) out[0] = toUpper(out[0]);
    return out;
}

std::vector<std::string_view> subtags(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Runs one step past the end to push the last part. There is therefore at least one part, if
    // only an empty one, and parseLocale may read parts[0] unchecked.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '_' || text[i] == '-') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool isLanguage(std::string_view tag) { return tag.size() >= 2 && tag.size() <= 8 && allOf(tag, isLetter); }
bool isScript(std::string_view tag) { return tag.size() == 4 && allOf(tag, isLetter); }
bool isRegion(std::string_view tag) {
    // Two letters such as "TW", or three digits such as "419".
    return (tag.size() == 2 && allOf(tag, isLetter)) || (tag.size() == 3 && allOf(tag, isDigit));
}

// A phone's Chinese identifier always names its script; a desktop's names
// only the region, whose script is the one its people write.
std::string_view chineseScriptOfRegion(std::string_view region) {
    if (region == "CN" || region == "SG") return "Hans";
    if (region == "TW" || region == "HK" || region == "MO") return "Hant";
    return {};
}

}  // namespace

Locale parseLocale(std::string_view text) {
    text = text.substr(0, text.find_first_of(".@"));
    if (text == "C" || text == "POSIX") return {};

    std::vector<std::string_view> parts = subtags(text);
    if (!isLanguage(parts[0])) return {};

    Locale locale;
    locale.language = lowered(parts[0]);
    locale.identifier = locale.language;
    // Script then region, each optional; variants such as "POSIX" in "en_US_POSIX" are dropped.
    size_t next = 1;
    // next moves on only when a script is found, so "zh-hant-tw" gives "zh_Hant_TW" and "pt_BR"
    // has its second part tried as a region.
    if (next < parts.size() && isScript(parts[next])) {
        std::string script = titled(parts[next++]);
        locale.language += "-" + script;
        locale.identifier += "_" + script;
    }
    if (next < parts.size() && isRegion(parts[next])) {
        const std::string region = uppered(parts[next]);
        // The identifier is still plain "zh" only when no script was given, so a script is not
        // added twice; a region outside the table, as in "zh_US", adds none.
        if (locale.identifier == "zh")
            if (std::string_view script = chineseScriptOfRegion(region); !script.empty())
                locale.identifier.append("_").append(script);
        locale.identifier += "_" + region;
    }
    return locale;
}

Locale localeFromVariables(std::string_view lcAll, std::string_view lcMessages, std::string_view lang) {
    for (std::string_view value : {lcAll, lcMessages, lang}) {
        // The first non-empty value settles it even when it names no language: LC_ALL "C" with
        // LANG "de_DE" gives the empty locale.
        if (!value.empty()) return parseLocale(value);
    }
    return {};
}

Locale environmentLocale() {
    auto variable = [](const char* name) -> std::string_view {
        const char* value = std::getenv(name);
        // getenv gives null for an unset variable, which a string_view must not be built from;
        // unset then counts the same as empty.
        return value ? std::string_view(value) : std::string_view();
    };
    return localeFromVariables(variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG"));
}

bool setLocaleOverride(std::string_view text) {
    // Stored even when the text names no language, so deviceInfo reports no locale and does not
    // turn to the environment.
    localeOverride() = parseLocale(text);
    return !localeOverride()->language.empty();
}

void clearLocaleOverride() { localeOverride().reset(); }

DeviceInfo deviceInfo() {
    if (testDevice()) return *testDevice();

    DeviceInfo info;
    utsname system{};
    // If uname fails, the platform and version stay empty and the locale is still filled in.
    if (uname(&system) == 0) {
        info.platformName = system.sysname;
        info.platformId = lowered(info.platformName);
        info.osVersion = system.release;
    }
    Locale locale = localeOverride() ? *localeOverride() : environmentLocale();
    info.localeLanguage = locale.language;
    info.localeIdentifier = locale.identifier;
    return info;
}

void setDeviceInfoForTesting(const DeviceInfo& info) { testDevice() = info; }

void clearDeviceInfoForTesting() { testDevice().reset(); }

}  // namespace eng
