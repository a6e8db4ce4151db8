/*
 * Switches scenes by name and runs the fade between them. A change builds the new group at once
 * but only starts the fade; update then sets both opacities from the runtime's clock and drops the
 * old scene once the fade is full. Objects put straight on the stage are gathered into the group
 * of the scene they came with, so they fade and leave with it.
 */
#include "engine/scenes.h"

#include <algorithm>

#include "engine/runtime.h"

namespace eng {

SceneManager::SceneManager(Runtime& runtime) : rt_(runtime), root_(std::make_shared<Group>()) {
    root_->name = "rootView";
    rt_.stage().insert(root_);
}

SceneManager::~SceneManager() {
    rt_.drawAsLayers({});
    drop(old_);
    drop(current_);
}

void SceneManager::drop(Scene& scene) {
    if (auto group = scene.group.get()) group->removeSelf();
    scene.group = {};
    scene.scope.reset();
}

void SceneManager::registerScene(const std::string& name, Factory factory, std::function<void()> prepare) {
    factories_[name] = std::move(factory);
    preparations_[name] = std::move(prepare);
}

void SceneManager::prepare(const std::string& name) {
    // A scene registered without a preparation has an empty function here, and calling that would
    // throw.
    if (auto it = preparations_.find(name); it != preparations_.end() && it->second) it->second();
}

std::set<const Object*> SceneManager::stageSnapshot() const {
    std::set<const Object*> s;
    for (const auto& c : rt_.stage().children()) s.insert(c.get());
    return s;
}

// Moves the stage's loose objects (not the root view, not those in keep) into group.
void SceneManager::sweepStageInto(Group& group, const std::set<const Object*>& keep) {
    // A copy, since moving a child into the group changes the stage's own list during the loop.
    auto kids = rt_.stage().children();
    for (const auto& c : kids) {
        if (c == root_ || keep.count(c.get()) || unowned_.count(c.get())) continue;
        group.insert(c);
    }
}

bool SceneManager::change(const std::string& name) {
    if (changing_) return false;
    auto it = factories_.find(name);
    if (it == factories_.end()) {
        rt_.reportError("no scene named '" + name + "'");
        return false;
    }
    if (first_) {
        unowned_ = stageSnapshot();
        first_ = false;
    }
    auto old = current_.group.get();
    // Comes before the snapshot, so the old scene takes its loose objects and only what the build
    // adds goes to the new one.
    if (old) sweepStageInto(*old, {});
    const auto before = stageSnapshot();
    auto scope = std::make_unique<Scope>();
    GroupPtr group = it->second(*scope);
    if (!group) {
        rt_.reportError("scene '" + name + "' built nothing");
        return false;  // its scope ends here, with whatever it registered
    }
    root_->insert(group);
    sweepStageInto(*group, before);
    group->alpha = 0;
    // The old scene fades from its present opacity: one at 0.5 is at 0.25 after 500 ms.
    oldStartAlpha_ = old ? old->alpha : 1;
    old_ = std::move(current_);
    current_ = Scene{name, group, std::move(scope)};
    changing_ = true;
    fadeStart_ = rt_.nowMs();
    // Each scene fades as one picture, drawn again only where it changes.
    rt_.drawAsLayers({old_.group.get().get(), group.get()});
    return true;
}

void SceneManager::update() {
    if (!changing_) return;
    // A tiny allowance, so a second's worth of frames makes the full second despite rounding.
    const double t = std::clamp((rt_.nowMs() - fadeStart_ + 1e-6) / kFadeMs, 0.0, 1.0);
    if (auto g = current_.group.get()) g->alpha = static_cast<float>(t);
    if (auto o = old_.group.get()) o->alpha = static_cast<float>(oldStartAlpha_ * (1 - t));
    if (t >= 1) {
        changing_ = false;
        // Layers are keyed by object address, so they end before the old group goes.
        rt_.drawAsLayers({});
        drop(old_);
        old_ = {};
    }
}

}  // namespace eng
