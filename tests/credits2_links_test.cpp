// What the parents' section's links open in each store edition, through the
// links service, and the Nook edition's advert tiles.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "shell/buildsettings.h"
#include "shell/storelinks.h"
#include "tests/parents_fixture.h"

namespace parentstest {
namespace {

using Kind = eng::StorePopup;

// What one release opened: a URL, or a store pop-up for a store number.
struct Opened {
    // With all three fields empty it means that nothing opened. The defaulted comparison covers
    // each field, so a pop-up of the right kind for another store number does not match.
    std::string url;
    std::optional<Kind> popup;
    std::string storeNumber;
    bool operator==(const Opened&) const = default;
};

// GoogleTest finds this by the argument's namespace and prints it when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Opened& o) {
    out << "url '" << o.url << "'";
    if (o.popup) out << " pop-up " << static_cast<int>(*o.popup) << " for " << o.storeNumber;
    return out;
}

Opened url(std::string_view link) { return {std::string(link), std::nullopt, ""}; }
Opened popup(Kind kind, std::string_view number) { return {"", kind, std::string(number)}; }
const Opened kNothing{};

class ParentsLinks : public ParentsFixture {
protected:
    // Taps the point and tells what it opened; a pop-up's desktop page is not counted as a link.
    Opened tapAndSee(float x, float y) {
        // The logs may hold earlier entries, so the tap is judged by what it added. The pop-up is
        // looked at first because its desktop page may raise the URL count as well.
        const std::size_t urls = urlCount(), popups = popupCount();
        tap(x, y);
        Opened seen;
        if (popupCount() > popups) {
            const eng::StorePopupRequest& r = eng::storePopups().back();
            seen.popup = r.kind;
            seen.storeNumber = r.storeNumber;
            EXPECT_EQ(r.storePage, shell::storelinks::nookProductPage(r.storeNumber));
        } else if (urlCount() > urls) {
            seen.url = eng::openedUrls().back();
        }
        // One tap may add one pop-up at the most; with two, the last would hide the first.
        EXPECT_LE(popupCount(), popups + 1);
        return seen;
    }
};

struct Control {
    const char* name;
    float x, y, nookY;
};
constexpr Control kRate{"rate", 243, 75, 45};
constexpr Control kWebsite{"website", 243, 205, 205};
constexpr Control kMoreApps{"moreapps", 245, 138, 138};
constexpr Control kMoreArt{"moreart", 245, 174, 174};

// The Nook edition lifts the rate control, its translated text 5 more.
float yIn(const Control& c, Edition edition, const std::string& language) {
    // The rate control is thus tapped at 75 outside Nook, at 45 in English Nook and at 45 - 5 = 40
    // in its other languages, matching the places the layout test expects.
    if (edition != Edition::nook) return c.y;
    return c.nookY - (language == "en" ? 0 : 5);
}

TEST_F(ParentsLinks, EachControlOpensWhatItsEditionGivesIt) {
    namespace b = buildsettings;
    const Opened producer = url(b::producerWebsite), illustrator = url(b::illustratorWebsite);
    // More apps on Nook is expected to open nothing because it fades in tiles inside the scene,
    // and the other edition has its links hidden, so four taps there give nothing.
    const struct {
        Edition edition;
        Opened rate, website, moreApps, moreArt;
    } editions[] = {
        {Edition::google, url(b::googleStorePage), producer, url(b::googleMoreApps), illustrator},
        {Edition::samsung, url(b::samsungStorePage), producer, url(b::samsungMoreApps), illustrator},
        {Edition::amazon, url(b::amazonStorePage), producer, url(b::amazonMoreApps), illustrator},
        {Edition::apple, url(b::appleStorePage), producer, url(b::appleMoreApps), illustrator},
        {Edition::nook, popup(Kind::RateThisApp, b::nookProductNumber), producer, kNothing, illustrator},
        {Edition::other, kNothing, kNothing, kNothing, kNothing},
    };
    for (const auto& e : editions) {
        for (const std::string language : {"en", "ja"}) {
            SCOPED_TRACE(std::string(editionName(e.edition)) + " " + language);
            HomeOptions o;
            o.language = language;
            openScene("credits2", e.edition, o);
            // The order matters on Nook: tapping More apps starts the tiles fading in, and one of
            // them overlaps the rate control, so rate is tapped before that.
            const struct {
                const Control& control;
                const Opened& want;
            } rows[] = {{kRate, e.rate}, {kWebsite, e.website}, {kMoreApps, e.moreApps}, {kMoreArt, e.moreArt}};
            for (const auto& row : rows) {
                SCOPED_TRACE(row.control.name);
                EXPECT_EQ(tapAndSee(row.control.x, yIn(row.control, e.edition, language)), row.want);
                // A control comes back to full alpha after its release; in the other edition the
                // links stay hidden, so there is no such value to expect.
                if (e.edition != Edition::other) {
                    EXPECT_FLOAT_EQ(must(row.control.name).alpha, 1);
                }
            }
            EXPECT_EQ(rt().scenes().current(), "credits2") << "a link left the scene";
            EXPECT_FALSE(rt().scenes().changing());
        }
    }
}

// The rating prompt's "Rate This App" and the rate control open one page.
TEST_F(ParentsLinks, TheRateControlAndTheRatingPromptShareTheirPage) {
    for (Edition edition : kEditions) {
        SCOPED_TRACE(editionName(edition));
        // Both callbacks write into the same Opened, so the prompt's result can be compared
        // directly with the tap's. If openStorePage calls neither, prompt stays empty and the tap
        // must open nothing too.
        shell::rating::Effects effects;
        Opened prompt;
        effects.openUrl = [&prompt](const std::string& u) { prompt = url(u); };
        effects.showNookRatePopup = [&prompt](const std::string& n) { prompt = popup(Kind::RateThisApp, n); };
        shell::rating::openStorePage(edition, effects);
        openScene("credits2", edition);
        EXPECT_EQ(tapAndSee(kRate.x, yIn(kRate, edition, "en")), prompt);
    }
}

TEST_F(ParentsLinks, AReleaseOutsideAControlOpensNothingAndBringsItBack) {
    openScene("credits2");
    const std::size_t urls = urlCount();
    for (const Control& c : {kRate, kWebsite, kMoreApps, kMoreArt}) {
        SCOPED_TRACE(c.name);
        touch(eng::Phase::Began, c.x, c.y);
        EXPECT_FLOAT_EQ(must(c.name).alpha, 0.5f);
        // Sliding 40 down leaves the control but can reach another: More apps is lifted at 138 +
        // 40 = 178, 4 below More art's y. The touch still belongs to the control it began on, so
        // no link opens.
        touch(eng::Phase::Moved, c.x, c.y + 40);
        EXPECT_FLOAT_EQ(must(c.name).alpha, 1);
        touch(eng::Phase::Ended, c.x, c.y + 40);
        EXPECT_FLOAT_EQ(must(c.name).alpha, 1);
    }
    EXPECT_EQ(urlCount(), urls);
}

TEST_F(ParentsLinks, NookMoreAppsFadesInSixTilesThatEachShowTheirApp) {
    openScene("credits2", Edition::nook);
    const struct {
        const char* file;
        float x, y;
    } tiles[] = {{"ad1pic2.png", 38, 83},  {"ad3pic2.png", 138, 83}, {"ad5pic2.png", 238, 83},
                 {"ad6pic2.png", 338, 83}, {"ad7pic2.png", 438, 83}, {"ad8pic2.png", 458, 160}};
    // Tile names count from 1 and both tables from 0. Scaled by 0.8, a width of 105 draws as 84,
    // which leaves 16 between tiles that stand 100 apart.
    for (int n = 1; n <= 6; ++n) {
        const auto& tile = static_cast<const eng::Image&>(must("tile" + std::to_string(n)));
        EXPECT_EQ(tile.file, tiles[n - 1].file);
        EXPECT_FLOAT_EQ(tile.x, tiles[n - 1].x);
        EXPECT_FLOAT_EQ(tile.y, tiles[n - 1].y);
        EXPECT_FLOAT_EQ(tile.width, 105);
        EXPECT_FLOAT_EQ(tile.xScale, 0.8f);
        EXPECT_FLOAT_EQ(tile.alpha, 0);
    }
    // Under the unshown tiles the rate control takes the touch.
    EXPECT_EQ(tapAndSee(243, 60), popup(Kind::RateThisApp, buildsettings::nookProductNumber));

    EXPECT_EQ(tapAndSee(kMoreApps.x, kMoreApps.y), kNothing);
    // The fade takes 18 frames, so half of it gives about 0.5; the tolerance of 0.06 is just over
    // one frame's step of 1 / 18.
    app->frames(9);
    EXPECT_NEAR(must("tile1").alpha, 0.5f, 0.06f);
    EXPECT_NEAR(must("tile6").alpha, 0.5f, 0.06f);
    app->frames(9);
    for (int n = 1; n <= 6; ++n) EXPECT_FLOAT_EQ(must("tile" + std::to_string(n)).alpha, 1);
    // A second tap must not fade the tiles out again, which the 20 further frames would have
    // finished.
    EXPECT_EQ(tapAndSee(kMoreApps.x, kMoreApps.y), kNothing);
    app->frames(20);
    EXPECT_FLOAT_EQ(must("tile3").alpha, 1);

    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(tapAndSee(tiles[n - 1].x, tiles[n - 1].y),
                  popup(Kind::ShowAnotherApp, buildsettings::nookAdvertTiles[n - 1]));
        EXPECT_FLOAT_EQ(must("tile" + std::to_string(n)).alpha, 1);
    }
    // Where tile 3 covers the rate control's lower edge, the tile takes the touch.
    EXPECT_EQ(tapAndSee(243, 60), popup(Kind::ShowAnotherApp, buildsettings::nookAdvertTiles[2]));
}

// Every edition but Nook never shows the tiles, and More apps leaves the app.
TEST_F(ParentsLinks, OnlyTheNookEditionHasTiles) {
    for (Edition edition : kEditions) {
        if (edition == Edition::nook) continue;
        SCOPED_TRACE(editionName(edition));
        openScene("credits2", edition);
        // A null pointer means that the tiles are absent here, not merely hidden at alpha 0 as
        // they are at first in the Nook edition.
        EXPECT_EQ(named("tile1"), nullptr);
    }
}

}  // namespace
}  // namespace parentstest
