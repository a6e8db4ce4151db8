/*
 * Keeps a record of everything a scene registers with the runtime, so that one call can undo it
 * all. Each add method wraps the callback in guard(), registers it and notes the id; the matching
 * remove method forgets the id and passes the removal on. end() walks those lists and leaves the
 * scope ended for good: adding then registers nothing, and most add methods return 0.
 */
#include "engine/scope.h"

#include <algorithm>

#include "engine/particles.h"

namespace eng {

void Scope::forget(std::vector<int>& ids, int id) { std::erase(ids, id); }

int Scope::addFrameListener(std::function<void()> fn) {
    if (ended()) return 0;
    const int id = rt().addFrameListener(guard(std::move(fn)));
    frameListeners_.push_back(id);
    return id;
}

void Scope::removeFrameListener(int id) {
    // Forgotten first, so end() does not remove the same id a second time.
    forget(frameListeners_, id);
    rt().removeFrameListener(id);
}

int Scope::performWithDelay(double ms, std::function<void()> fn) {
    if (ended()) return 0;
    // A fired timer's id stays listed until the end; cancelling it then does nothing.
    const int id = rt().performWithDelay(ms, guard(std::move(fn)));
    timers_.push_back(id);
    return id;
}

void Scope::cancelTimer(int id) {
    forget(timers_, id);
    rt().cancelTimer(id);
}

int Scope::addKeyHandler(std::function<bool(const KeyEvent&)> fn) {
    if (ended()) return 0;
    const int id = rt().addKeyHandler(guard(std::move(fn)));
    keyHandlers_.push_back(id);
    return id;
}

void Scope::removeKeyHandler(int id) {
    forget(keyHandlers_, id);
    rt().removeKeyHandler(id);
}

int Scope::addOverlayInput(Runtime::OverlayInput input) {
    if (ended()) return 0;
    // Only handlers that are set get wrapped: guard() returns a callable even for an empty
    // function, which would make a missing handler look present and throw when called.
    if (input.touch) input.touch = guard(std::move(input.touch));
    if (input.key) input.key = guard(std::move(input.key));
    const int id = rt().addOverlayInput(std::move(input));
    overlayInputs_.push_back(id);
    return id;
}

void Scope::removeOverlayInput(int id) {
    forget(overlayInputs_, id);
    rt().removeOverlayInput(id);
}

void Scope::setTouchListener(Object& object, TouchListener listener) {
    if (ended()) return;
    object.setTouchListener(guard(std::move(listener)));
    // Held by handle, so end() can find out whether the object is still there before it clears the
    // listener.
    touched_.emplace_back(object.shared_from_this());
}

void Scope::tween(const ObjectPtr& object, TweenSpec spec) {
    if (ended()) return;
    if (spec.onComplete) spec.onComplete = guard(std::move(spec.onComplete));
    // An id of 0 is not listed, as there is then no tween to cancel.
    if (const int id = rt().tween(object, std::move(spec))) tweens_.push_back(id);
}

int Scope::loadSound(const std::string& file, Dir dir) {
    if (ended()) return 0;
    const int id = rt().loadSound(file, dir);
    if (id > 0) sounds_.push_back(id);
    return id;
}

void Scope::releaseSound(int id) {
    forget(sounds_, id);
    rt().releaseSound(id);
}

std::shared_ptr<Emitter> Scope::createEmitter(const std::string& name, float x, float y, float rotation,
                                              bool showsMarker, bool loops) {
    auto emitter = particles().createEmitter(name, x, y, rotation, showsMarker, loops);
    if (!ended()) emitters_.emplace_back(emitter);
    return emitter;
}

void Scope::end() {
    if (ended()) return;
    // First of all, so guarded callbacks are silent while the rest is taken down, and a nested
    // call to end() returns at once.
    alive_.reset();
    // A scope can outlive the runtime; its ids then refer to nothing and are simply cleared below.
    if (Runtime::exists()) {
        Runtime& r = rt();
        for (int id : frameListeners_) r.removeFrameListener(id);
        for (int id : timers_) r.cancelTimer(id);
        for (int id : tweens_) r.cancelTween(id);
        for (int id : keyHandlers_) r.removeKeyHandler(id);
        for (int id : overlayInputs_) r.removeOverlayInput(id);
        for (int id : sounds_) r.releaseSound(id);
    }
    for (auto& handle : touched_)
        if (auto object = handle.get()) object->clearTouchListener();
    for (auto& handle : emitters_)
        if (auto emitter = handle.get()) emitter->removeSelf();
    frameListeners_.clear();
    timers_.clear();
    tweens_.clear();
    keyHandlers_.clear();
    overlayInputs_.clear();
    sounds_.clear();
    touched_.clear();
    emitters_.clear();
    // Last, and from a local: the state's own destructor may still reach this scope.
    auto kept = std::move(kept_);
    kept_.clear();
}

}  // namespace eng
