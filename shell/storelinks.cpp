/*
 * Maps each edition to the pages it may open and carries out the opening. The lookup functions
 * only build a Link, a kind plus a target, and open alone acts on it, so a caller can inspect a
 * link first, as the rating step does with ownStorePage. An edition without a page gets an empty
 * Link.
 */
#include "shell/storelinks.h"

#include <iterator>
#include <string_view>

#include "engine/links.h"
#include "shell/buildsettings.h"

namespace shell::storelinks {

namespace {

Link url(std::string_view target) { return {Link::Kind::url, std::string(target)}; }

}  // namespace

// Reverses setEditionFlags, which leaves exactly one flag true. Should several be set, the first
// one tested here wins; with none set the result is other, and otherapp itself is not consulted.
Edition editionOf(const Globals& globals) {
    if (globals.nookapp) return Edition::nook;
    if (globals.googleapp) return Edition::google;
    if (globals.samsungapp) return Edition::samsung;
    if (globals.amazonapp) return Edition::amazon;
    if (globals.appleapp) return Edition::apple;
    return Edition::other;
}

void setEditionFlags(Globals& globals, Edition edition) {
    globals.googleapp = edition == Edition::google;
    globals.amazonapp = edition == Edition::amazon;
    globals.samsungapp = edition == Edition::samsung;
    globals.nookapp = edition == Edition::nook;
    globals.appleapp = edition == Edition::apple;
    globals.otherapp = edition == Edition::other;
}

Link ownStorePage(Edition edition) {
    switch (edition) {
        case Edition::google: return url(buildsettings::googleStorePage);
        case Edition::samsung: return url(buildsettings::samsungStorePage);
        case Edition::amazon: return url(buildsettings::amazonStorePage);
        case Edition::apple: return url(buildsettings::appleStorePage);
        // The target here is a bare product number; open adds the page address through
        // nookProductPage.
        case Edition::nook: return {Link::Kind::rateAppPopup, std::string(buildsettings::nookProductNumber)};
        case Edition::other: break;
    }
    return {};
}

Link moreApps(Edition edition) {
    switch (edition) {
        case Edition::google: return url(buildsettings::googleMoreApps);
        case Edition::samsung: return url(buildsettings::samsungMoreApps);
        case Edition::amazon: return url(buildsettings::amazonMoreApps);
        case Edition::apple: return url(buildsettings::appleMoreApps);
        case Edition::nook:
        case Edition::other: break;
    }
    return {};
}

// Unlike moreApps, this gives the Nook edition a page as well.
Link moreArt(Edition edition) {
    return edition == Edition::other ? Link{} : url(buildsettings::illustratorWebsite);
}

Link website(Edition edition) { return edition == Edition::other ? Link{} : url(buildsettings::producerWebsite); }

// The Google edition shows the advertised app's own page; the Samsung,
// Amazon and Apple editions the maker's apps; the Nook edition has no page
// for it.
Link advertPicture(Edition edition) {
    if (edition == Edition::google) return url(buildsettings::googleAdvertPage);
    // The Nook edition's missing page comes from moreApps, so adding one there would also change
    // this picture's link.
    return moreApps(edition);
}

Link advertTile(int tile) {
    const auto& numbers = buildsettings::nookAdvertTiles;
    // Tiles count from 1, so tile 1 reads numbers[0]. Tile 0 and any tile above the table's size
    // give an empty link instead of an out-of-range read.
    if (tile < 1 || tile > static_cast<int>(std::size(numbers))) return {};
    return {Link::Kind::anotherAppPopup, std::string(numbers[tile - 1])};
}

std::string nookProductPage(const std::string& storeNumber) {
    return std::string(buildsettings::nookProductPageBase) + storeNumber;
}

// Both pop-ups receive the product number together with the full page address built from it.
void open(const Link& link) {
    switch (link.kind) {
        case Link::Kind::url: eng::openUrl(link.target); break;
        case Link::Kind::rateAppPopup: eng::showRateAppPopup(link.target, nookProductPage(link.target)); break;
        case Link::Kind::anotherAppPopup: eng::showAnotherAppPopup(link.target, nookProductPage(link.target)); break;
        case Link::Kind::nothing: break;
    }
}

}  // namespace shell::storelinks
