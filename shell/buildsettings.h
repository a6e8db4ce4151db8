#pragma once
// Values fixed when the app is built: the maker's web host and this app's
// store identities. Plain constants, one place to change them.
#include <string_view>

namespace buildsettings {

// The maker's website host, as shown in the credits ("<host>/about").
inline constexpr std::string_view makerHost = "tobrenn.example";

// This app's package id in the Android stores.
inline constexpr std::string_view packageId = "com.tobrenn.jigwell";

// This app's own store page, one link per store edition.
inline constexpr std::string_view googleStorePage = "market://details?id=com.tobrenn.jigwell";
inline constexpr std::string_view samsungStorePage = "samsungapps://ProductDetail/com.tobrenn.jigwell";
inline constexpr std::string_view amazonStorePage =
    "https://www.amazon.example/gp/mas/dl/android?p=com.tobrenn.jigwell";
inline constexpr std::string_view appleStorePage = "https://tobrenn.example/r/jigwell-ios";

// This app's product number in the Nook store, for its rate-this-app pop-up.
inline constexpr std::string_view nookProductNumber = "2940000000000";

}  // namespace buildsettings
