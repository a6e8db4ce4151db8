// The home screen's three hold gates: the parents' button opens the parents'
// section, the advert picture opens its store link, the advert close button
// removes the banner for good; each only after 101 frames of holding.
#include <string>

#include "engine/alerts.h"
#include "shell/buildsettings.h"
#include "tests/parents_fixture.h"

namespace parentstest {
namespace {

using HomeGates = ParentsFixture;

// The order here is independent of kGates; fired() picks its evidence by enumerator.
enum class Gate { parents, picture, close };

// One gate as the tests press it. The place is the centre of the hit box, so each edge lies half a
// width or height away.
struct GateAt {
    Gate gate;
    const char* name;
    float x, y;           // its place
    float width, height;  // its hit box
};
// These places hold only while the banner is shown; without it the parents' button stands at x
// 185. The last test picks entries 0 and 2 by index, so keep the order.
constexpr GateAt kGates[] = {
    {Gate::parents, "the parents' button", 414, 278, 145, 70},
    {Gate::picture, "the advert picture", 253, 275, 170, 144},
    {Gate::close, "the advert close button", 80, 247, 25, 25},
};

class Gates : public HomeGates {
protected:
    // URL count when the screen opened. The picture gate is judged against it, because opened
    // links add up across the loops' reopened screens.
    std::size_t urlsBefore = 0;

    // Starts each case on a fresh home screen. The loops expect fired() to be false again after an
    // earlier pass fired, so they rely on openHomeIn clearing creditsBuilds and the saved box.
    void openGates(Edition edition = Edition::google, HomeOptions o = {}) {
        openHomeIn(edition, o);
        urlsBefore = urlCount();
    }

    // Whether the gate's action has happened.
    bool fired(Gate gate) {
        // Each gate leaves a different trace: a build of the parents' section, one more opened
        // URL, or the stored advert flag turned false.
        switch (gate) {
            case Gate::parents: return creditsBuilds > 0;
            case Gate::picture: return urlCount() > urlsBefore;
            case Gate::close: return savedBox()["adsactive3"] == false;
        }
        return false;
    }
};

TEST_F(Gates, AGateActsInTheHundredAndFirstFrameOfItsHoldAndNeverOnARelease) {
    for (const GateAt& g : kGates) {
        SCOPED_TRACE(g.name);
        openGates();
        hold(g.x, g.y, 100);
        EXPECT_FALSE(fired(g.gate)) << "after 100 frames";
        touch(eng::Phase::Ended, g.x, g.y, 10);
        EXPECT_FALSE(fired(g.gate)) << "the release acted";

        // A fresh screen, so that nothing of the first hold can count towards the second.
        openGates();
        hold(g.x, g.y, 101);
        EXPECT_TRUE(fired(g.gate)) << "no action in the 101st frame";
    }
}

// Hit boxes are the controls' unscaled sizes, edges included; a finger that
// goes off one stops the count, though it still holds the touch.
TEST_F(Gates, AHoldGoesOnToTheEdgesOfTheHitBoxAndStopsJustPastThem) {
    for (const GateAt& g : kGates) {
        // For the parents' button, 414 ± 72.5 gives edges at 341.5 and 486.5: a finger at 486.5
        // still counts, one at 487 does not.
        const float left = g.x - g.width / 2, right = g.x + g.width / 2;
        const float top = g.y - g.height / 2, bottom = g.y + g.height / 2;
        const struct {
            float x, y;
            bool inside;
        } moves[] = {
            {left, g.y, true},  {left - 0.5f, g.y, false}, {right, g.y, true},  {right + 0.5f, g.y, false},
            {g.x, top, true},   {g.x, top - 0.5f, false},  {g.x, bottom, true}, {g.x, bottom + 0.5f, false},
        };
        for (const auto& m : moves) {
            SCOPED_TRACE(std::string(g.name) + " moved to " + std::to_string(m.x) + ", " + std::to_string(m.y));
            openGates();
            touch(eng::Phase::Began, g.x, g.y);
            // The frame of the press and these 100 make the 101 that the gate needs, so an inside
            // move fires just in time.
            touch(eng::Phase::Moved, m.x, m.y, 100);
            EXPECT_EQ(fired(g.gate), m.inside);
        }
    }
}

TEST_F(Gates, MovingOffAndBackDimsAgainButOnlyANewPressCountsAgain) {
    for (const GateAt& g : kGates) {
        SCOPED_TRACE(g.name);
        openGates();
        const std::string control = g.gate == Gate::parents ? "parentsbutton"
                                    : g.gate == Gate::picture ? "adpicture"
                                                              : "adclose";
        const std::string hint = g.gate == Gate::parents ? "parentshint"
                                 : g.gate == Gate::picture ? "picturehint"
                                                           : "closehint";
        // Thirteen frames outlast the hint's 400 ms fade but stay far below the 101 that would
        // fire the gate.
        touch(eng::Phase::Began, g.x, g.y, 13);
        EXPECT_FLOAT_EQ(must(control).alpha, 0.5f);
        EXPECT_FLOAT_EQ(must(hint).alpha, 1) << "the hint fades in over 400 ms";
        // A full width from the centre is half a width past the edge. For the picture that is x
        // 423, inside the parents' hit box, yet the touch stays with the control it began on.
        touch(eng::Phase::Moved, g.x + g.width, g.y, 13);
        EXPECT_FLOAT_EQ(must(control).alpha, 1);
        EXPECT_FLOAT_EQ(must(hint).alpha, 0);
        touch(eng::Phase::Moved, g.x, g.y);
        EXPECT_FLOAT_EQ(must(control).alpha, 0.5f);
        // Longer than a whole hold, so a count restarted by the return would have fired by now.
        app->frames(150);
        EXPECT_FALSE(fired(g.gate)) << "coming back started a count";
        touch(eng::Phase::Ended, g.x, g.y);
        EXPECT_FLOAT_EQ(must(control).alpha, 1);

        hold(g.x, g.y, 101);
        EXPECT_TRUE(fired(g.gate));
    }
}

// The press has to land on the control as drawn, which is smaller than its hit box.
TEST_F(Gates, APressInTheHitBoxButBesideTheDrawnControlHoldsNothing) {
    for (const GateAt& g : kGates) {
        SCOPED_TRACE(g.name);
        openGates();
        const int clicksBefore = clicks();
        // One unit inside the hit box's right edge, for example 485.5 for the parents' button, and
        // held longer than 101 frames so that an accepted press would show.
        hold(g.x + g.width / 2 - 1, g.y, 120);
        EXPECT_FALSE(fired(g.gate));
        // An accepted press clicks at once, long before its gate fires, so an unchanged count
        // shows that the press was never taken.
        EXPECT_EQ(clicks(), clicksBefore);
    }
}

// A release that lands away from the gate, without a move before it, still
// ends the hold: no count runs on without a finger on the gate.
TEST_F(Gates, AReleaseAnywhereEndsTheHold) {
    for (const GateAt& g : kGates) {
        SCOPED_TRACE(g.name);
        openGates();
        touch(eng::Phase::Began, g.x, g.y, 50);
        // The point lies above all three hit boxes. With 50 frames already held, a count that
        // survived the release would fire within these 100.
        touch(eng::Phase::Ended, 240, 20, 100);
        EXPECT_FALSE(fired(g.gate));
    }
}

TEST_F(Gates, TheParentsGateStoresTheStripPlaceReleasesTheSoundAndLeavesAtOnce) {
    HomeOptions o;
    o.place = -150;
    openGates(Edition::google, o);
    const int clicksBefore = clicks();
    // Stops one frame short to see the pressed state; the single frame below must then do all the
    // leaving, with the finger still down.
    hold(414, 278, 100);
    EXPECT_EQ(clicks(), clicksBefore + 1);
    EXPECT_FLOAT_EQ(must("parentsbutton").alpha, 0.5f);
    EXPECT_FLOAT_EQ(must("parentslabel").alpha, 0.5f);
    app->frames(1);
    EXPECT_EQ(creditsBuilds, 1);
    EXPECT_EQ(rt().scenes().current(), "credits2");
    EXPECT_EQ(savedBox()["puzzleplace"], -150);
    EXPECT_EQ(rt().frameListenerCount(), 0u) << "the home screen's counters outlived it";
    EXPECT_EQ(rt().loadedSoundCount(), 1u) << "only the parents' section's click is loaded";
    EXPECT_EQ(rt().focus(), nullptr);
}

TEST_F(Gates, TheAdvertPictureOpensTheLinkOfItsEditionOncePerHold) {
    const struct {
        Edition edition;
        std::string url;  // empty: nothing opens
    } editions[] = {
        {Edition::google, std::string(buildsettings::googleAdvertPage)},
        {Edition::samsung, std::string(buildsettings::samsungMoreApps)},
        {Edition::amazon, std::string(buildsettings::amazonMoreApps)},
        {Edition::apple, std::string(buildsettings::appleMoreApps)},
        {Edition::nook, ""},
    };
    for (const auto& e : editions) {
        SCOPED_TRACE(editionName(e.edition));
        openGates(e.edition);
        const std::size_t popupsBefore = popupCount();
        hold(253, 275, 101);
        // Asserted rather than expected, because back() below needs at least one opened URL.
        ASSERT_EQ(urlCount(), urlsBefore + (e.url.empty() ? 0 : 1));
        if (!e.url.empty()) {
            EXPECT_EQ(eng::openedUrls().back(), e.url);
        }
        EXPECT_EQ(popupCount(), popupsBefore);
        EXPECT_FLOAT_EQ(must("adpicture").alpha, 1);
        // Enough frames for nearly two more holds, so a counter that started over under the same
        // finger would open the link again.
        app->frames(200);  // the finger stays down
        EXPECT_EQ(urlCount(), urlsBefore + (e.url.empty() ? 0 : 1));
        EXPECT_FLOAT_EQ(must("picturehint").alpha, 0);
        touch(eng::Phase::Ended, 253, 275);
        EXPECT_EQ(rt().scenes().current(), "title");
        EXPECT_FALSE(rt().scenes().changing());
    }
}

// Unshown, the banner's parts stand at alpha 0 and take no hold.
TEST_F(Gates, AnUnshownBannerTakesNoHold) {
    // Two separate reasons for an unshown banner: an edition that has none although the stored
    // flag is true, and a stored flag of false.
    const struct {
        const char* name;
        Edition edition;
        bool advert;
    } cases[] = {{"the edition without adverts", Edition::other, true}, {"advert removed", Edition::google, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HomeOptions o;
        o.advert = c.advert;
        openGates(c.edition, o);
        const int clicksBefore = clicks();
        for (const GateAt& g : kGates) {
            if (g.gate == Gate::parents) continue;
            hold(g.x, g.y, 120);
            EXPECT_FLOAT_EQ(must(g.gate == Gate::picture ? "picturehint" : "closehint").alpha, 0) << g.name;
            touch(eng::Phase::Ended, g.x, g.y);
        }
        EXPECT_EQ(urlCount(), urlsBefore);
        // Compared with the starting value instead of through fired(), which would report the
        // close gate as fired in the second case, where the flag is false from the start.
        EXPECT_EQ(savedBox()["adsactive3"], c.advert) << "the close gate saved";
        EXPECT_EQ(clicks(), clicksBefore);
        hold(185, 278, 101);
        EXPECT_EQ(creditsBuilds, 1) << "the parents' gate, moved left, works as ever";
    }
}

TEST_F(Gates, TheCloseGateRemovesTheBannerForGoodButMovesNothingUntilTheNextBuild) {
    openGates();
    // Taken before the hold, so equality afterwards means the hold's own counter is gone while the
    // screen's other listeners still run.
    const std::size_t counters = rt().frameListenerCount();
    hold(80, 247, 101);
    EXPECT_EQ(savedBox()["adsactive3"], false);
    EXPECT_EQ(rt().frameListenerCount(), counters) << "the close gate's counter still runs";
    touch(eng::Phase::Ended, 80, 247);
    // Fading out, the banner's parts take no new hold.
    const int clicksBefore = clicks();
    touch(eng::Phase::Began, 80, 247);
    touch(eng::Phase::Ended, 80, 247);
    touch(eng::Phase::Began, 253, 275);
    touch(eng::Phase::Ended, 253, 275);
    EXPECT_EQ(clicks(), clicksBefore);
    // The fade began when the gate fired, so the touches above have already used part of it.
    // Adding or removing touches there shifts this halfway point.
    app->frames(4);
    EXPECT_NEAR(must("banner").alpha, 0.5f, 0.05f);
    app->frames(9);
    for (const char* part : {"banner", "adtext", "adpicture", "adclose", "closehint"})
        EXPECT_FLOAT_EQ(must(part).alpha, 0) << part;
    EXPECT_FLOAT_EQ(must("parentsbutton").x, 414);
    EXPECT_FLOAT_EQ(must("settingsbutton").x, 35);

    // Only building the screen again applies the saved flag to the layout: the parents' button
    // goes from 414 to 185 and the settings button from 35 to 320.
    rt().scenes().change("title");
    app->frames(31);
    EXPECT_FLOAT_EQ(must("parentsbutton").x, 185);
    EXPECT_FLOAT_EQ(must("settingsbutton").x, 320);
    EXPECT_FLOAT_EQ(must("banner").alpha, 0);
}

// The box the gates save holds what the open settings panel has chosen.
TEST_F(Gates, TheGatesWorkWithTheSettingsPanelOpen) {
    for (Gate gate : {Gate::close, Gate::parents}) {
        openGates();
        tap(35, 270);  // the settings button
        // The panel's controls ignore touches while it fades in, so the tile can be tapped only
        // after this wait.
        app->frames(20);
        tap(83, 150);  // the pieces tile: 9 becomes 12
        const GateAt& g = kGates[gate == Gate::close ? 2 : 0];
        SCOPED_TRACE(g.name);
        hold(g.x, g.y, 101);
        EXPECT_TRUE(fired(gate));
        // The tile changes the count in memory only, and Save is never tapped here, so a stored 12
        // must have been written by the gate's own save.
        EXPECT_EQ(savedBox()["numberofpieces"], 12);
    }
}

}  // namespace
}  // namespace parentstest
