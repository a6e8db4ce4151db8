// The parents' section: its layout by language and edition, the
// photo-access switch, and the back and Delete buttons with their leaving.
#include <algorithm>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/alerts.h"
#include "engine/particles.h"
#include "shell/language.h"
#include "tests/parents_fixture.h"

namespace parentstest {
namespace {

// These points are the centres of the three controls and must agree with the image table in the
// layout test. The hit boxes keep clear of one another: the switch's ends at x 390.5 and the
// Delete button's begins at 395 (420 - 25).
constexpr float kSwitchX = 300, kSwitchY = 250;
constexpr float kBackX = 34, kBackY = 154;
constexpr float kDeleteX = 420, kDeleteY = 256;

class Credits : public ParentsFixture {
protected:
    // May be called repeatedly in one test, and the loops below rely on it to start from fresh
    // state. ASSERT_EQ needs a void function, and a failure leaves just this helper, so the
    // calling test runs on.
    void openCredits(Edition edition = Edition::google, HomeOptions o = {}) {
        openScene("credits2", edition, o);
        // The home scene ended with its change: only this scene's click is loaded.
        ASSERT_EQ(rt().loadedSoundCount(), 1u);
    }

    // Lists the direct children of the scene from back to front. An object nested in a group would
    // not appear under its own name.
    std::vector<std::string> layers() {
        std::vector<std::string> names;
        for (const auto& c : scene().children()) names.push_back(c->name);
        return names;
    }
};

// The drawn box of an object; for a text, the band its letters fill.
struct Bounds {
    float left, right, top, bottom;
};
// The anchor is the fraction of the box that lies left of or above the position. The switch, 181
// wide at scale 0.28 and anchored at its middle, is 50.68 wide at x 300, so it spans 274.66 to
// 325.34. A text of size 16 counts as 12.8 high, whatever its height field says.
Bounds drawn(const eng::Object& o) {
    const float w = o.width * o.xScale;
    const float h = o.kind == eng::Kind::Text ? static_cast<const eng::Text&>(o).size * 0.8f : o.height * o.yScale;
    return {o.x - o.anchorX * w, o.x + (1 - o.anchorX) * w, o.y - o.anchorY * h, o.y + (1 - o.anchorY) * h};
}
// The comparisons are strict, so boxes that share just an edge do not overlap: one ending at x 100
// and one beginning at 100 stand clear.
bool overlap(const Bounds& a, const Bounds& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST_F(Credits, EveryElementStandsInItsPlaceInTheDrawingOrder) {
    // The rating line is the one element whose height depends on the case: 75 on google in both
    // languages, but on nook 45 for the English image and 40 for the French text.
    const struct {
        Edition edition;
        std::string language;
        float rateY;
    } cases[] = {
        {Edition::google, "en", 75}, {Edition::nook, "en", 45}, {Edition::google, "fr", 75}, {Edition::nook, "fr", 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(editionName(c.edition)) + " " + c.language);
        HomeOptions o;
        o.language = c.language;
        openCredits(c.edition, o);
        std::vector<std::string> order{"backdrop", "illustratedby", "fullcredits", "moreart",  "website",
                                       "rate",     "producedby",    "moreapps"};
        // The six nook tiles are drawn straight after "moreapps" and before the buttons, so they
        // have to be added between the two lists of names.
        if (c.edition == Edition::nook)
            for (int n = 1; n <= 6; ++n) order.push_back("tile" + std::to_string(n));
        for (const char* name : {"deletebutton", "deletelabel", "backbutton", "switchlabel", "photoswitch"})
            order.push_back(name);
        // Comparing whole vectors checks presence and order together, so a new object in the scene
        // fails here until its name is put in the right place above.
        EXPECT_EQ(layers(), order);

        const auto& backdrop = static_cast<const eng::Image&>(must("backdrop"));
        EXPECT_EQ(backdrop.file, "creditspage.jpg");
        // Taken as the left edge, -106.5 with a width of 693 ends at 586.5, which is 106.5 past
        // either side of the 480 wide screen.
        EXPECT_FLOAT_EQ(backdrop.x, -106.5f);
        EXPECT_FLOAT_EQ(backdrop.y, -20);
        EXPECT_FLOAT_EQ(backdrop.width, 693);

        const struct {
            const char* name;
            float x, y, anchorX;
        } places[] = {
            {"producedby", 15, 255, 0},   {"illustratedby", 15, 270, 0}, {"fullcredits", 15, 285, 0},
            {"moreart", 245, 174, 0.5f},  {"website", 243, 205, 0.5f},   {"moreapps", 245, 138, 0.5f},
            {"deletelabel", 420, 286, 0.5f}, {"switchlabel", 305, 285, 0.5f}, {"rate", 243, c.rateY, 0.5f},
        };
        for (const auto& p : places) {
            EXPECT_FLOAT_EQ(must(p.name).x, p.x) << p.name;
            // A credit line comes down a little where its letters would meet the line above.
            const std::string name = p.name;
            // y grows downwards, so a line may be lowered but not raised: "illustratedby" may
            // stand from 270 to 274 and "fullcredits" from 285 to 289. "producedby" is the topmost
            // of the three and is held to its exact place.
            if (name == "illustratedby" || name == "fullcredits") {
                EXPECT_GE(must(p.name).y, p.y) << p.name;
                EXPECT_LE(must(p.name).y, p.y + 4) << p.name;
            } else {
                EXPECT_FLOAT_EQ(must(p.name).y, p.y) << p.name;
            }
            EXPECT_FLOAT_EQ(must(p.name).anchorX, p.anchorX) << p.name;
        }
        // Width and height are the unscaled ones and the scale is a separate column. The switch
        // keeps 181 x 192 here though it is drawn at 0.28, and the touch test further down depends
        // on those unscaled numbers.
        const struct {
            const char* name;
            const char* file;
            float width, height, x, y, scale;
        } images[] = {
            {"deletebutton", "cancelbutton.png", 50, 50, 420, 256, 1},
            {"backbutton", "backbutton.png", 63, 64, 34, 154, 1},
            {"photoswitch", "filmroll.png", 181, 192, 300, 250, 0.28f},
        };
        for (const auto& i : images) {
            const auto& image = static_cast<const eng::Image&>(must(i.name));
            EXPECT_EQ(image.file, i.file);
            EXPECT_FLOAT_EQ(image.width, i.width);
            EXPECT_FLOAT_EQ(image.height, i.height);
            EXPECT_FLOAT_EQ(image.x, i.x);
            EXPECT_FLOAT_EQ(image.y, i.y);
            EXPECT_FLOAT_EQ(image.xScale, i.scale);
        }
        eng::Object& rate = must("rate");
        // The same name stands for an image in English and a text otherwise, so the kind is
        // asserted before the cast; a static_cast to the wrong type would be undefined behaviour.
        // At 0.8 the image is 305.6 wide and, centred on 243, spans 90.2 to 395.8.
        if (c.language == "en") {
            ASSERT_EQ(rate.kind, eng::Kind::Image);
            EXPECT_EQ(static_cast<eng::Image&>(rate).file, "ratethis.png");
            EXPECT_FLOAT_EQ(rate.width, 382);
            EXPECT_FLOAT_EQ(rate.height, 51);
            EXPECT_FLOAT_EQ(rate.xScale, 0.8f);
        } else {
            ASSERT_EQ(rate.kind, eng::Kind::Text);
            EXPECT_EQ(text("rate").text, shell::translate("Please Rate this App", c.language));
        }
        EXPECT_EQ(rt().errorCount(), 0);
    }
}

// Each text in its own words, face, colour and size for the language; a
// translation too long for its room takes a smaller size, so that nothing
// leaves the screen or runs into its neighbours.
TEST_F(Credits, TextsTakeTheirSizeByLanguageAndFitTheirRoom) {
    const eng::Color cream{0.988f, 0.988f, 0.824f, 1}, lightTeal{0.337f, 0.757f, 0.698f, 1},
        teal{0.278f, 0.749f, 0.733f, 1};
    // The English wording doubles as the key for translate. A language missing from "sizes" takes
    // the plain size: the rating text is 26 in "nl" but 32 in "pt".
    struct Label {
        const char* name;
        std::string english;
        const char* font;
        eng::Color colour;
        float size;
        std::map<std::string, float> sizes;  // by language
    };
    const std::vector<Label> labels = {
        {"moreapps", "More apps from Tobrenn", "CoolveticaRg-Regular", cream, 22,
         {{"zh-Hans", 19}, {"zh-Hant", 19}, {"fr", 19}, {"es", 19}, {"ja", 16}, {"ru", 16}, {"fi", 20}, {"pt", 20}}},
        {"moreart", "More art from Ilvaro", "CoolveticaRg-Regular", lightTeal, 22, {{"ru", 18}}},
        {"rate", "Please Rate this App", "CoolveticaRg-Regular", cream, 32,
         {{"nl", 26}, {"fr", 26}, {"sv", 26}, {"de", 26}, {"es", 26}, {"ko", 26}, {"nb", 26}, {"ja", 24}, {"it", 24},
          {"ru", 18}}},
        {"website", "Visit our website for support or suggestions", "PrintBold", teal, 22,
         {{"ja", 13}, {"ru", 13}, {"de", 19}, {"fi", 18}, {"ko", 18}}},
        {"deletelabel", "Delete A Puzzle", "PrintBold", teal, 16, {{"ja", 15}, {"es", 14}}},
        {"producedby", "Produced by Tobrenn", "PrintBold", teal, 16, {}},
        {"illustratedby", "Illustrated by Ilvaro", "PrintBold", teal, 16, {}},
        {"fullcredits", shell::fullCreditsKey(), "PrintBold", teal, 12, {}},
        {"switchlabel", "Off", "PrintBold", teal, 16, {}},
    };
    for (std::string_view language : shell::languageCodes) {
        const std::string lang(language);
        SCOPED_TRACE(lang);
        HomeOptions o;
        o.language = lang;
        openCredits(Edition::google, o);
        // Holds pointers into the scene opened in this round, so it is declared inside the loop
        // and must not outlive the next openCredits.
        std::vector<const eng::Object*> shown;
        for (const Label& l : labels) {
            SCOPED_TRACE(l.name);
            if (lang == "en" && std::string(l.name) == "rate") continue;  // the image
            const eng::Text& t = text(l.name);
            EXPECT_EQ(t.text, shell::translate(l.english, lang));
            EXPECT_EQ(t.font, l.font);
            EXPECT_FLOAT_EQ(t.color.r, l.colour.r);
            EXPECT_FLOAT_EQ(t.color.g, l.colour.g);
            EXPECT_FLOAT_EQ(t.color.b, l.colour.b);
            // The listed size is an upper limit, not an exact value, because a long translation
            // may be shrunk further. The map is const here, so it is read with at() after count(),
            // as operator[] would not compile.
            const float want = l.sizes.count(lang) ? l.sizes.at(lang) : l.size;
            EXPECT_LE(t.size, want);
            if (t.size < want) {
                // Only a text that would not fit at its own size is made smaller.
                eng::Text full;
                // A spare text with the same words and font is measured at the listed size. It has
                // to come out more than one unit wider than the text on show, or the reduction is
                // reported.
                full.text = t.text, full.font = t.font, full.size = want;
                full.measure();
                EXPECT_GT(full.width, t.width + 1) << "made smaller though it fitted";
            }
            // Fitting is done through the font size and not by squeezing the object, which is also
            // why drawn() can take a text's height from its size alone.
            EXPECT_FLOAT_EQ(t.xScale, 1);
        }
        // The backdrop is left out on purpose: it reaches past both sides of the screen and lies
        // beneath everything, so it would fail both checks below.
        for (const char* name : {"producedby", "illustratedby", "fullcredits", "moreart", "website", "rate",
                                 "moreapps", "deletebutton", "deletelabel", "backbutton", "switchlabel",
                                 "photoswitch"})
            shown.push_back(&must(name));
        for (const eng::Object* a : shown) {
            const Bounds b = drawn(*a);
            EXPECT_GE(b.left, 0) << a->name << " leaves the screen";
            EXPECT_LE(b.right, 480) << a->name << " leaves the screen";
            for (const eng::Object* other : shown) {
                // The Delete button and its caption act as one control and may touch. The button
                // reaches down to y 281 (256 + 25), while a 12.8 high caption centred on 286
                // begins at 279.6.
                const bool oneControl = (a->name == "deletelabel" && other->name == "deletebutton") ||
                                        (a->name == "deletebutton" && other->name == "deletelabel");
                if (other < a && !oneControl) {
                    EXPECT_FALSE(overlap(b, drawn(*other))) << a->name << " runs into " << other->name;
                }
            }
        }
        EXPECT_EQ(rt().errorCount(), 0);
    }
}

TEST_F(Credits, WhatIsShownFollowsTheEditionAndWhetherStoredPicturesMayBeOffered) {
    // The two conditions are independent: the edition decides the links and allowPictures decides
    // the switch. The last row hides the switch while the links stay, and the "other" row does the
    // reverse.
    const struct {
        Edition edition;
        bool allowPictures;
        bool linksShown, switchShown;
    } cases[] = {
        {Edition::google, true, true, true},
        {Edition::nook, true, true, true},
        {Edition::other, true, false, true},
        {Edition::google, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(editionName(c.edition)) + (c.allowPictures ? "" : " without stored pictures"));
        HomeOptions o;
        o.allowPictures = c.allowPictures;
        openCredits(c.edition, o);
        // Hidden means alpha 0, not absent: the objects stay in the scene under their names, so
        // must() still finds them.
        for (const char* link : {"rate", "website", "moreapps", "moreart"})
            EXPECT_FLOAT_EQ(must(link).alpha, c.linksShown ? 1 : 0) << link;
        EXPECT_EQ(must("rate").hasTouchListener(), c.linksShown);
        for (const char* part : {"photoswitch", "switchlabel"})
            EXPECT_FLOAT_EQ(must(part).alpha, c.switchShown ? 1 : 0) << part;
        for (const char* stays : {"producedby", "illustratedby", "fullcredits", "backbutton", "deletebutton",
                                  "deletelabel"})
            EXPECT_FLOAT_EQ(must(stays).alpha, 1) << stays;

        // Touching where a hidden control would be does nothing.
        const std::size_t urls = urlCount(), popups = popupCount();
        const int clicksBefore = clicks();
        // These are the places of the rating line, the website, the apps and the art links. The
        // rating line is tapped at 75, its height outside nook.
        if (!c.linksShown)
            for (const auto& [x, y] : {std::pair{243.0f, 75.0f}, {243.0f, 205.0f}, {245.0f, 138.0f}, {245.0f, 174.0f}})
                tap(x, y);
        if (!c.switchShown) tap(kSwitchX, kSwitchY);
        EXPECT_EQ(urlCount(), urls);
        EXPECT_EQ(popupCount(), popups);
        EXPECT_EQ(clicks(), clicksBefore);
        EXPECT_EQ(savedBox()["photoaccess"], false);
    }
}

TEST_F(Credits, TheSwitchFlipsOnAReleaseOverItSavesAtOnceAndWarnsAtEveryTurnToOn) {
    openCredits();
    EXPECT_EQ(text("switchlabel").text, "Off");
    // The click is counted on the press, before the release that flips the switch, so the two
    // effects are checked one after the other.
    const int clicksBefore = clicks();
    touch(eng::Phase::Began, kSwitchX, kSwitchY);
    EXPECT_FLOAT_EQ(must("photoswitch").alpha, 1) << "the switch is never dimmed";
    EXPECT_EQ(clicks(), clicksBefore + 1);
    touch(eng::Phase::Ended, kSwitchX, kSwitchY);
    EXPECT_EQ(text("switchlabel").text, "On");
    EXPECT_EQ(savedBox()["photoaccess"], true);
    // This is a copy, so its entries can still be read whatever happens to the open alerts. The
    // size is asserted first because indexing an empty vector is undefined.
    auto alerts = eng::openAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "On");
    EXPECT_EQ(alerts[0].message,
              "Selecting this allows your child to access your pictures that were previously taken by this device.  "
              "We are not responsible for the content of those pictures.");
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"OK"});
    // Buttons are counted from 1. The alert has to be closed here, or the check for no open alerts
    // after turning off would find this one; OK itself leaves the switch on.
    ASSERT_TRUE(eng::clickAlert(1));
    EXPECT_EQ(text("switchlabel").text, "On");

    tap(kSwitchX, kSwitchY);
    EXPECT_EQ(text("switchlabel").text, "Off");
    EXPECT_EQ(savedBox()["photoaccess"], false);
    EXPECT_TRUE(eng::openAlerts().empty()) << "turning off warns";

    tap(kSwitchX, kSwitchY);
    EXPECT_EQ(savedBox()["photoaccess"], true);
    EXPECT_EQ(eng::openAlerts().size(), 1u) << "the second turn to on did not warn";
}

TEST_F(Credits, TheSwitchSpeaksTheLanguageAndStartsFromTheSavedValue) {
    HomeOptions o;
    o.language = "de";
    // Puts the value in the box before the scene is built, so the switch starts at on. The empty
    // alert list after the first tap covers both the opening and the turn to off: neither warns.
    o.extra = {{"photoaccess", true}};
    openCredits(Edition::google, o);
    EXPECT_EQ(text("switchlabel").text, shell::translate("On", "de"));
    tap(kSwitchX, kSwitchY);
    EXPECT_EQ(text("switchlabel").text, shell::translate("Off", "de"));
    EXPECT_EQ(savedBox()["photoaccess"], false);
    EXPECT_TRUE(eng::openAlerts().empty());
    tap(kSwitchX, kSwitchY);
    const auto alerts = eng::openAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, shell::translate("On", "de"));
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{shell::translate("OK", "de")});
    EXPECT_EQ(alerts[0].message,
              shell::translate("Selecting this allows your child to access your pictures that were previously taken "
                               "by this device.  We are not responsible for the content of those pictures.",
                               "de"));
}

// The hit box is the switch's unscaled 181 x 192 around (300, 250), far
// larger than the drawn switch; a release over it acts wherever the touch began.
TEST_F(Credits, WhereAndHowATouchEndsDecidesWhetherTheSwitchFlips) {
    // The hit box spans 209.5 to 390.5 across and 154 to 346 down, edges included, so (390.5, 346)
    // acts and 391 does not. A touch begun elsewhere is held to less: 340 is inside that box but
    // past the drawn edge at 325.34, and does nothing. A cancel acts for the switch's own touch
    // alone.
    const TouchPath cases[] = {
        {"lifted 80 to its right, in the hit box", kSwitchX, kSwitchY, eng::Phase::Ended, 380, 250, true},
        {"lifted at the hit box's corner", kSwitchX, kSwitchY, eng::Phase::Ended, 390.5f, 346, true},
        {"lifted just past the hit box", kSwitchX, kSwitchY, eng::Phase::Ended, 391, 250, false},
        {"begun on the backdrop, lifted over it", 200, 100, eng::Phase::Ended, kSwitchX, kSwitchY, true},
        {"begun on the backdrop, lifted beside it", 200, 100, eng::Phase::Ended, 340, 250, false},
        {"its own touch cancelled over it", kSwitchX, kSwitchY, eng::Phase::Cancelled, 320, 260, true},
        {"its own touch cancelled past it", kSwitchX, kSwitchY, eng::Phase::Cancelled, 400, 260, false},
        {"another touch cancelled over it", 200, 100, eng::Phase::Cancelled, kSwitchX, kSwitchY, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs photo access to start at off again: the third expects "Off" right after
        // two cases that saved true.
        openCredits();
        run(c);
        EXPECT_EQ(savedBox()["photoaccess"] == true, c.acts);
        EXPECT_EQ(text("switchlabel").text, c.acts ? "On" : "Off");
        EXPECT_EQ(eng::openAlerts().size(), c.acts ? 1u : 0u);
    }
}

// Either button removes every handler, clears the particles and releases
// the sound; then the back button waits 200 ms, the Delete button none.
TEST_F(Credits, TheBackAndDeleteButtonsLeaveAfterTheirSteps) {
    // Six frames make up the 200 ms, about 33.3 ms a frame. Zero means that the release itself
    // makes the change. The back button stays dimmed while it waits, whereas Delete is back at
    // full alpha at once.
    const struct {
        const char* name;
        float x, y;
        const char* next;
        int framesToChange;
        float alphaAfter;
    } buttons[] = {
        {"back", kBackX, kBackY, "title", 6, 0.5f},
        {"delete", kDeleteX, kDeleteY, "deleteit", 0, 1},
    };
    for (const auto& b : buttons) {
        for (Edition edition : {Edition::google, Edition::nook}) {
            SCOPED_TRACE(std::string(b.name) + " " + editionName(edition));
            openCredits(edition);
            const nlohmann::json boxBefore = savedBox();
            // Without a live emitter the later count of 0 would prove nothing about the clearing.
            eng::particles().createEmitter("leftover", 100, 100, 0, false, false);
            const int titlesBefore = titleBuilds;
            // The name is a const char*, so one side is made a std::string to compare letters and
            // not addresses. The reference is used after the release, when the next scene may
            // already be built, so the old scene must still exist then.
            eng::Object& button = must(b.name == std::string("back") ? "backbutton" : "deletebutton");
            touch(eng::Phase::Began, b.x, b.y);
            EXPECT_FLOAT_EQ(button.alpha, 0.5f);
            touch(eng::Phase::Ended, b.x, b.y);
            EXPECT_FLOAT_EQ(button.alpha, b.alphaAfter);
            EXPECT_EQ(eng::particles().emitterCount(), 0u);
            // The back button's next scene is not built yet, so nothing is loaded. The delete
            // scene already is, and brings its own sound.
            EXPECT_EQ(rt().loadedSoundCount(), b.framesToChange ? 0u : 1u) << "only the next scene's sound";
            std::vector<const eng::Object*> listening;
            // The walk starts at the button's own parent, which keeps it on the scene being left
            // even when the next one is current.
            eng::forEachObject(*button.parent(), [&](eng::Object& o) {
                if (o.hasTouchListener()) listening.push_back(&o);
            });
            // The message is evaluated just on failure, when the list has an entry, so front() is
            // not called on an empty vector.
            EXPECT_TRUE(listening.empty()) << listening.front()->name << " still listens";
            if (b.framesToChange) {
                // Five frames must pass without a build and the sixth must bring it, which pins
                // the wait from both sides.
                app->frames(b.framesToChange - 1);
                EXPECT_EQ(titleBuilds, titlesBefore);
                app->frames(1);
                EXPECT_EQ(titleBuilds, titlesBefore + 1);
            } else {
                // An exact count, unlike the difference used for the title. It is expected in both
                // editions, so the count has to start from zero at each opening.
                EXPECT_EQ(deleteBuilds, 1);
                EXPECT_EQ(rt().scenes().current(), "deleteit");
            }
            // Long enough for the change to finish, so that a late save during it would show up as
            // well.
            app->frames(31);
            EXPECT_EQ(savedBox(), boxBefore) << "leaving stored something";
        }
    }
}

TEST_F(Credits, NothingReactsInTheTwoHundredMillisecondsBeforeTheChange) {
    openCredits(Edition::nook);
    eng::Object& tile = must("tile1");
    // The release starts the six-frame wait. The click count is read after it, so that the back
    // button's own click is left out.
    tap(kBackX, kBackY);
    const int clicksBefore = clicks();
    const std::size_t urls = urlCount(), popups = popupCount();
    // A press and its release in one frame each, all before the change.
    for (const auto& [x, y] : {std::pair{kSwitchX, kSwitchY}, {kDeleteX, kDeleteY}, {243.0f, 45.0f},
                               {245.0f, 138.0f}, {kBackX, kBackY}}) {
        // Queuing both phases together costs one frame a point. The five points use up the five
        // frames before the change; a sixth would run into it and fail the scene check below.
        rt().queueTouch(eng::Phase::Began, x, y);
        rt().queueTouch(eng::Phase::Ended, x, y);
        app->frames(1);
    }
    EXPECT_EQ(rt().scenes().current(), "credits2");
    EXPECT_EQ(clicks(), clicksBefore);
    EXPECT_EQ(urlCount(), urls);
    EXPECT_EQ(popupCount(), popups);
    EXPECT_EQ(savedBox()["photoaccess"], false);
    EXPECT_EQ(deleteBuilds, 0);
    // Carries the run past the change and gives a wrongly started fade time to show. The tile
    // belongs to the old scene, so far more frames could outlast the object it refers to.
    app->frames(3);
    EXPECT_FLOAT_EQ(tile.alpha, 0) << "More apps faded the tiles in";
}

// A press that slides off a button and is lifted there does nothing but
// bring the button back; sliding back on dims it again.
TEST_F(Credits, AButtonLiftedOutsideItsHitBoxOnlyComesBack) {
    // The first tuple is spelled out to fix the element type, and the second braces convert to it.
    for (const auto& [name, x, y] :
         {std::tuple{"backbutton", kBackX, kBackY}, {"deletebutton", kDeleteX, kDeleteY}}) {
        SCOPED_TRACE(name);
        openCredits();
        touch(eng::Phase::Began, x, y);
        // Forty units clear either hit box: the back button's half width is 31.5 and the Delete
        // button's 25, so the finger is at 74 against an edge at 65.5, or at 460 against 445.
        touch(eng::Phase::Moved, x + 40, y);
        EXPECT_FLOAT_EQ(must(name).alpha, 1);
        touch(eng::Phase::Moved, x, y);
        EXPECT_FLOAT_EQ(must(name).alpha, 0.5f);
        touch(eng::Phase::Ended, x + 40, y, 10);
        EXPECT_FLOAT_EQ(must(name).alpha, 1);
        EXPECT_EQ(rt().scenes().current(), "credits2");
        EXPECT_FALSE(rt().scenes().changing());
    }
}

}  // namespace
}  // namespace parentstest
