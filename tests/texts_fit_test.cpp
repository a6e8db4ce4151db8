// Every text a player or parent can see, in every language and on every
// screen that shows texts, stands inside the 480 x 320 content screen and is
// drawn at 9 content units or more. The screens are opened on the default
// 960 x 640 window, and each visible text's drawn extent is taken from the
// engine's own measure (the rendered line's size) through every group's
// place and scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/alerts.h"
#include "engine/runtime.h"
#include "shell/language.h"
#include "shell/rating.h"
#include "tests/parents_fixture.h"

namespace {

using parentstest::Edition;
using parentstest::HomeOptions;

constexpr float kScreenWidth = 480, kScreenHeight = 320;
constexpr float kSmallestSize = 9;
// Half a device pixel on the 960 x 640 window: the rounding of a line's pixels.
constexpr float kSlack = 0.25f;

struct DrawnText {
    std::string text;
    float left, top, right, bottom;
    float size;  // font size times the smaller of its drawn scales
};

// Where a text's letters lie in its line, in content units from its top left:
// the line drawn again as the engine draws it, its inked pixels found.
struct Ink {
    float left = 0, top = 0, right = 0, bottom = 0;
};
std::optional<Ink> inkOf(const eng::Text& t) {
    eng::Runtime& r = eng::rt();
    const float factor = r.fit().factor;
    const eng::FontChoice choice = r.fontFor(t.font);
    const int px = std::max(1, static_cast<int>(std::lround(t.size * factor)));
    const auto glyphs =
        r.backend().renderText(r.resolveFile(choice.file, eng::Dir::Resource, false), px, t.text, choice.rtlScript);
    if (!glyphs) return std::nullopt;
    int x0 = glyphs->width, y0 = glyphs->height, x1 = -1, y1 = -1;
    for (int y = 0; y < glyphs->height; ++y)
        for (int x = 0; x < glyphs->width; ++x)
            if (glyphs->pixel(x, y)[3] > 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return std::nullopt;
    if (t.embossed) y1 += 2;  // the emboss's lower copy
    return Ink{x0 / factor, y0 / factor, (x1 + 1) / factor, (y1 + 1) / factor};
}

// The texts drawn under the object: visible, not faded out, with letters.
void collectTexts(eng::Object& object, const eng::Affine& parent, float alpha, std::vector<DrawnText>& out) {
    if (!object.visible) return;
    alpha *= object.alpha;
    if (alpha <= 0.01f) return;
    const eng::Affine world = parent * eng::localTransform(object);
    if (object.kind == eng::Kind::Text) {
        auto& t = static_cast<eng::Text&>(object);
        t.measure();
        const auto ink = inkOf(t);
        if (!ink) return;
        float xs[4], ys[4];
        world.apply(ink->left, ink->top, xs[0], ys[0]);
        world.apply(ink->right, ink->top, xs[1], ys[1]);
        world.apply(ink->left, ink->bottom, xs[2], ys[2]);
        world.apply(ink->right, ink->bottom, xs[3], ys[3]);
        const float scale = std::min(std::hypot(world.a, world.b), std::hypot(world.c, world.d));
        out.push_back({t.text, *std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4),
                       *std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4), t.size * scale});
    }
    if (auto* group = dynamic_cast<eng::Group*>(&object))
        for (const auto& child : group->children()) collectTexts(*child, world, alpha, out);
}

class TextsFit : public parentstest::ParentsFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override { windowWidth = 960, windowHeight = 640; }

    std::string language() const { return GetParam(); }
    HomeOptions options(HomeOptions o = {}) const {
        o.language = language();
        return o;
    }
    void home(HomeOptions o = {}) { openHomeIn(Edition::google, options(o)); }
    void scene(const std::string& name, HomeOptions o = {}) { openScene(name, Edition::google, options(o)); }

    // A press held on a hold gate until its hint has faded in, short of the hold's end.
    void holdGate(float x, float y) {
        touch(eng::Phase::Began, x, y);
        app->frames(40);
    }
    void settingsPanel(bool advert, bool on) {
        HomeOptions o;
        o.advert = advert;
        o.extra = {{"numberofpieces", 24.0}, {"backhelp", on}, {"outline", on}};
        home(o);
        tap(advert ? 35 : 320, 270);
        app->frames(45);
    }
    void ratingAlert() {
        home();
        const auto stateFile = app->root() / "rating.data";
        std::ofstream(stateFile) << "2";
        shell::rating::Effects effects;
        effects.showAlert = [](const std::string& title, const std::string& message,
                               const std::vector<std::string>& buttons, std::function<void(int)>) {
            eng::showAlert(title, message, buttons, nullptr);
        };
        shell::rating::runRatingStep({Edition::google, "android", std::string("13"), language(), stateFile}, effects);
        app->frames(2);
        ASSERT_EQ(eng::openAlerts().size(), 1u);
    }

    // Every text that stands wrong on the screen now, one line each.
    std::vector<std::string> faults() {
        std::vector<DrawnText> texts;
        collectTexts(rt().stage(), eng::Affine{}, 1, texts);
        collectTexts(rt().overlay(), eng::Affine{}, 1, texts);
        std::vector<std::string> out;
        for (const DrawnText& t : texts) {
            const bool inside = t.left >= -kSlack && t.top >= -kSlack && t.right <= kScreenWidth + kSlack &&
                                t.bottom <= kScreenHeight + kSlack;
            if (inside && t.size >= kSmallestSize - 0.01f) continue;
            std::ostringstream line;
            line << "\"" << t.text << "\" at x " << t.left << ".." << t.right << ", y " << t.top << ".." << t.bottom
                 << ", size " << t.size;
            out.push_back(line.str());
        }
        return out;
    }
};

struct Screen {
    const char* name;
    std::function<void()> open;
};

TEST_P(TextsFit, EveryVisibleTextStandsInsideTheScreenAtNineUnitsOrMore) {
    HomeOptions noAdvert;
    noAdvert.advert = false;
    HomeOptions withPhoto;
    withPhoto.filled = {{2, false}};
    HomeOptions noticeDue;
    noticeDue.filmnotice = false;
    HomeOptions noPictures;
    noPictures.allowPictures = false;
    const std::vector<Screen> screens = {
        {"home", [this] { home(); }},
        {"home, no advert", [&] { home(noAdvert); }},
        {"parents' gate held", [this] { home(), holdGate(414, 278); }},
        {"parents' gate held, no advert", [&] { home(noAdvert), holdGate(185, 278); }},
        {"advert picture held", [this] { home(), holdGate(253, 275); }},
        {"advert close held", [this] { home(), holdGate(80, 247); }},
        {"settings panel, options on", [this] { settingsPanel(true, true); }},
        {"settings panel, options off", [this] { settingsPanel(true, false); }},
        {"settings panel, options off, no advert", [this] { settingsPanel(false, false); }},
        {"parents' section", [this] { scene("credits2"); }},
        {"delete scene", [&] { scene("deleteit", withPhoto); }},
        {"alert: notice", [&] { home(noticeDue), app->frames(70); }},
        {"alert: rating", [this] { ratingAlert(); }},
        {"alert: camera not found", [&] { home(noPictures), tap(300, 161), app->frames(3); }},
        {"alert: photo access", [this] { scene("credits2"), tap(300, 250), app->frames(3); }},
        {"alert: delete", [&] { scene("deleteit", withPhoto), tap(80, 240), app->frames(3); }},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        screen.open();
        if (std::string(screen.name).starts_with("alert")) {
            ASSERT_EQ(eng::openAlerts().size(), 1u);
        }
        for (const std::string& fault : faults()) ADD_FAILURE() << language() << ", " << screen.name << ": " << fault;
    }
}

std::vector<std::string> languages() { return {shell::languageCodes.begin(), shell::languageCodes.end()}; }

INSTANTIATE_TEST_SUITE_P(Languages, TextsFit, ::testing::ValuesIn(languages()),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
