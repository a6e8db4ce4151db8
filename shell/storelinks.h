#pragma once
// Where the app's links lead in each store edition: this app's own store
// page (the rating prompt's "Rate This App" and the parents' rate control),
// the maker's other apps, the advert banner's app, the producer's and the
// illustrator's websites, and the Nook edition's advert tiles. The values
// are the build's settings (shell/buildsettings.h); this is the one table
// that chooses among them, so every caller opens the same page.
#include <string>

#include "shell/game.h"
#include "shell/rating.h"

namespace shell::storelinks {

using Edition = rating::Edition;

// What a control opens: a web or store link, one of the Nook store's
// pop-ups, or nothing.
struct Link {
    enum class Kind { nothing, url, rateAppPopup, anotherAppPopup };
    Kind kind = Kind::nothing;
    std::string target;  // the URL, or the Nook store number
    bool operator==(const Link&) const = default;
};

// The edition the store-edition flags name, tested in the order nook,
// google, samsung, amazon, apple; none of them set is the edition without
// store links.
Edition editionOf(const Globals& globals);
// Sets the edition's flag and clears the other five.
void setEditionFlags(Globals& globals, Edition edition);

Link ownStorePage(Edition edition);
Link moreApps(Edition edition);  // the Nook edition shows its advert tiles instead
Link moreArt(Edition edition);
Link website(Edition edition);
Link advertPicture(Edition edition);
// Tile 1 to 6 of the Nook edition's advert tiles.
Link advertTile(int tile);

// The Nook store's web page of a product: what a desktop opens for the Nook pop-ups.
std::string nookProductPage(const std::string& storeNumber);

// Through the platform's links and store pop-ups; the answer is never known.
void open(const Link& link);

}  // namespace shell::storelinks
