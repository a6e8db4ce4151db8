#pragma once
// The parents' section and the delete scene on the headless runtime: the
// home fixture's box and photos, the store edition set in the globals (the
// scenes read the flags when they are built and when a link acts, so one
// test binary covers every edition), and the two scenes registered beside
// the home scene.
#include <string>

#include "engine/links.h"
#include "parents/credits2.h"
#include "parents/deleteit.h"
#include "shell/rating.h"
#include "shell/storelinks.h"
#include "tests/home_fixture.h"

namespace parentstest {

using hometest::HomeOptions;
using Edition = shell::rating::Edition;

inline constexpr Edition kEditions[] = {Edition::google, Edition::samsung, Edition::amazon,
                                        Edition::apple,  Edition::nook,    Edition::other};

inline const char* editionName(Edition edition) {
    switch (edition) {
        case Edition::google: return "google";
        case Edition::samsung: return "samsung";
        case Edition::amazon: return "amazon";
        case Edition::apple: return "apple";
        case Edition::nook: return "nook";
        case Edition::other: return "other";
    }
    return "";
}

class ParentsFixture : public hometest::HomeFixture {
protected:
    int creditsBuilds = 0;
    int deleteBuilds = 0;
    int windowWidth = 480, windowHeight = 320;  // the screen the scenes open on

    // The home screen in the edition, with the parents' scenes registered.
    void openHomeIn(Edition edition, HomeOptions o = {}) {
        o.otherEdition = edition == Edition::other;
        openHome(o, windowWidth, windowHeight);
        setEdition(edition);
        creditsBuilds = deleteBuilds = 0;
        rt().scenes().registerScene("credits2", [this](eng::Scope& scope) {
            ++creditsBuilds;
            return credits2::new_(scope);
        });
        rt().scenes().registerScene("deleteit", [this](eng::Scope& scope) {
            ++deleteBuilds;
            return deleteit::new_(scope);
        });
    }

    // Then a change to the scene, its fade waited out.
    void openScene(const std::string& scene, Edition edition = Edition::google, const HomeOptions& o = {}) {
        openHomeIn(edition, o);
        ASSERT_TRUE(rt().scenes().change(scene));
        app->frames(31);
        ASSERT_EQ(rt().scenes().current(), scene);
    }

    void setEdition(Edition edition) {
        shell::Globals globals = shell::globals();
        shell::storelinks::setEditionFlags(globals, edition);
        shell::setGlobals(globals);
    }

    // A press held for the given frames in all (the press's own frame included).
    void hold(float x, float y, int frames) {
        touch(eng::Phase::Began, x, y);
        app->frames(frames - 1);
    }

    // A touch pressed at one point, moved to another and ended there.
    struct TouchPath {
        const char* name;
        float pressX, pressY;
        eng::Phase end;  // ended or cancelled
        float endX, endY;
        bool acts;  // what the case expects
    };
    void run(const TouchPath& path) {
        touch(eng::Phase::Began, path.pressX, path.pressY);
        touch(eng::Phase::Moved, path.endX, path.endY);
        touch(path.end, path.endX, path.endY);
    }

    std::size_t urlCount() { return eng::openedUrls().size(); }
    std::size_t popupCount() { return eng::storePopups().size(); }
};

}  // namespace parentstest
