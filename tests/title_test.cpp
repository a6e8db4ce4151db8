// The home scene's assembly: what it builds in every mode and in which order,
// the bottom row by language and by advert, the one-time notice, the click
// sound, and leaving by every way out.
#include "home/title.h"

#include <algorithm>
#include <thread>

#include "engine/alerts.h"
#include "engine/forwarding_backend.h"
#include "shell/textfit.h"
#include "tests/home_fixture.h"

namespace hometest {
namespace {

using HomeScene = HomeFixture;

// The parts of the modes that open later (the crop view, the settings panel,
// the source chooser) are built when they open.
struct Built {
    bool panel = false, chooser = false;
};

std::vector<std::string> expectedLayers(const std::map<int, bool>& filled, Built built = {}) {
    std::vector<std::string> names{"backdrop", "smile", "eyes1", "eyes2", "banner", "adtext", "adpicture",
                                   "parentsbutton", "parentslabel"};
    for (int n = 1; n <= 20; ++n) {
        const std::string s = std::to_string(n);
        names.push_back("slotframe" + s);
        names.push_back("slot" + s);
        if (!filled.count(n)) {
            names.push_back("camera" + s);
            names.push_back("cameraeyes" + s);
        }
    }
    const std::vector<std::string> panelTiles{"piecestile", "countoutline9", "countoutline12", "countoutline16",
                                              "countoutline20", "countoutline24", "backgroundtile", "helpsample",
                                              "outlinetile", "outlinesample"};
    const std::vector<std::string> panelLabels{"countlabel", "pieceslabel", "backgroundlabel",
                                               "backgroundvalue", "outlinelabel", "outlinevalue"};
    const auto add = [&names](const std::vector<std::string>& more) { names.insert(names.end(), more.begin(), more.end()); };
    add({"settingsbutton"});
    if (built.panel) add(panelTiles);
    add({"parentshint", "caption", "savelabel"});
    if (built.panel) add(panelLabels);
    add({"savebutton", "adclose"});
    if (built.chooser) add({"woodback", "camerabutton", "filmroll"});
    add({"picturehint", "closehint"});
    return names;
}

// The home screen's objects are made in one stacking order; the advert flag
// only places the bottom row and decides whether the banner fades in.
TEST_F(HomeScene, EveryObjectOfTheHomeScreenIsBuiltInTheStackingOrder) {
    struct Case {
        const char* name;
        bool advert, other;
        bool bannerShown;
        float parentsX, settingsX;
    };
    const Case cases[] = {
        {"with the advert", true, false, true, 414, 35},
        {"advert removed", false, false, false, 185, 320},
        {"the edition without adverts", true, true, false, 185, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomeOptions o;
        o.advert = c.advert;
        o.otherEdition = c.other;
        o.filled = {{2, false}, {5, true}};
        openHome(o);
        EXPECT_EQ(layers(), expectedLayers(o.filled));
        for (const char* part : {"banner", "adtext", "adpicture", "adclose"})
            EXPECT_FLOAT_EQ(must(part).alpha, c.bannerShown ? 1 : 0) << part;
        EXPECT_FLOAT_EQ(must("parentsbutton").x, c.parentsX);
        EXPECT_FLOAT_EQ(must("parentsbutton").y, 278);
        EXPECT_FLOAT_EQ(must("settingsbutton").x, c.settingsX);
        EXPECT_FLOAT_EQ(must("settingsbutton").y, 270);
        EXPECT_FLOAT_EQ(must("savebutton").x, c.settingsX - 1);
        EXPECT_FLOAT_EQ(must("savebutton").y, 269);
        EXPECT_FLOAT_EQ(must("parentshint").x, c.parentsX + 2);
        EXPECT_FLOAT_EQ(must("parentshint").y, 240);
        // The other modes wait unbuilt, or invisible.
        for (const char* name : {"cropframe", "accept", "piecestile", "countoutline9", "countlabel", "woodback",
                                 "camerabutton"})
            EXPECT_EQ(named(name), nullptr) << name;
        for (const char* name : {"savebutton", "savelabel", "picturehint", "closehint", "parentshint"})
            EXPECT_FLOAT_EQ(must(name).alpha, 0) << name;
        EXPECT_EQ(rt().errorCount(), 0);
    }
}

// The settings panel and the source chooser, built when they open, take
// their places in the stacking order, beneath what covers them.
TEST_F(HomeScene, AModeBuiltWhenItOpensStandsInTheStackingOrder) {
    HomeOptions o;
    o.filled = {{1, false}};
    o.extra = {{"photoaccess", true}};
    openHome(o);
    tap(35, 270);  // the settings button
    app->frames(20);
    EXPECT_EQ(layers(), expectedLayers(o.filled, {.panel = true}));
    EXPECT_FLOAT_EQ(must("piecestile").alpha, 1);
    tap(34, 269);  // Save
    app->frames(20);
    tap(300, kStripY);  // empty slot 2
    app->frames(20);
    EXPECT_EQ(layers(), expectedLayers(o.filled, {.panel = true, .chooser = true}));
    EXPECT_FLOAT_EQ(must("camerabutton").alpha, 1);
    EXPECT_EQ(rt().errorCount(), 0);
}

TEST_F(HomeScene, TheBannerFadesInOverSixHundredMilliseconds) {
    openHome();  // waits out the scene's fade
    rt().scenes().change("title");
    // Nine frames at thirty a second are 300 ms, half of the fade, so the alpha should be near
    // 0.5; the tolerance allows for frame rounding. Nine more frames complete it.
    app->frames(9);
    EXPECT_NEAR(must("banner").alpha, 0.5f, 0.02f);
    app->frames(9);
    EXPECT_FLOAT_EQ(must("banner").alpha, 1);
}

// The bottom row's labels by language: the parents' label is an image in
// English and a translated text elsewhere, lowered by textfactor.
TEST_F(HomeScene, TheBottomRowsLabelsTakeTheirSizesAndPlacesByLanguage) {
    for (const char* language : {"en", "fr", "it", "de", "es", "pt", "zh-Hans", "zh-Hant", "ja", "ko", "sv", "da",
                                 "nl", "nb", "fi", "ru", "ar"}) {
        SCOPED_TRACE(language);
        const std::string lang = language;
        HomeOptions o;
        o.language = lang;
        openHome(o);
        eng::Object& label = must("parentslabel");
        EXPECT_FLOAT_EQ(label.x, 414);
        EXPECT_FLOAT_EQ(label.xScale, 0.9f);
        if (lang == "en") {
            ASSERT_EQ(label.kind, eng::Kind::Image);
            EXPECT_EQ(static_cast<eng::Image&>(label).file, "parents-button-en.png");
            EXPECT_FLOAT_EQ(label.y, 278);
        } else {
            ASSERT_EQ(label.kind, eng::Kind::Text);
            auto& text = static_cast<eng::Text&>(label);
            EXPECT_EQ(text.text, shell::translate("Parents", lang));
            EXPECT_EQ(text.font, "CoolveticaRg-Regular");
            EXPECT_FLOAT_EQ(text.size, lang == "ru" || lang == "fi" ? 25 : 30);
            EXPECT_FLOAT_EQ(label.y, 278 - 7 + 5);
            expectHeadingTeal(text);
        }
        auto& caption = static_cast<eng::Group&>(must("caption"));
        ASSERT_EQ(caption.numChildren(), 2u);
        EXPECT_FLOAT_EQ(caption.x, 34);
        EXPECT_FLOAT_EQ(caption.y, lang == "en" ? 305 : 297);
        const float captionSize = lang == "es" ? 10 : lang == "ru" ? 11 : 12;
        const char* lines[] = {"Puzzle", "Settings"};
        // A label stands between its neighbours: the screen's edge (2 units
        // clear) and the banner's (3 units clear). It keeps its centre where it fits, else
        // moves aside only as far as it must; it shrinks, never below 9,
        // only where it is wider than the room.
        const float left = 2, right = must("banner").x - must("banner").width / 2 - 3;
        const auto expectBetweenNeighbours = [&](const eng::Text& label, float groupX, float tableSize,
                                                 const char* what) {
            SCOPED_TRACE(what);
            const float inkLeft = groupX + label.x - label.width / 2 + label.inkLeft;
            const float inkRight = groupX + label.x - label.width / 2 + label.inkRight;
            EXPECT_LE(label.size, tableSize);
            EXPECT_GE(label.size, std::min(tableSize, 9.0f));
            EXPECT_GE(inkLeft, left - 0.01f);
            EXPECT_LE(inkRight, right + 0.01f);
            if (label.size < tableSize && label.size > 9) {
                EXPECT_GE(inkRight - inkLeft, right - left - 4) << "shrunk with room to spare, a size step aside";
            }
            if (label.x != 34 - groupX) {
                EXPECT_TRUE(std::abs(inkLeft - left) < 0.01f || std::abs(inkRight - right) < 0.01f)
                    << "moved further than it must";
            }
        };
        const float rimBottom = must("settingsbutton").y + 11;
        float above = rimBottom;  // where the letters above end
        for (std::size_t i = 0; i < 2; ++i) {
            auto& line = static_cast<eng::Text&>(*caption.children()[i]);
            EXPECT_EQ(line.text, shell::translate(lines[i], lang));
            expectBetweenNeighbours(line, caption.x, captionSize, lines[i]);
            // Laid out for size 12; moved down only where its letters would
            // meet the settings button's rim or the line above.
            const float layoutY = i == 0 ? -12 : 0;
            const float inkTop = caption.y + shell::inkTopOf(line);
            EXPECT_GE(line.y, layoutY);
            EXPECT_GE(inkTop, i == 0 ? rimBottom : above - 3) << "meets what stands above it";
            if (line.y > layoutY) {
                EXPECT_LE(inkTop, above + 2) << "moved further than it must";
            }
            above = caption.y + shell::inkBottomOf(line);
            EXPECT_LE(above, 320) << "inside the screen";
            EXPECT_NEAR(line.color.g, 0.749f, 1e-6);
        }
        eng::Text& save = text("savelabel");
        EXPECT_EQ(save.text, shell::translate("Save", lang));
        expectBetweenNeighbours(save, 0, lang == "ru" ? 11 : 12, "Save");
        EXPECT_FLOAT_EQ(save.y, 300);
        // The parents' hint keeps its place, or moves left only as far as the
        // screen's edge (3 units clear) asks.
        const float hintX = lang == "ru" || lang == "pt" ? 409 : 416;
        const eng::Text& hint = text("parentshint");
        if (hint.x != hintX) {
            EXPECT_LT(hint.x, hintX);
            EXPECT_NEAR(hint.x - hint.width / 2 + hint.inkRight, 477, 0.01f);
        }
        EXPECT_EQ(static_cast<eng::Image&>(must("adtext")).file, "ad1-" + lang + ".png");
        EXPECT_EQ(rt().errorCount(), 0);
    }
}

// Shown about a second after the build, and recorded at once, so that it is
// never shown again even if the app ends with it open.
TEST_F(HomeScene, TheOneTimeNoticeIsShownOnceAndRecordedAtOnce) {
    HomeOptions o;
    o.filmnotice = false;
    openHome(o);
    const auto alerts = eng::openAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    const eng::AlertInfo& notice = alerts.front();
    EXPECT_EQ(notice.title, "New Feature");
    EXPECT_EQ(notice.message,
              "You can now make puzzles from previously taken pictures.  To turn on this feature, go into the parents "
              "section and press the film.");
    EXPECT_EQ(notice.buttons, std::vector<std::string>{"OK"});
    // The alert is still open at this point, so the record cannot depend on the OK button being
    // pressed.
    EXPECT_EQ(savedBox()["filmnotice"], true);
    // The next visit shows nothing.
    rt().scenes().change("title");
    // Sixty frames are two seconds, twice the notice's delay. The count of one is the first
    // notice, which nobody has closed; a repeat would make it two.
    app->frames(60);
    EXPECT_EQ(eng::openAlerts().size(), 1u);

    // Stored pictures not allowed: no timer, nothing written.
    o.allowPictures = false;
    openHome(o);
    app->frames(60);
    EXPECT_TRUE(eng::openAlerts().empty());
    EXPECT_EQ(savedBox()["filmnotice"], false);
}

TEST_F(HomeScene, TheNoticeComesAThousandMillisecondsAfterTheBuild) {
    openHome();
    // The flag is cleared by hand after openHome, because openHome runs long enough for the notice
    // to appear and the exact moment would be missed.
    eng::Box::open("settings")->store("filmnotice", false);  // read by the next build
    rt().scenes().change("title");
    // 29 frames are about 967 ms and the thirtieth reaches 1000 ms, so the two checks enclose the
    // delay within one frame.
    app->frames(29);
    EXPECT_TRUE(eng::openAlerts().empty());
    app->frames(1);
    EXPECT_EQ(eng::openAlerts().size(), 1u);
}

// Presses on push buttons click; slots and the backdrop never do.
TEST_F(HomeScene, OnlyPushButtonPressesPlayTheClick) {
    HomeOptions o;
    o.filled = {{1, false}};
    openHome(o);
    struct Press {
        const char* what;
        float x, y;
        bool clicks;
    };
    // The order matters. The settings button opens the panel whose tiles are pressed next, and the
    // Save button takes its place at nearly the same spot, so the last press reaches Save only
    // because the panel is open.
    const Press presses[] = {
        {"a filled slot", 100, kStripY, false},
        {"an empty slot, moved off", 300, kStripY, false},
        {"the backdrop", 240, 30, false},
        {"the settings button", 35, 270, true},
        {"the pieces tile", 83, 150, true},
        {"the background tile", 240, 150, true},
        {"the outline tile", 397, 150, true},
        {"the Save button", 34, 269, true},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.what);
        const int before = clicks();
        touch(eng::Phase::Began, p.x, p.y);
        // Counted before the release, so the click belongs to the press itself and sounds even
        // when the finger slides off afterwards.
        EXPECT_EQ(clicks(), before + (p.clicks ? 1 : 0));
        touch(eng::Phase::Moved, p.x + 40, p.y);  // no tap
        touch(eng::Phase::Ended, p.x + 40, p.y, 25);  // and the panel's fades run out
    }
}

TEST_F(HomeScene, AChangeAskedFromElsewhereEndsTheSceneWithItsListeners) {
    HomeOptions o;
    o.filled = {{1, false}, {2, true}};
    openHome(o);
    // A weak pointer does not keep the group alive. That it has expired at the end proves that no
    // listener, timer or unfinished drag still owns the old scene.
    std::weak_ptr<eng::Group> group = rt().scenes().currentGroup();
    touch(eng::Phase::Began, 100);  // a drag under way on slot 1
    ASSERT_TRUE(rt().scenes().change("puzzle1"));
    app->frames(31);
    EXPECT_TRUE(group.expired());
    EXPECT_EQ(rt().frameListenerCount(), 0u);
    EXPECT_EQ(rt().timerCount(), 0u);
    EXPECT_EQ(rt().loadedSoundCount(), 0u) << "the click sound outlived the scene";
    EXPECT_EQ(playBuilds, 1);
}

TEST_F(HomeScene, TheBackdropCoversTheScreenBehindEverything) {
    openHome();
    const auto& backdrop = static_cast<const eng::Image&>(*scene().children().front());
    EXPECT_EQ(backdrop.file, "titlepage.jpg");
    // Anchored at its top left corner, the picture spans x from -106.5 to 586.5 and y from -20 to
    // 340, which centres it on (240, 160). A new size needs new offsets to stay centred.
    EXPECT_FLOAT_EQ(backdrop.width, 693);
    EXPECT_FLOAT_EQ(backdrop.height, 360);
    EXPECT_FLOAT_EQ(backdrop.anchorX, 0);
    EXPECT_FLOAT_EQ(backdrop.anchorY, 0);
    EXPECT_FLOAT_EQ(backdrop.x, -106.5f);
    EXPECT_FLOAT_EQ(backdrop.y, -20);
    EXPECT_TRUE(backdrop.texture);
    EXPECT_FLOAT_EQ(must("smile").x, 44);
    EXPECT_FLOAT_EQ(must("eyes2").y, 48);
    EXPECT_FLOAT_EQ(must("eyes1").xScale, 1.1f);
}

// The pictures asked for ahead during the splash are every picture the home's
// build shows, at the size it takes them: the build of the hand-over decodes
// none on the loop, at either set and in a language with its own labels.
TEST(HomeDecodedAhead, TheHandOversBuildDecodesNoPictureOnTheLoop) {
    class LoopDecodes final : public eng::ForwardingBackend {
    public:
        using ForwardingBackend::ForwardingBackend;
        std::thread::id loop = std::this_thread::get_id();
        std::vector<std::string> onLoop;
        std::optional<eng::Bitmap> decodeImage(const std::string& path, const eng::PictureRequest& request,
                                               std::string* refusal) override {
            if (std::this_thread::get_id() == loop) onLoop.push_back(std::filesystem::path(path).filename().string());
            return ForwardingBackend::decodeImage(path, request, refusal);
        }
    };
    struct Case {
        int width, height;
        const char* language;
    };
    for (const Case& c : {Case{1440, 960, "en"}, Case{960, 640, "fr"}}) {
        SCOPED_TRACE(c.language);
        ScratchFolder scratch;
        eng::setDirectories(eng::defaultDirectories(JIGWELL_RESOURCE_DIR, scratch.path()));
        std::shared_ptr<LoopDecodes> backend;
        auto rt = eng::sdl::makeHeadlessRuntime(c.width, c.height, shell::config::engineContent(),
                                                [&](std::shared_ptr<eng::Backend> inner) {
                                                    backend = std::make_shared<LoopDecodes>(std::move(inner));
                                                    return backend;
                                                });
        shell::Globals globals;
        globals.translations = &shell::translations();
        globals.language = c.language;
        globals.googleapp = true;
        shell::setGlobals(globals);
        rt->setLanguage(c.language);
        auto box = eng::Box::open("settings");
        shell::storeSettingsDefaults(*box);
        box->store("filmnotice", true);
        ASSERT_TRUE(box->save());
        rt->scenes().registerScene("title", title::new_);
        title::decodeAhead();
        rt->waitForDecodingAhead();
        backend->onLoop.clear();
        ASSERT_TRUE(rt->scenes().change("title"));
        EXPECT_EQ(backend->onLoop, std::vector<std::string>{});
        EXPECT_EQ(rt->errorCount(), 0);
    }
}

}  // namespace
}  // namespace hometest
