#pragma once
// The home scene on the headless runtime: a settings box holding start-up's
// defaults and the values a test asks for, slot photos written as the crop
// view writes them, touches in content units, and lookups by object name.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/box.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/scenes.h"
#include "headless.h"
#include "home/title.h"
#include "shell/game.h"
#include "shell/main.h"
#include "shell/translations.h"

namespace hometest {

// The default height of a touch, so that tests working along the strip need give only x.
constexpr float kStripY = 161;

// The dark teal of the settings panel's labels, the translated parents'
// label and the delete scene's title.
inline void expectHeadingTeal(const eng::Text& t) {
    EXPECT_NEAR(t.color.r, 0.114f, 1e-6) << t.name;
    EXPECT_NEAR(t.color.g, 0.431f, 1e-6) << t.name;
    EXPECT_NEAR(t.color.b, 0.447f, 1e-6) << t.name;
    EXPECT_FLOAT_EQ(t.color.a, 1) << t.name;
}

struct HomeOptions {
    float place = 100;
    std::map<int, bool> filled;       // slot -> sideways
    std::vector<int> sidewaysEmpty;   // empty slots marked sideways
    bool advert = true;               // adsactive3
    bool filmnotice = true;           // the one-time notice already shown
    std::string language = "en";
    bool otherEdition = false;
    bool allowPictures = true;
    std::map<std::string, nlohmann::json> extra;  // further keys of the box
};

class HomeFixture : public ::testing::Test {
protected:
    std::unique_ptr<HeadlessApp> app;
    int playBuilds = 0;
    int titleBuilds = 0;
    int playPreparations = 0;  // the play scene told a visit is coming

    eng::Runtime& rt() { return app->rt(); }

    // A fresh runtime, box and photos; then the home scene, with its fade waited out.
    void openHome(const HomeOptions& o = {}, int width = 480, int height = 320) {
        app.reset();
        app = std::make_unique<HeadlessApp>(width, height);
        playBuilds = titleBuilds = playPreparations = 0;
        shell::Globals globals;
        globals.translations = &shell::translations();
        globals.language = o.language;
        globals.googleapp = !o.otherEdition;
        globals.otherapp = o.otherEdition;
        globals.allowpicturesondevice = o.allowPictures;
        shell::setGlobals(globals);
        rt().setLanguage(o.language);
        shell::seedRandom();
        {
            auto box = eng::Box::open("settings");
            shell::storeSettingsDefaults(*box);
            box->store("puzzleplace", o.place);
            box->store("adsactive3", o.advert);
            box->store("filmnotice", o.filmnotice);
            for (const auto& [slot, sideways] : o.filled) {
                writePhoto(slot);
                box->store("puzzleactive" + std::to_string(slot), true);
                box->store("puzzlerotate" + std::to_string(slot), sideways);
            }
            for (int slot : o.sidewaysEmpty) box->store("puzzlerotate" + std::to_string(slot), true);
            for (const auto& [key, value] : o.extra) {
                if (value.is_boolean()) box->store(key, value.get<bool>());
                else box->store(key, value.get<double>());
            }
            ASSERT_TRUE(box->save());
        }
        rt().scenes().registerScene("title", [this](eng::Scope& scope) {
            ++titleBuilds;
            return title::new_(scope);
        });
        rt().scenes().registerScene(
            "puzzle1",
            [this](eng::Scope&) {
                ++playBuilds;
                return eng::newGroup();
            },
            [this] { ++playPreparations; });
        ASSERT_TRUE(rt().scenes().change("title"));
        app->frames(31);  // the cross-fade blocks input until it ends
        ASSERT_FALSE(rt().scenes().changing());
    }

    // A slot photo of the crop view's 385:320 shape, its red channel telling the slot.
    void writePhoto(int slot) {
        // Four tenths of 385 x 320 on each side, which keeps the ratio exact.
        eng::Bitmap photo(154, 128);
        for (int y = 0; y < photo.height; ++y)
            for (int x = 0; x < photo.width; ++x) {
                std::uint8_t* p = photo.pixel(x, y);
                // Slot 3 gives 120. From slot 7 on the value wraps, 280 becoming 24. JPEG is
                // lossy, so a colour read back is only near these numbers.
                p[0] = static_cast<std::uint8_t>(40 * slot % 256);
                p[1] = static_cast<std::uint8_t>(x * 255 / photo.width);
                p[2] = static_cast<std::uint8_t>(y * 255 / photo.height);
                p[3] = 255;
            }
        const auto path = eng::pathFor(shell::slotPhotoName(slot), eng::Dir::Documents);
        ASSERT_TRUE(rt().backend().saveJpeg(photo, path.string(), 90));
    }

    eng::Group& scene() { return *rt().scenes().currentGroup(); }

    eng::Object* named(const std::string& name) { return app->named(name); }
    // For objects a test cannot go on without: the exception fails the test with the missing name,
    // where named would hand back null.
    eng::Object& must(const std::string& name) {
        eng::Object* o = named(name);
        if (!o) throw std::runtime_error("no object named " + name);
        return *o;
    }
    // Null both when there is no such object and when it is not an image.
    eng::Image* picture(int slot) { return dynamic_cast<eng::Image*>(named("slot" + std::to_string(slot))); }
    eng::Object* frame(int slot) { return named("slotframe" + std::to_string(slot)); }
    eng::Text& text(const std::string& name) { return dynamic_cast<eng::Text&>(must(name)); }

    // The names of the scene's children, back to front.
    std::vector<std::string> layers() {
        std::vector<std::string> names;
        for (const auto& c : scene().children()) names.push_back(c->name);
        return names;
    }

    // Queues one phase and steps the frames that let it be handled. The finger stays down until a
    // later call sends Ended, so a drag is a series of these calls.
    void touch(eng::Phase phase, float x, float y = kStripY, int frames = 1) {
        rt().queueTouch(phase, x, y);
        app->frames(frames);
    }
    void tap(float x, float y) {
        touch(eng::Phase::Began, x, y);
        touch(eng::Phase::Ended, x, y);
    }

    // Reads the file on disk. A missing file gives a null value; with exceptions turned off,
    // malformed text gives a discarded value instead of a throw.
    nlohmann::json savedBox() {
        const auto text = eng::readFile(eng::Box::filePath("settings"));
        return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    }
    // Asks the box, where savedBox reads its file, so the two together tell a stored value from a
    // saved one. An absent key gives null.
    nlohmann::json inMemory(const std::string& key) {
        const auto value = eng::Box::open("settings")->retrieve(key);
        if (!value) return nullptr;
        return value->isBool() ? nlohmann::json(value->flag()) : nlohmann::json(value->number());
    }

    int clicks() {
        int n = 0;
        for (const auto& played : rt().playedSounds()) n += played.file == "button.wav";
        return n;
    }
};

}  // namespace hometest
