/*
 * Turns the live display tree into JSON by recursion. dumpState gathers the frame number, scene
 * and open alerts, then passes the stage and the overlay to dumpObject, which calls itself for
 * each child of a group, so nesting in the output mirrors nesting on screen.
 */
#include "engine/dump.h"

#include "engine/alerts.h"
#include "engine/runtime.h"
#include "engine/scenes.h"

namespace eng {

nlohmann::json dumpObject(const Object& o) {
    nlohmann::json j;
    j["kind"] = kindName(o.kind);
    if (!o.name.empty()) j["name"] = o.name;
    j["x"] = o.x;
    j["y"] = o.y;
    j["anchorX"] = o.anchorX;
    j["anchorY"] = o.anchorY;
    j["xScale"] = o.xScale;
    j["yScale"] = o.yScale;
    j["rotation"] = o.rotation;
    j["alpha"] = o.alpha;
    j["visible"] = o.visible;
    j["width"] = o.width;
    j["height"] = o.height;
    if (o.kind == Kind::Image) {
        // The cast is unchecked and relies on kind alone, so an object marked Image must really be
        // one; the same holds for the branches below.
        const auto& img = static_cast<const Image&>(o);
        j["file"] = img.file;
        if (img.frame) j["frame"] = *img.frame;
    } else if (o.kind == Kind::Sprite) {
        const auto& s = static_cast<const Sprite&>(o);
        j["file"] = s.sheet ? s.sheet->file : "";
        j["frame"] = s.frame();
        j["sequence"] = s.sequence;
    } else if (o.kind == Kind::Text) {
        const auto& t = static_cast<const Text&>(o);
        j["text"] = t.text;
        j["font"] = t.font;
        j["size"] = t.size;
    }
    // Tested by type, not kind, so a class derived from Group lists its children too. An empty
    // group gives [], while other objects have no "children" key.
    if (const auto* g = dynamic_cast<const Group*>(&o)) {
        auto kids = nlohmann::json::array();
        for (const auto& c : g->children()) kids.push_back(dumpObject(*c));
        j["children"] = kids;
    }
    return j;
}

nlohmann::json dumpState(Runtime& rt) {
    nlohmann::json j;
    j["frame"] = rt.frame();
    const auto& scene = rt.scenes().current();
    // An empty scene name becomes null, so the key is present either way.
    j["scene"] = scene.empty() ? nlohmann::json(nullptr) : nlohmann::json(scene);
    auto alerts = nlohmann::json::array();
    for (const auto& a : openAlerts())
        alerts.push_back({{"title", a.title}, {"message", a.message}, {"buttons", a.buttons}});
    j["alerts"] = alerts;
    j["stage"] = dumpObject(rt.stage());
    // The engine's own screens above it: alerts, the activity indicator, the photo picker.
    j["overlay"] = dumpObject(rt.overlay());
    return j;
}

}  // namespace eng
