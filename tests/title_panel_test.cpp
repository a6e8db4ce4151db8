// The settings panel: opening and closing fades, the three option tiles and
// their stored keys, Save, and the labels' places by language.
#include <algorithm>

#include "shell/language.h"
#include "tests/home_fixture.h"

namespace hometest {
namespace {

class SettingsPanel : public HomeFixture {
protected:
    void openPanel() {
        tap(35, 270);
        app->frames(20);  // the 600 ms of the fades
    }
    void save() {
        tap(34, 269);
        app->frames(20);
    }
    // The least room the labels keep between them.
    static constexpr float kLabelGap = 6;
    static float leftEdge(const eng::Text& t) { return t.x - t.anchorX * t.width; }
    static float rightEdge(const eng::Text& t) { return t.x + (1 - t.anchorX) * t.width; }
    static float distance(const eng::Text& a, const eng::Text& b) {
        return std::max(leftEdge(b) - rightEdge(a), leftEdge(a) - rightEdge(b));
    }
    static void expectApart(const std::vector<eng::Text*>& line) {
        for (std::size_t i = 0; i < line.size(); ++i)
            for (std::size_t j = i + 1; j < line.size(); ++j)
                EXPECT_GE(distance(*line[i], *line[j]), kLabelGap - 0.01f)
                    << "\"" << line[i]->text << "\" and \"" << line[j]->text << "\" meet";
    }
    std::vector<float> alphas(std::initializer_list<const char*> names) {
        std::vector<float> out;
        for (const char* n : names) out.push_back(must(n).alpha);
        return out;
    }
};

TEST_F(SettingsPanel, OpeningFadesTheGalleryOutAndThePanelInAndSaveTurnsItBack) {
    HomeOptions o;
    o.filled = {{1, false}};
    openHome(o);
    openPanel();
    for (const char* gone : {"slot1", "slotframe1", "slot2", "camera2", "cameraeyes2", "settingsbutton", "caption"})
        EXPECT_FLOAT_EQ(must(gone).alpha, 0) << gone;
    for (const char* shown : {"piecestile", "backgroundtile", "outlinetile", "countlabel", "pieceslabel",
                              "backgroundlabel", "backgroundvalue", "outlinelabel", "outlinevalue", "savebutton",
                              "savelabel", "countoutline9", "outlinesample"})
        EXPECT_FLOAT_EQ(must(shown).alpha, 1) << shown;
    EXPECT_FLOAT_EQ(must("helpsample").alpha, 0.3f);
    EXPECT_FLOAT_EQ(must("countoutline12").alpha, 0);
    // The face, the parents' button and the banner stay as they were.
    for (const char* kept : {"smile", "parentsbutton", "banner"}) EXPECT_FLOAT_EQ(must(kept).alpha, 1) << kept;
    // The gallery takes no touches meanwhile; the blinking goes on.
    EXPECT_FALSE(must("slot1").hasTouchListener());
    EXPECT_FALSE(must("backdrop").hasTouchListener());
    EXPECT_FALSE(must("settingsbutton").hasTouchListener());
    EXPECT_EQ(rt().frameListenerCount(), 2u);
    EXPECT_EQ(savedBox()["numberofpieces"], 9) << "opening stores nothing";

    const float place = frame(1)->x;
    save();
    for (const char* back : {"slot1", "slotframe1", "camera2", "settingsbutton", "caption"})
        EXPECT_FLOAT_EQ(must(back).alpha, 1) << back;
    for (const char* gone : {"piecestile", "countlabel", "savebutton", "savelabel", "countoutline9", "outlinesample",
                             "helpsample"})
        EXPECT_FLOAT_EQ(must(gone).alpha, 0) << gone;
    EXPECT_TRUE(must("slot1").hasTouchListener());
    EXPECT_TRUE(must("backdrop").hasTouchListener());
    EXPECT_FLOAT_EQ(frame(1)->x, place);
    // A tap on the filled slot opens its puzzle again.
    tap(100, kStripY);
    app->frames(4);
    EXPECT_EQ(playBuilds, 1);
}

// Each tile acts on the release wherever it lands, never dims, and stores
// its key at once; only Save saves.
TEST_F(SettingsPanel, TheTilesStepTheCountFlipTheOptionsAndStoreTheirKeys) {
    openHome();
    openPanel();
    const int counts[] = {12, 16, 20, 24, 9};
    for (int count : counts) {
        SCOPED_TRACE(count);
        touch(eng::Phase::Began, 83, 150);
        EXPECT_FLOAT_EQ(must("piecestile").alpha, 1) << "never dimmed";
        touch(eng::Phase::Moved, 400, 20);
        touch(eng::Phase::Ended, 400, 20);  // lifted far away: still acts
        EXPECT_EQ(text("countlabel").text, std::to_string(count));
        for (int other : {9, 12, 16, 20, 24})
            EXPECT_FLOAT_EQ(must("countoutline" + std::to_string(other)).alpha, other == count ? 1 : 0);
        EXPECT_EQ(inMemory("numberofpieces"), count);
    }
    tap(240, 150);
    EXPECT_EQ(text("backgroundvalue").text, "Off");
    EXPECT_FLOAT_EQ(must("helpsample").alpha, 0);
    EXPECT_EQ(inMemory("backhelp"), false);
    tap(397, 150);
    EXPECT_EQ(text("outlinevalue").text, "Off");
    EXPECT_FLOAT_EQ(must("outlinesample").alpha, 0);
    EXPECT_EQ(inMemory("outline"), false);
    tap(397, 150);
    EXPECT_EQ(text("outlinevalue").text, "On");
    EXPECT_FLOAT_EQ(must("outlinesample").alpha, 1);
    EXPECT_EQ(savedBox()["backhelp"], true) << "not saved before Save";
    save();
    const nlohmann::json box = savedBox();
    EXPECT_EQ(box["numberofpieces"], 9);
    EXPECT_EQ(box["backhelp"], false);
    EXPECT_EQ(box["outline"], true);
}

TEST_F(SettingsPanel, ATouchThatBeganOnTheBackdropActsWhereItIsLifted) {
    openHome();
    openPanel();
    touch(eng::Phase::Began, 240, 30);
    touch(eng::Phase::Moved, 240, 150);
    touch(eng::Phase::Ended, 240, 150);
    EXPECT_EQ(inMemory("backhelp"), false);
}

// While the panel fades in or out its controls take no touches, so no count
// outline or sample is left where it does not belong.
TEST_F(SettingsPanel, ItsControlsIgnoreTouchesWhileItFades) {
    openHome();
    tap(35, 270);
    app->frames(5);
    tap(83, 150);
    EXPECT_EQ(inMemory("numberofpieces"), 9);
    app->frames(15);
    tap(34, 269);  // Save
    app->frames(5);
    tap(35, 270);  // the settings button, fading back in
    app->frames(20);
    EXPECT_FLOAT_EQ(must("piecestile").alpha, 0);
    EXPECT_FLOAT_EQ(must("countoutline9").alpha, 0);
    EXPECT_FLOAT_EQ(must("settingsbutton").alpha, 1);
}

TEST_F(SettingsPanel, ThePanelsButtonsStandOverTheSettingsButtonWithAndWithoutTheAdvert) {
    for (bool advert : {true, false}) {
        SCOPED_TRACE(advert);
        HomeOptions o;
        o.advert = advert;
        openHome(o);
        const float x = advert ? 35 : 320;
        tap(x, 270);
        app->frames(20);
        EXPECT_FLOAT_EQ(must("savebutton").x, x - 1);
        EXPECT_FLOAT_EQ(must("savebutton").alpha, 1);
        EXPECT_FLOAT_EQ(must("savelabel").x, x - 1);
        EXPECT_FLOAT_EQ(must("savelabel").y, 300);
        tap(x - 1, 269);
        app->frames(20);
        EXPECT_FLOAT_EQ(must("savebutton").alpha, 0);
    }
}

// The six labels by language: x (left edges for the count and pieces labels,
// centres for the rest) at y 225, and their font sizes.
TEST_F(SettingsPanel, TheLabelsStandWhereTheirLanguagePutsThem) {
    struct Row {
        std::vector<const char*> languages;
        float count, pieces, background, backgroundValue, outline, outlineValue;
        float size, countSize, outlineSize;
    };
    const Row rows[] = {
        {{"en"}, 38, 68, 224, 298, 376, 430, 22, 22, 22},
        {{"fr"}, 38, 68, 224, 285, 376, 450, 22, 22, 22},
        {{"it"}, 38, 68, 200, 280, 361, 428, 20, 20, 20},
        {{"de", "sv", "da", "nl"}, 38, 68, 224, 314, 376, 450, 22, 22, 22},
        {{"es"}, 38, 68, 200, 270, 361, 441, 20, 20, 20},
        {{"pt"}, 38, 68, 200, 270, 361, 440, 20, 20, 20},
        {{"zh-Hans", "zh-Hant"}, 38, 68, 224, 278, 376, 450, 22, 22, 22},
        {{"ja"}, 38, 68, 224, 278, 376, 450, 22, 22, 16},
        {{"ko"}, 38, 68, 224, 278, 376, 428, 22, 22, 22},
        {{"nb"}, 38, 68, 224, 286, 376, 425, 22, 22, 22},
        {{"fi"}, 38, 68, 190, 268, 358, 433, 20, 20, 20},
        {{"ru"}, 20, 43, 214, 276, 368, 450, 22, 22, 22},
        {{"ar"}, 38, 73, 260, 210, 415, 366, 18, 22, 18},
    };
    for (const Row& row : rows)
        for (const char* language : row.languages) {
            SCOPED_TRACE(language);
            HomeOptions o;
            o.language = language;
            o.extra = {{"numberofpieces", 16}, {"outline", false}};
            openHome(o);
            openPanel();
            struct Label {
                const char* name;
                float x, size;
                const char* english;  // nullptr: the count itself
            };
            const Label labels[] = {
                {"countlabel", row.count, row.countSize, nullptr},
                {"pieceslabel", row.pieces, row.size, "Pieces"},
                {"backgroundlabel", row.background, row.size, "Background:"},
                {"backgroundvalue", row.backgroundValue, row.size, "On"},
                {"outlinelabel", row.outline, row.outlineSize, "Outline:"},
                {"outlinevalue", row.outlineValue, row.size, "Off"},
            };
            std::vector<eng::Text*> line;
            for (const Label& l : labels) {
                SCOPED_TRACE(l.name);
                eng::Text& t = text(l.name);
                line.push_back(&t);
                EXPECT_FLOAT_EQ(t.x, l.x);
                EXPECT_FLOAT_EQ(t.y, 225);
                // The table's size, or smaller where the translation would meet a neighbour.
                EXPECT_LE(t.size, l.size);
                EXPECT_EQ(t.font, "CoolveticaRg-Regular");
                expectHeadingTeal(t);
                EXPECT_FLOAT_EQ(t.anchorX, l.english == nullptr || std::string(l.name) == "pieceslabel" ? 0 : 0.5f);
                EXPECT_EQ(t.text, l.english ? shell::translate(l.english, language) : "16");
            }
            expectApart(line);
            // A label takes a smaller size only where, with the longest texts
            // the labels take (24 pieces, each value's longer word), it would
            // meet its nearest neighbour or the screen's edge if both were a
            // pixel larger.
            text("countlabel").text = "24";
            const std::string on = shell::translate("On", language), off = shell::translate("Off", language);
            for (const char* name : {"backgroundvalue", "outlinevalue"}) {
                eng::Text& value = text(name);
                value.text = on;
                value.measure();
                const float onWidth = value.width;
                value.text = off;
                value.measure();
                if (onWidth > value.width) value.text = on;
            }
            for (eng::Text* t : line) t->measure();
            const float step = 1 / rt().fit().factor;
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (line[i]->size >= labels[i].size) continue;
                eng::Text* nearest = nullptr;
                for (eng::Text* other : line)
                    if (other != line[i] && (!nearest || distance(*line[i], *other) < distance(*line[i], *nearest)))
                        nearest = other;
                for (eng::Text* t : {line[i], nearest}) t->size += step, t->measure();
                EXPECT_TRUE(distance(*line[i], *nearest) < kLabelGap || rightEdge(*line[i]) > 480 - kLabelGap / 2)
                    << labels[i].name << " shrunk with room to spare";
                for (eng::Text* t : {line[i], nearest}) t->size -= step, t->measure();
            }
        }
}

// Every count and value the labels can show: no two neighbours meet, none
// passes the screen's edge and none changes its size, in any language.
TEST_F(SettingsPanel, NoTwoLabelsMeetNorChangeSizeWhateverTheyShow) {
    for (std::string_view code : shell::languageCodes) {
        const std::string language(code);
        SCOPED_TRACE(language);
        HomeOptions o;
        o.language = language;
        o.extra = {{"numberofpieces", 9}, {"backhelp", true}, {"outline", true}};
        openHome(o);
        openPanel();
        const std::vector<eng::Text*> line{&text("countlabel"),      &text("pieceslabel"),  &text("backgroundlabel"),
                                           &text("backgroundvalue"), &text("outlinelabel"), &text("outlinevalue")};
        std::vector<float> sizes;
        for (const eng::Text* t : line) sizes.push_back(t->size);
        for (int step = 0; step < 5; ++step) {
            SCOPED_TRACE(text("countlabel").text + " pieces, step " + std::to_string(step));
            if (step == 3) tap(240, 150);  // the background turned off
            if (step == 4) tap(397, 150);  // the outline turned off
            expectApart(line);
            for (std::size_t i = 0; i < line.size(); ++i) {
                EXPECT_FLOAT_EQ(line[i]->size, sizes[i]) << line[i]->name << " changed its size with a value";
                EXPECT_LE(rightEdge(*line[i]), 480) << line[i]->name << " past the screen's edge";
            }
            tap(83, 150);  // the next count
        }
    }
}

}  // namespace
}  // namespace hometest
