// Alerts drawn by the engine: stacking, answers, touches and keys, drawing
// above scene changes, wrapped text, and their end with the runtime.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/alerts.h"
#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/scenes.h"
#include "headless.h"

namespace {

// The last object of that name, drawn topmost.
eng::Object* findLast(eng::Group& root, const std::string& name) {
    eng::Object* found = nullptr;
    // The walk goes on after a match, so a later object of the same name replaces an earlier one.
    // With two alerts open, both have an "alert button 1" and this gives the newer alert's. Null
    // when nothing has the name.
    eng::forEachObject(root, [&](eng::Object& o) {
        if (o.name == name) found = &o;
    });
    return found;
}

struct Point {
    float x, y;
};

// Carries the object's own (0, 0) through every group above it, which gives a place that can be
// passed to a tap.
Point originOf(const eng::Object& o) {
    Point p{};
    eng::worldTransform(o).apply(0, 0, p.x, p.y);
    return p;
}

class AlertTest : public ::testing::Test {
protected:
    HeadlessApp app;
    std::vector<std::string> answers;  // "<alert>:<index>" in the order they came

    // The callback writes to answers, which is destroyed before app because it is declared after
    // it. An alert left open at the end of a test must therefore go without answering, which
    // AlertsEndWithTheirRuntime checks.
    void open(const std::string& name, std::vector<std::string> buttons) {
        eng::showAlert(name, "message of " + name, buttons,
                       [this, name](int index) { answers.push_back(name + ":" + std::to_string(index)); });
    }

    // The tests run a frame between opening an alert and asking for a button's place. A missing
    // button fails the test but does not stop it; the place returned then lies off the content, so
    // a tap there presses no other button.
    Point button(int n) {
        eng::Object* face = findLast(app.rt().overlay(), "alert button " + std::to_string(n));
        EXPECT_NE(face, nullptr);
        return face ? originOf(*face) : Point{-100, -100};
    }


    // Oldest first, the topmost alert last.
    std::vector<std::string> openTitles() {
        std::vector<std::string> titles;
        for (const auto& a : eng::openAlerts()) titles.push_back(a.title);
        return titles;
    }
};

TEST_F(AlertTest, EachWayOfClosingAnswersTheTopmostOnly) {
    struct Case {
        const char* how;
        int expected;
    };
    // Buttons answer with their number counted from 1; closing without a choice, by dismissal or
    // the back key, answers 0.
    const std::vector<Case> cases = {{"click 1", 1}, {"click 3", 3}, {"tap 2", 2}, {"dismiss", 0}, {"back key", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        answers.clear();
        open("older", {"OK"});
        open("newer", {"Rate This App", "Remind Me Later", "No, Thanks"});
        app.frames(1);
        EXPECT_EQ(openTitles(), (std::vector<std::string>{"older", "newer"}));

        const std::string how = c.how;
        if (how == "click 1") {
            EXPECT_TRUE(eng::clickAlert(1));
        }
        if (how == "click 3") {
            EXPECT_TRUE(eng::clickAlert(3));
        }
        if (how == "tap 2") {
            const Point p = button(2);
            app.tap(p.x, p.y);
        }
        if (how == "dismiss") {
            EXPECT_TRUE(eng::dismissAlert());
        }
        if (how == "back key") app.backKey();

        // Comparing the whole list also shows that the older alert stayed silent and that the
        // newer one answered only once.
        EXPECT_EQ(answers, (std::vector<std::string>{"newer:" + std::to_string(c.expected)}));
        EXPECT_EQ(openTitles(), (std::vector<std::string>{"older"}));
        // Closes the older alert so that the next case starts with none open. Its own answer,
        // "older:0", comes after the comparison and is dropped by the clear at the top of the
        // loop.
        EXPECT_TRUE(eng::dismissAlert());
        EXPECT_TRUE(eng::openAlerts().empty());
    }
}

TEST_F(AlertTest, ClicksOnButtonsThatDoNotExistCloseNothing) {
    EXPECT_FALSE(eng::clickAlert(1));
    EXPECT_FALSE(eng::dismissAlert());
    open("only", {"OK", "Cancel"});
    // With two buttons the valid numbers are 1 and 2, so 0 and 3 test just outside both ends.
    EXPECT_FALSE(eng::clickAlert(0));
    EXPECT_FALSE(eng::clickAlert(3));
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(eng::openAlerts().size(), 1u);
}

TEST_F(AlertTest, PressDimsAButtonAndOnlyAReleaseOnTheSameButtonClicks) {
    open("choice", {"NO", "YES"});
    app.frames(1);
    const Point no = button(1), yes = button(2);
    auto& rt = app.rt();

    // Touches are queued and take effect in the next frame, so each step runs one before looking
    // at the button.
    rt.queueTouch(eng::Phase::Began, yes.x, yes.y);
    app.frames(1);
    EXPECT_FLOAT_EQ(findLast(rt.overlay(), "alert button 2")->alpha, 0.5f);
    rt.queueTouch(eng::Phase::Moved, no.x, no.y);
    app.frames(1);
    // Sliding off the button lifts the dimming although the finger is still down.
    EXPECT_FLOAT_EQ(findLast(rt.overlay(), "alert button 2")->alpha, 1.0f);
    rt.queueTouch(eng::Phase::Ended, no.x, no.y);
    app.frames(1);
    EXPECT_TRUE(answers.empty()) << "a press on YES released on NO clicks neither";

    // All four touches are handled within one frame and in order. Leaving the button and coming
    // back before the release still counts as a click.
    rt.queueTouch(eng::Phase::Began, yes.x, yes.y);
    rt.queueTouch(eng::Phase::Moved, no.x, no.y);
    rt.queueTouch(eng::Phase::Moved, yes.x, yes.y);
    rt.queueTouch(eng::Phase::Ended, yes.x, yes.y);
    app.frames(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"choice:2"}));
}

TEST_F(AlertTest, TouchesAndKeysDoNotReachTheSceneWhileAnAlertIsOpen) {
    auto& rt = app.rt();
    int sceneTouches = 0, sceneKeys = 0;
    // Covers the whole 480 by 320 content, so a touch that got past the alerts would be counted
    // wherever it fell.
    auto scene = eng::newRect(nullptr, 240, 160, 480, 320);
    scene->setTouchListener([&](const eng::TouchEvent&) {
        ++sceneTouches;
        return true;
    });
    rt.addKeyHandler([&](const eng::KeyEvent&) {
        ++sceneKeys;
        return true;
    });

    open("first", {"OK"});
    open("second", {"OK"});
    app.frames(1);
    app.tap(20, 20);  // on the backdrop
    // Both alerts have a button 1; this is the one of "second", which lies on top.
    const Point ok = button(1);
    app.tap(ok.x, ok.y);  // closes the second
    app.backKey();            // closes the first
    EXPECT_EQ(answers, (std::vector<std::string>{"second:1", "first:0"}));
    EXPECT_EQ(sceneTouches, 0);
    EXPECT_EQ(sceneKeys, 0);
    // The back key was used up by closing the alert and did not also ask the app to quit.
    EXPECT_FALSE(rt.exitRequested());

    app.tap(20, 20);
    // One tap reaches the listener twice, at press and at release. This also proves that the
    // listener works, so the zero counted above was the alerts' doing.
    EXPECT_EQ(sceneTouches, 2);
}

TEST_F(AlertTest, AnAlertOpeningDuringADragCancelsItForTheHolder) {
    auto& rt = app.rt();
    std::vector<eng::Phase> seen;
    auto piece = eng::newRect(nullptr, 100, 100, 50, 50);
    piece->setTouchListener([&](const eng::TouchEvent& e) {
        seen.push_back(e.phase);
        // Taking the focus makes the piece the holder of the drag, the one that must hear of the
        // cancelling.
        if (e.phase == eng::Phase::Began) eng::rt().setFocus(e.target);
        return true;
    });
    rt.queueTouch(eng::Phase::Began, 100, 100);
    app.frames(1);
    open("interrupting", {"OK"});
    rt.queueTouch(eng::Phase::Moved, 150, 150);
    rt.queueTouch(eng::Phase::Ended, 150, 150);
    app.frames(1);
    // The move and the release queued after the alert opened never reach the piece; Cancelled is
    // the last it hears of this drag.
    EXPECT_EQ(seen, (std::vector<eng::Phase>{eng::Phase::Began, eng::Phase::Cancelled}));
    EXPECT_EQ(eng::openAlerts().size(), 1u);
}

TEST_F(AlertTest, AlertIsDrawnAboveASceneChangeUnderWay) {
    auto& scenes = app.rt().scenes();
    for (const auto& scene : std::vector<std::pair<std::string, eng::Color>>{{"red", {1, 0, 0, 1}},
                                                                            {"blue", {0, 0, 1, 1}}}) {
        // Copied because the builder runs later, when the list this loop walks is gone.
        const eng::Color colour = scene.second;
        scenes.registerScene(scene.first, [colour](eng::Scope&) {
            auto g = eng::newGroup();
            auto fill = eng::newRect(g.get(), 240, 160, 480, 320);
            fill->fill = colour;
            return g;
        });
    }
    scenes.change("red");
    app.frames(40);
    scenes.change("blue");
    app.frames(10);
    open("above", {"OK"});
    app.frames(2);
    // Guards the test itself: the 12 frames since the change to blue must not have finished it, or
    // the picture would prove nothing about drawing above a change.
    ASSERT_TRUE(scenes.changing());

    const eng::Bitmap shot = app.shot();
    const std::uint8_t* centre = shot.pixel(240, 160);  // inside the box
    // All three channels must be high, which neither red nor blue alone can give, so the pixel
    // belongs to the alert's light box.
    EXPECT_GT(centre[0], 240);
    EXPECT_GT(centre[1], 240);
    EXPECT_GT(centre[2], 240);
    const std::uint8_t* corner = shot.pixel(5, 5);  // the scenes, dimmed by the backdrop
    // Undimmed red or blue alone would give 255. A sum below 200 shows the backdrop's dimming, and
    // one above 60 shows that the scenes still come through.
    EXPECT_LT(corner[0] + corner[2], 200);
    EXPECT_GT(corner[0] + corner[2], 60);
}

TEST_F(AlertTest, BackdropFollowsAResizedScreen) {
    open("resized", {"OK"});
    app.frames(1);
    app.rt().resize(1136, 640);  // wider than the content: bands left and right
    app.frames(1);
    auto* layer = static_cast<eng::Group*>(findLast(app.rt().overlay(), "alerts"));
    ASSERT_NE(layer, nullptr);
    const eng::Object* backdrop = layer->children().front().get();
    // The height sets the scale: 640 / 320 = 2, so the screen is 1136 / 2 = 568 units wide. That
    // is 88 more than the content's 480, 44 on each side, which puts the backdrop's left edge at
    // -44.
    EXPECT_FLOAT_EQ(backdrop->width, 568);
    EXPECT_FLOAT_EQ(backdrop->x, -44);
    const Point ok = button(1);
    EXPECT_NEAR(ok.x, 240, 1) << "still centred on the content";
}

// Buttons whose labels fit their share of the row stand side by side, the
// first on the left, or on the right in a right-to-left language; when one
// label does not fit, every button takes a full-width row of its own, in
// order from the top. Every label keeps the one button size.
TEST_F(AlertTest, ButtonsStandSideBySideOrStackAtOneSize) {
    const struct {
        const char* language;
        std::vector<std::string> buttons;
        // firstOnTheRight is read only for buttons side by side; stacked rows share one x in every
        // language.
        bool stacked, firstOnTheRight;
    } cases[] = {
        {"en", {"Yes", "No, Thanks"}, false, false},
        {"ar", {"نعم", "لا، شكرًا"}, false, true},
        {"en", {"Rate", "Later", "No, Thanks"}, false, false},
        {"en", {"Rate This App", "Remind Me Later, Please", "No, Thanks"}, true, false},
        {"es", {"Valorar la app", "Recordármelo más tarde", "No, gracias"}, true, false},
        {"ar", {"قيّم التطبيق", "ذكّرني لاحقًا بهذا الأمر من فضلك", "لا، شكرًا"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.buttons[1]);
        app.rt().setLanguage(c.language);
        open("alert", c.buttons);
        app.frames(1);
        std::vector<Point> places;
        for (std::size_t i = 1; i <= c.buttons.size(); ++i) places.push_back(button(static_cast<int>(i)));
        for (std::size_t i = 1; i < places.size(); ++i) {
            if (c.stacked) {
                EXPECT_FLOAT_EQ(places[i].x, places[0].x);
                EXPECT_GT(places[i].y, places[i - 1].y);
            } else {
                EXPECT_FLOAT_EQ(places[i].y, places[0].y);
                // Comparing the two truth values tests both directions: each button must lie left
                // of the one before it when the first is on the right, and must not otherwise.
                EXPECT_EQ(places[i].x < places[i - 1].x, c.firstOnTheRight);
            }
        }
        // Looks at every alert button in the overlay, which is why each case has to close its
        // alert before the next opens.
        eng::forEachObject(app.rt().overlay(), [&](eng::Object& o) {
            if (o.name.starts_with("alert button"))
                for (const auto& child : static_cast<eng::Group&>(o).children())
                    if (child->kind == eng::Kind::Text) {
                        EXPECT_FLOAT_EQ(static_cast<eng::Text&>(*child).size, 13);
                        // A scale of 1 shows that a long label was given more room, not squeezed
                        // into its button.
                        EXPECT_FLOAT_EQ(child->xScale, 1) << "a label narrowed";
                    }
        });
        ASSERT_TRUE(eng::dismissAlert());
    }
}

TEST_F(AlertTest, LongTextWrapsInsideTheBoxInEveryScript) {
    struct Case {
        const char* language;
        std::string message;
        const char* joiner;  // what stands between two lines in the message
    };
    const std::vector<Case> cases = {
        {"en", "Please support us and encourage continued updates by rating it on the app store", " "},
        {"ja", "アプリストアで評価して、継続的なアップデートを応援してください。よろしくお願いします。", ""},
        // Wrapped by characters, this one would put a comma at a line's start.
        {"ja", "これを選択すると、お子さまがこのデバイスで以前に撮影された写真にアクセスできるようになります。"
               "これらの写真の内容について、当社は責任を負いません。", ""},
        {"ar", "يرجى دعمنا وتشجيع التحديثات المستمرة من خلال تقييم التطبيق في متجر التطبيقات", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        app.rt().setLanguage(c.language);
        // The empty title keeps the list of lines gathered below to the message alone. No callback
        // is given, and the alert can still be closed.
        eng::showAlert("", c.message, {"OK"}, nullptr);
        app.frames(1);

        auto* alert = static_cast<eng::Group*>(findLast(app.rt().overlay(), "alert"));
        ASSERT_NE(alert, nullptr);
        const eng::Object* box = alert->children().front().get();
        std::vector<const eng::Text*> lines;
        // Only direct children count: the label of the OK button sits inside the button's own
        // group and so is not taken for a line.
        for (const auto& child : alert->children())
            if (child->kind == eng::Kind::Text) lines.push_back(static_cast<const eng::Text*>(child.get()));
        ASSERT_GT(lines.size(), 1u) << "the message needs more than one line";

        std::string joined;
        for (const eng::Text* line : lines) {
            EXPECT_GT(line->width, 0);
            EXPECT_LE(line->width, box->width - 20) << line->text;
            // rfind with start 0 can match only at the beginning of the line, so anything but 0
            // means that the line does not start with this mark.
            EXPECT_NE(line->text.rfind("、", 0), 0u) << "a line begins with a comma: " << line->text;
            EXPECT_NE(line->text.rfind("。", 0), 0u) << "a line begins with a full stop: " << line->text;
            joined += (joined.empty() ? "" : c.joiner) + line->text;
        }
        // Putting the lines together again must give the message exactly, so wrapping may lose,
        // repeat or reorder nothing. The space dropped at a break comes back as the joiner; the
        // Japanese texts have none.
        EXPECT_EQ(joined, c.message);
        eng::dismissAlert();
    }
}

TEST(AlertLifetime, AlertsEndWithTheirRuntime) {
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    bool called = false;
    {
        HeadlessApp first;
        eng::showAlert("left open", "", {"OK"}, [held, &called](int) { called = true; });
        // Drops the test's own hold, so from here only the alert's callback keeps the value alive
        // and watch tells when that callback is destroyed.
        held.reset();
        first.frames(1);
    }
    EXPECT_TRUE(watch.expired()) << "the callback went with its runtime";
    EXPECT_FALSE(called);
    HeadlessApp second;
    // The open alerts are asked for through a free function, so this makes sure that none carries
    // over from the first runtime to the next.
    EXPECT_TRUE(eng::openAlerts().empty());
    EXPECT_FALSE(eng::dismissAlert());
}

}  // namespace
