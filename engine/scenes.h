#pragma once
// Scenes by name: each change builds the new scene, cross-fades for 1000 ms
// with input blocked, and removes the old scene's group at the end.
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/display.h"

namespace eng {

class Runtime;

class SceneManager {
public:
    using Factory = std::function<GroupPtr()>;
    static constexpr double kFadeMs = 1000;

    explicit SceneManager(Runtime& runtime);

    void registerScene(const std::string& name, Factory factory);
    bool hasScene(const std::string& name) const { return factories_.count(name) > 0; }
    // Starts a change; false when it is ignored (a change is under way, or no such scene).
    bool change(const std::string& name);
    bool changing() const { return changing_; }
    // The current scene's name; empty before the first change.
    const std::string& current() const { return current_; }
    GroupPtr currentGroup() const { return currentGroup_.get(); }
    // The group every scene is shown in.
    Group& rootView() { return *root_; }
    GroupPtr rootViewPtr() const { return root_; }
    // Advances the fade; the runtime calls it once a frame.
    void update();

private:
    void sweepStageInto(Group& group, const std::set<const Object*>& keep);
    std::set<const Object*> stageSnapshot() const;

    Runtime& rt_;
    GroupPtr root_;
    std::map<std::string, Factory> factories_;
    std::string current_;
    Handle<Group> currentGroup_, oldGroup_;
    bool changing_ = false;
    bool first_ = true;
    double fadeStart_ = 0;
    float oldStartAlpha_ = 1;
    std::set<const Object*> unowned_;  // on the stage before any scene: never swept
};

}  // namespace eng
