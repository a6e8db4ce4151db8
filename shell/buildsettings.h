#pragma once
// Values fixed when the app is built: the maker's web host and this app's
// store identities. Plain constants, one place to change them.
//
// Every link points at a reserved example domain or at an identity of our
// own making, so no build ever sends a child to a real third party's page.
#include <string_view>

#ifndef JIGWELL_EDITION_NAME
#define JIGWELL_EDITION_NAME "google"
#endif

namespace buildsettings {

// The store this build is made for: "google", "amazon", "samsung", "nook",
// "apple" or "other" (the CMake option JIGWELL_EDITION).
inline constexpr std::string_view edition = JIGWELL_EDITION_NAME;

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
// The Nook store's web page of a product, followed by its number: where the
// desktop goes instead of the Nook store's own pop-ups.
inline constexpr std::string_view nookProductPageBase = "https://www.nook.example/w/?ean=";

// The maker as the stores know it.
inline constexpr std::string_view publisherName = "Tobrenn";  // Google store publisher
inline constexpr std::string_view samsungSellerId = "tobrenn0000";
inline constexpr std::string_view amazonBrand = "Tobrenn";
inline constexpr std::string_view amazonAppsCategory = "2350149011";

// The maker's other apps, one link per store edition (the parents' More apps
// link, and the advert picture in the Samsung, Amazon and Apple editions).
inline constexpr std::string_view googleMoreApps = "market://search?q=pub:Tobrenn";
inline constexpr std::string_view samsungMoreApps = "samsungapps://SellerDetail/tobrenn0000";
inline constexpr std::string_view amazonMoreApps =
    "https://www.amazon.example/s?i=mobile-apps&rh=n:2350149011,p_4:Tobrenn";
inline constexpr std::string_view appleMoreApps = "https://tobrenn.example/r/apps-ios";

// The app the home screen's advert banner shows, and its page in the Google store.
inline constexpr std::string_view advertisedPackageId = "com.tobrenn.colourwell";
inline constexpr std::string_view googleAdvertPage = "market://details?id=com.tobrenn.colourwell";

// The people behind the app, the same in every edition but "other".
inline constexpr std::string_view producerWebsite = "https://tobrenn.example";
inline constexpr std::string_view illustratorWebsite = "https://ilvaro.example";

// The parents' advert tiles of the Nook edition: one Nook store number each, tiles 1 to 6.
inline constexpr std::string_view nookAdvertTiles[6] = {
    "2940000000011", "2940000000033", "2940000000055", "2940000000066", "2940000000077", "2940000000088",
};

}  // namespace buildsettings
