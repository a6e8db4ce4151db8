#pragma once
// The moves of a person at the game, as script lines for a headless run
// (content units, 480 x 320), and the questions asked of the dumps such a run
// writes. Shared by the journeys and the review sheets, which walk the same ways.
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "play/pieces.h"
#include "shell/buildsettings.h"

namespace journey {

using Point = std::pair<float, float>;

inline std::string at(float x, float y) { return std::to_string(x) + " " + std::to_string(y) + "\n"; }
inline std::string tap(float x, float y) { return "press " + at(x, y) + "wait 1\nrelease " + at(x, y) + "wait 2\n"; }
inline std::string drag(Point from, Point to) {
    return "press " + at(from.first, from.second) + "wait 1\nmove " + at(to.first, to.second) + "wait 1\nrelease " +
           at(to.first, to.second) + "wait 2\n";
}
inline std::string wait(int frames) { return "wait " + std::to_string(frames) + "\n"; }
inline std::string shot(const std::string& file) { return "shot " + file + "\n"; }
inline std::string dump(const std::string& file) { return "dump " + file + "\n"; }

// The splash, until the home screen has faded in.
inline const std::string pastTheSplash = "wait 170\n";
// A tap at the strip's first place, where empty slot 2 stands at first.
inline const std::string tapFirstPlace = "press 300 161\nwait 1\nrelease 300 161\nwait 2\n";
// A slide to the left end, then a finger from the screen's edge onto the
// accept (turned on the right, above, for a sideways photo); then the
// capture, the rebuild's 200 ms and its fade.
inline std::string slideAndAccept(bool sideways) {
    return std::string("press 240 160\nwait 1\nmove 200 160\nwait 1\nrelease 200 160\nwait 1\n") +
           (sideways ? "press 478 60\nwait 1\nmove 460 25\nwait 1\nrelease 460 25\n"
                     : "press 478 250\nwait 1\nmove 460 297\nwait 1\nrelease 460 297\n") +
           "wait 45\n";
}
// Past the splash, onto empty slot 2, the camera's photo framed and accepted.
inline std::string opening(bool sideways) { return pastTheSplash + tapFirstPlace + slideAndAccept(sideways); }
// Every edition with store links shows the advert banner until a parent
// removes it; the bottom row stands aside for it.
inline constexpr bool advertAtFirst = buildsettings::edition != "other";
inline constexpr float parentsButtonX = advertAtFirst ? 414 : 185;
inline constexpr float settingsButtonX = advertAtFirst ? 35 : 320;
// The parents' button held until its gate opens, and the parents' section faded in.
inline const std::string throughTheGate = "press " + at(parentsButtonX, 278) + "wait 105\nrelease " +
                                          at(parentsButtonX, 278) + "wait 31\n";
// In the parents' section: the stored-pictures switch, the way to the delete scene, the way back home.
inline const std::string photoAccessSwitch = tap(300, 250);
inline const std::string toTheDeleteScene = tap(420, 256) + "wait 31\n";
// On the home screen: the settings button, and the panel's Save.
inline const std::string openSettings = tap(settingsButtonX, 270) + "wait 20\n";
inline const std::string saveSettings = tap(settingsButtonX - 1, 269) + "wait 20\n";
// On the source chooser: the film roll.
inline const std::string filmRoll = tap(340, 162);

// The frames a script asks for, and one more to take its last command.
inline int framesOf(const std::string& script) {
    std::istringstream lines(script);
    int frames = 1;
    for (std::string command; lines >> command;)
        if (command == "wait") {
            int n = 0;
            lines >> n;
            frames += n;
        }
    return frames;
}

// Where the object whose key has the value stands in a dump: the sum of its
// own and its groups' places (the scene's and the overlay's groups neither
// scale nor turn).
inline std::optional<Point> placeOf(const nlohmann::json& object, const std::string& key, const std::string& value,
                                    float x = 0, float y = 0) {
    x += object.value("x", 0.0f);
    y += object.value("y", 0.0f);
    if (object.value(key, "") == value) return Point(x, y);
    if (object.contains("children"))
        for (const auto& child : object["children"])
            if (auto found = placeOf(child, key, value, x, y)) return found;
    return std::nullopt;
}

inline const nlohmann::json* objectNamed(const nlohmann::json& object, const std::string& name) {
    if (object.value("name", "") == name) return &object;
    if (object.contains("children"))
        for (const auto& child : object["children"])
            if (const auto* found = objectNamed(child, name)) return found;
    return nullptr;
}

inline bool anyImage(const nlohmann::json& object, const std::string& file) {
    if (object.value("file", "") == file) return true;
    if (object.contains("children"))
        for (const auto& child : object["children"])
            if (anyImage(child, file)) return true;
    return false;
}

// Every piece dragged from where a dump shows it dealt onto its target; none
// when a piece is not in the dump.
inline std::optional<std::string> dragsToTheTargets(const nlohmann::json& stage, int pieces) {
    const play::PieceTable& table = play::pieceTable(pieces);
    std::string drags;
    for (int k = 1; k <= pieces; ++k) {
        const auto place = placeOf(stage, "name", "piece" + std::to_string(k));
        if (!place) return std::nullopt;
        const play::ContentPoint target = table.piece(k).targetPoint;
        drags += drag(*place, {static_cast<float>(target.x), static_cast<float>(target.y)});
    }
    return drags;
}

}  // namespace journey
