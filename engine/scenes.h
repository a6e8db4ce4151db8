#pragma once
// Scenes by name: each change builds the new scene with a fresh Scope,
// cross-fades for 1000 ms with input blocked (each scene drawn as one
// picture, a layer of the runtime), and at the end removes the old scene's
// group and ends its scope (engine/scope.h).
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/display.h"
#include "engine/scope.h"

namespace eng {

class Runtime;

class SceneManager {
public:
    // Builds the scene's group; everything it registers goes through the scope.
    using Factory = std::function<GroupPtr(Scope&)>;
    static constexpr double kFadeMs = 1000;

    explicit SceneManager(Runtime& runtime);
    // Ends the scenes still standing.
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // prepare, when given, starts on the worker what the build would decode
    // (see prepare below).
    void registerScene(const std::string& name, Factory factory, std::function<void()> prepare = {});
    // A change to the scene is coming shortly: its preparation starts now.
    void prepare(const std::string& name);
    bool hasScene(const std::string& name) const { return factories_.count(name) > 0; }
    // Starts a change; false when it is ignored (a change is under way, or no such scene).
    bool change(const std::string& name);
    bool changing() const { return changing_; }
    // The current scene's name; empty before the first change.
    const std::string& current() const { return current_.name; }
    GroupPtr currentGroup() const { return current_.group.get(); }
    // The group every scene is shown in.
    Group& rootView() { return *root_; }
    GroupPtr rootViewPtr() const { return root_; }
    // Advances the fade; the runtime calls it once a frame.
    void update();

private:
    struct Scene {
        std::string name;
        Handle<Group> group;
        std::unique_ptr<Scope> scope;
    };
    void sweepStageInto(Group& group, const std::set<const Object*>& keep);
    std::set<const Object*> stageSnapshot() const;
    // Removes the scene's group, then ends its scope.
    static void drop(Scene& scene);

    Runtime& rt_;
    GroupPtr root_;
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::function<void()>> preparations_;
    Scene current_, old_;
    bool changing_ = false;
    bool first_ = true;
    double fadeStart_ = 0;
    float oldStartAlpha_ = 1;
    std::set<const Object*> unowned_;  // on the stage before any scene: never swept
};

}  // namespace eng
