#pragma once
// A scene's lifetime.
//
// - The scene manager makes a Scope for each scene it builds and hands it to
//   the scene's factory. The scene registers everything through it: frame
//   listeners, timers, key handlers, overlay input, touch listeners, tween
//   completions, the sounds it loads, its emitters, and its own state (keep).
// - The scope ends when the manager drops the scene, at the end of the fade
//   that replaces it, whatever asked for the change; or earlier, when the
//   scene's own leave routine calls end().
// - Ending removes every registration still standing, releases the sounds,
//   removes the emitters, and last drops the state it keeps. A callback made
//   through the scope never runs after the end, so it may point at the
//   scene's state plainly: nothing holds the state but its scope.
// - Where a scene must remove things in a given order, it removes them one
//   by one through the scope; the end is the floor beneath.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/display.h"
#include "engine/files.h"
#include "engine/runtime.h"

namespace eng {

class Emitter;

class Scope {
public:
    Scope() = default;
    ~Scope() { end(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // The scene's state: held until the scope ends, dropped last.
    template <class T>
    std::shared_ptr<T> keep(std::shared_ptr<T> state) {
        kept_.push_back(state);
        return state;
    }

    // A callable that does nothing (and returns a default value) once the
    // scope has ended: for callbacks handed to services, such as alerts.
    template <class Fn>
    auto guard(Fn fn) const {
        return [alive = std::weak_ptr<const bool>(alive_), fn = std::move(fn)](auto&&... args) {
            using Result = decltype(fn(std::forward<decltype(args)>(args)...));
            if (alive.expired()) {
                if constexpr (std::is_void_v<Result>)
                    return;
                else
                    return Result{};
            }
            return fn(std::forward<decltype(args)>(args)...);
        };
    }

    int addFrameListener(std::function<void()> fn);
    void removeFrameListener(int id);
    int performWithDelay(double ms, std::function<void()> fn);
    void cancelTimer(int id);
    int addKeyHandler(std::function<bool(const KeyEvent&)> fn);
    void removeKeyHandler(int id);
    int addOverlayInput(Runtime::OverlayInput input);
    void removeOverlayInput(int id);

    // The object's touch listener, silent once the scope has ended.
    void setTouchListener(Object& object, TouchListener listener);
    // A tween that stops, its completion uncalled, when the scope ends.
    void tween(const ObjectPtr& object, TweenSpec spec);

    // Sounds: released at the end if the scene has not released them itself.
    int loadSound(const std::string& file, Dir dir = Dir::Resource);
    void releaseSound(int id);

    // An emitter of the particle system that goes when the scope ends.
    std::shared_ptr<Emitter> createEmitter(const std::string& name, float x, float y, float rotation,
                                           bool showsMarker, bool loops);

    // Removes every registration, sound and emitter, then drops the state.
    void end();
    bool ended() const { return !alive_; }

private:
    static void forget(std::vector<int>& ids, int id);

    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    std::vector<int> frameListeners_, timers_, tweens_, keyHandlers_, overlayInputs_, sounds_;
    std::vector<Handle<Object>> touched_;
    std::vector<Handle<Emitter>> emitters_;
    std::vector<std::shared_ptr<void>> kept_;
};

}  // namespace eng
