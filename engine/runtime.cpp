#include "engine/runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "engine/box.h"
#include "engine/warnings.h"
#include "engine/decodeahead.h"
#include "engine/resample.h"
#include "engine/scenes.h"

namespace eng {

namespace {
Runtime* g_current = nullptr;
}

// ---- Texture ----

Texture::~Texture() {
    // backend_ is a weak reference, so a texture still held when the backend has gone frees
    // nothing.
    if (auto b = backend_.lock()) b->destroyTexture(id_);
}

// ---- Affine ----

Affine Affine::operator*(const Affine& o) const {
    // The right side applies first: scale 2 with offset 10, times a plain offset of 5, gives 2 * 5
    // + 10 = 20.
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

void Affine::apply(float x, float y, float& ox, float& oy) const {
    ox = a * x + c * y + tx;
    oy = b * x + d * y + ty;
}

bool Affine::invert(Affine& out) const {
    const float det = a * d - b * c;
    // A flattened object, say with xScale 0, has no inverse, and out is then left untouched.
    // Otherwise out must be a different Affine, as its fields are written while this one's are
    // still read.
    if (std::fabs(det) < 1e-12f) return false;
    out.a = d / det;
    out.b = -b / det;
    out.c = -c / det;
    out.d = a / det;
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

Affine localTransform(const Object& o) {
    // Position of the reference point, then rotation and scale about it.
    const float rad = o.rotation * 3.14159265358979f / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    Affine m;
    m.a = cs * o.xScale;
    m.b = sn * o.xScale;
    m.c = -sn * o.yScale;
    m.d = cs * o.yScale;
    const bool isGroup = o.kind == Kind::Group;
    const float ax = isGroup ? 0 : o.anchorX * o.width;
    const float ay = isGroup ? 0 : o.anchorY * o.height;
    // Puts the anchor, not the corner, at x: width 100, anchorX 0.5, xScale 2 and x 300 give tx
    // 300 - 2 * 50 = 200. A group uses no anchor, so its origin sits at x, y.
    m.tx = o.x - (m.a * ax + m.c * ay);
    m.ty = o.y - (m.b * ax + m.d * ay);
    return m;
}

Affine worldTransform(const Object& o) {
    Affine m = localTransform(o);
    // Each parent multiplies from the left, so the innermost transform acts first.
    for (const Group* p = o.parent(); p; p = p->parent()) m = localTransform(*p) * m;
    return m;
}

// ---- DrawContext ----

namespace {

// A draw far larger than the output (a thin picture stretched to the
// screen's height) would have the renderer hold a surface of its whole
// stretched size. Beyond this many outputs' area, or a side longer than the
// largest texture, it is cut to what lies on the output; an ordinary draw
// keeps the sampling of its whole rectangle.
constexpr double kMostOutputsDrawn = 4;

// One side of a draw: where it lies on its unturned side and which texture
// pixels it shows there.
struct DrawSpan {
    double dst, dstSize, src, srcSize;
};

// The part of the span inside [lo, hi), widened to whole texture pixels so
// that each is drawn where it was; nothing when none of it lies there.
std::optional<DrawSpan> spanInside(const DrawSpan& s, double lo, double hi, bool mirrored) {
    const double a = std::max(lo, s.dst), b = std::min(hi, s.dst + s.dstSize);
    if (!(a < b)) return std::nullopt;
    double f0 = (a - s.dst) / s.dstSize, f1 = (b - s.dst) / s.dstSize;
    if (mirrored) std::tie(f0, f1) = std::pair(1 - f1, 1 - f0);
    const double s0 = std::max(s.src, std::floor(s.src + f0 * s.srcSize));
    const double s1 = std::min(s.src + s.srcSize, std::ceil(s.src + f1 * s.srcSize));
    double g0 = (s0 - s.src) / s.srcSize, g1 = (s1 - s.src) / s.srcSize;
    if (mirrored) std::tie(g0, g1) = std::pair(1 - g1, 1 - g0);
    return DrawSpan{s.dst + g0 * s.dstSize, (g1 - g0) * s.dstSize, s0, s1 - s0};
}

// Cuts a draw turned by a quarter turn (or none) that is far larger than the
// output to its part on the output; false when none of it shows.
bool cutToOutput(DrawCommand& c, int outputWidth, int outputHeight, int largestTexture) {
    const double area = static_cast<double>(c.dstW) * c.dstH;
    const bool tooLarge = area > kMostOutputsDrawn * outputWidth * outputHeight ||
                          (largestTexture > 0 && std::max(c.dstW, c.dstH) > static_cast<float>(largestTexture));
    const float quarters = c.angle / 90.0f;
    // Other turns are drawn as triangles, which hold nothing of their size.
    if (!tooLarge || quarters != std::round(quarters)) return true;
    const int k = ((static_cast<int>(std::lround(quarters)) % 4) + 4) % 4;
    const double cs = k == 0 ? 1 : k == 2 ? -1 : 0, sn = k == 1 ? 1 : k == 3 ? -1 : 0;
    // The output's corners on the draw's unturned sides (turned back about its corner).
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const double X : {0.0, static_cast<double>(outputWidth)})
        for (const double Y : {0.0, static_cast<double>(outputHeight)}) {
            const double dx = X - c.dstX, dy = Y - c.dstY;
            const double ux = c.dstX + cs * dx + sn * dy, uy = c.dstY - sn * dx + cs * dy;
            x0 = std::min(x0, ux), x1 = std::max(x1, ux), y0 = std::min(y0, uy), y1 = std::max(y1, uy);
        }
    const auto across = spanInside({c.dstX, c.dstW, c.srcX, c.srcW}, x0, x1, c.flipX);
    const auto down = spanInside({c.dstY, c.dstH, c.srcY, c.srcH}, y0, y1, c.flipY);
    if (!across || !down) return false;
    // The part's corner, turned about the whole draw's corner as the draw turns.
    const double nx = across->dst - c.dstX, ny = down->dst - c.dstY;
    c.dstX = static_cast<float>(c.dstX + cs * nx - sn * ny);
    c.dstY = static_cast<float>(c.dstY + sn * nx + cs * ny);
    c.dstW = static_cast<float>(across->dstSize), c.dstH = static_cast<float>(down->dstSize);
    c.srcX = static_cast<float>(across->src), c.srcW = static_cast<float>(across->srcSize);
    c.srcY = static_cast<float>(down->src), c.srcH = static_cast<float>(down->srcSize);
    return true;
}

}  // namespace

void DrawContext::drawTexture(const Texture& texture, float srcX, float srcY, float srcW, float srcH, float lx,
                              float ly, float lw, float lh, const Affine& world, Color tint, float alpha,
                              Blend blend) {
    if (alpha <= 0 || lw <= 0 || lh <= 0 || srcW <= 0 || srcH <= 0) return;
    const float f = fit_.factor;
    const Affine device = Affine{f, 0, 0, f, fit_.offsetX, fit_.offsetY} * world;
    // Split the transform into rotation and scales; the y scale's sign carries a mirror.
    const float sx = std::hypot(device.a, device.b);
    if (sx < 1e-6f) return;
    const float angle = std::atan2(device.b, device.a);
    const float sy = (device.a * device.d - device.b * device.c) / sx;
    DrawCommand cmd;
    cmd.srcX = srcX, cmd.srcY = srcY, cmd.srcW = srcW, cmd.srcH = srcH;
    float ox, oy;
    if (sy >= 0) {
        device.apply(lx, ly, ox, oy);
    } else {
        device.apply(lx, ly + lh, ox, oy);
        cmd.flipY = true;
    }
    cmd.dstX = ox, cmd.dstY = oy;
    cmd.dstW = lw * sx;
    cmd.dstH = lh * std::fabs(sy);
    cmd.angle = angle * 180.0f / 3.14159265358979f;
    // Snap near-quarter turns so the renderer can take its filtered copy path.
    const float q = std::round(cmd.angle / 90.0f) * 90.0f;
    if (std::fabs(cmd.angle - q) < 0.01f) cmd.angle = q;
    if (cmd.angle == -0.0f) cmd.angle = 0;
    cmd.r = tint.r, cmd.g = tint.g, cmd.b = tint.b, cmd.a = tint.a * alpha;
    cmd.blend = blend;
    // A premultiplied picture's colour carries its opacity.
    if (blend == Blend::Multiply) cmd.r *= cmd.a, cmd.g *= cmd.a, cmd.b *= cmd.a;
    if (!cutToOutput(cmd, backend_.outputWidth(), backend_.outputHeight(), backend_.maxTextureSize())) return;
    if (record_)
        record_->push_back(RecordedDraw{texture.id(), cmd});
    else
        backend_.draw(texture.id(), cmd);
}

void DrawContext::drawOverOutput(const Texture& texture, float alpha) {
    if (alpha <= 0) return;
    DrawCommand cmd;
    cmd.srcW = cmd.dstW = static_cast<float>(texture.width());
    cmd.srcH = cmd.dstH = static_cast<float>(texture.height());
    cmd.a = alpha;
    if (record_)
        record_->push_back(RecordedDraw{texture.id(), cmd});
    else
        backend_.draw(texture.id(), cmd);
}

// ---- Runtime ----

Runtime::Runtime(std::shared_ptr<Backend> backend, const RuntimeOptions& options)
    : backend_(std::move(backend)), options_(options) {
    // Both checks come before g_current is set, since a constructor that throws runs no destructor
    // to clear it.
    if (g_current) throw std::logic_error("only one runtime may run at a time");
    const ContentConfig& content = options_.content;
    if (!(content.width > 0 && content.height > 0 && content.framesPerSecond > 0) || !content.fonts)
        throw std::logic_error("the game gives no content size, frame rate or font table");
    g_current = this;
    // A run reads its settings afresh and holds them until it ends.
    Box::closeAll();
    fit_ = fitContent(backend_->outputWidth(), backend_->outputHeight(), content.width, content.height);
    stage_ = std::make_shared<Group>();
    stage_->name = "stage";
    overlay_ = std::make_shared<Group>();
    overlay_->name = "overlay";
    scenes_ = std::make_unique<SceneManager>(*this);
}

Runtime::~Runtime() {
    // The worker stops first; scenes end next, while everything they
    // registered with still stands; then the services, then the display list
    // while the backend still exists.
    ahead_.reset();
    scenes_.reset();
    services_.clear();
    timers_.clear();
    tweens_.clear();
    frameListeners_.clear();
    lateUpdates_.clear();
    keyHandlers_.clear();
    overlayInputs_.clear();
    stage_->removeSelf();
    overlay_->removeSelf();
    stage_.reset();
    overlay_.reset();
    for (auto& [id, file] : soundFiles_) backend_->releaseSound(id);
    Box::closeAll();
    // Cleared last, as destructors run above may still call current().
    g_current = nullptr;
}

Runtime& Runtime::current() {
    if (!g_current) throw std::logic_error("no runtime");
    return *g_current;
}

bool Runtime::exists() { return g_current != nullptr; }

void Runtime::resize(int width, int height) {
    options_.width = width;
    options_.height = height;
    fit_ = fitContent(width, height, contentWidth(), contentHeight());
}

FontChoice Runtime::fontFor(const std::string& fontName) const { return options_.content.fonts(fontName, options_.language); }

void Runtime::step(bool doRender) {
    ++frame_;
    processInput();
    runTimers();
    runTweens();
    advanceSprites(*stage_);
    scenes_->update();
    frameListeners_.callEach();
    lateUpdates_.callEach();
    if (doRender) render();
    if (!scenes_->changing()) makeTextureAhead();
}

void Runtime::stepFrames(int frames, bool doRender) {
    for (int i = 0; i < frames; ++i) step(doRender);
}

// ---- timers, frame listeners, tweens ----

int Runtime::performWithDelay(double ms, std::function<void()> fn) {
    const int id = nextId_++;
    timers_.push_back(Timer{id, nowMs() + std::max(0.0, ms), std::move(fn)});
    return id;
}

void Runtime::cancelTimer(int id) {
    std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

void Runtime::runTimers() {
    // Fire in due order; a timer made by a firing one waits for its own time.
    const double now = nowMs() + 1e-6;
    // Searches afresh each round, because a fired function may add or cancel timers and so
    // invalidate the iterator. Equal due times go by id, in the order the timers were made.
    for (;;) {
        auto it = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
            return a.due < b.due || (a.due == b.due && a.id < b.id);
        });
        if (it == timers_.end() || it->due > now) break;
        // Taken out and erased before the call, so the function can change timers_ freely.
        auto fn = std::move(it->fn);
        timers_.erase(it);
        if (fn) fn();
    }
}

int Runtime::addFrameListener(std::function<void()> fn) { return frameListeners_.add(std::move(fn)); }
void Runtime::removeFrameListener(int id) { frameListeners_.remove(id); }
int Runtime::addLateUpdate(std::function<void()> fn) { return lateUpdates_.add(std::move(fn)); }
void Runtime::removeLateUpdate(int id) { lateUpdates_.remove(id); }
int Runtime::addKeyHandler(std::function<bool(const KeyEvent&)> fn) { return keyHandlers_.add(std::move(fn)); }
void Runtime::removeKeyHandler(int id) { keyHandlers_.remove(id); }

namespace {
// tweenField() and tweenTarget() number the six properties alike; a change to one order has to be
// made in both.
float* tweenField(Object& o, int i) {
    switch (i) {
        case 0: return &o.alpha;
        case 1: return &o.rotation;
        case 2: return &o.x;
        case 3: return &o.y;
        case 4: return &o.xScale;
        default: return &o.yScale;
    }
}
const std::optional<float>& tweenTarget(const TweenSpec& s, int i) {
    switch (i) {
        case 0: return s.alpha;
        case 1: return s.rotation;
        case 2: return s.x;
        case 3: return s.y;
        case 4: return s.xScale;
        default: return s.yScale;
    }
}
}  // namespace

int Runtime::tween(const ObjectPtr& object, TweenSpec spec) {
    if (!object || object->removed()) return 0;
    const int id = nextId_++;
    tweens_.push_back(Tween{id, object, object.get(), std::move(spec), nowMs(), {}, false});
    return id;
}

void Runtime::cancelTween(int id) {
    std::erase_if(tweens_, [id](const Tween& t) { return t.id == id; });
}

void Runtime::cancelTweens(const Object* object) {
    // Compared as an address only, so the object need not be alive.
    std::erase_if(tweens_, [object](const Tween& t) { return t.raw == object; });
}

void Runtime::runTweens() {
    // Callbacks wait until the loop is over, as one that starts or cancels a tween would change
    // tweens_ under it.
    std::vector<std::function<void()>> done;
    const double now = nowMs();
    for (auto& t : tweens_) {
        auto obj = t.object.get();
        // An object that has gone takes its tween with it: the sweep below removes it and
        // onComplete is not called.
        if (!obj) continue;
        const double begin = t.start + t.spec.delay;
        if (now + 1e-6 < begin) continue;
        if (!t.begun) {
            // Values start from wherever the object is when the tween begins.
            for (int i = 0; i < 6; ++i)
                if (tweenTarget(t.spec, i)) t.from[i] = *tweenField(*obj, i);
            t.begun = true;
        }
        // Started at 1000 with delay 200 and time 400, a tween at 1300 stands at 100 / 400 = 0.25,
        // so an alpha going from 1 to 0 is 0.75. A time of zero or less jumps to the end.
        const double p = t.spec.time <= 0 ? 1.0 : std::clamp((now - begin) / t.spec.time, 0.0, 1.0);
        for (int i = 0; i < 6; ++i) {
            const auto& to = tweenTarget(t.spec, i);
            if (to && t.from[i]) *tweenField(*obj, i) = static_cast<float>(*t.from[i] + (*to - *t.from[i]) * p);
        }
        if (p >= 1) {
            if (t.spec.onComplete) done.push_back(std::move(t.spec.onComplete));
            t.raw = nullptr;
            // The emptied handle marks the tween as finished for the sweep.
            t.object = {};
        }
    }
    std::erase_if(tweens_, [](const Tween& t) { return !t.object.get(); });
    for (auto& fn : done) fn();
}

// ---- input ----

void Runtime::queueTouch(Phase phase, float x, float y) {
    touches_.push_back(QueuedTouch{phase, x, y});
    lastX_ = x, lastY_ = y;
}

void Runtime::queueInput(const InputEvent& e) {
    // Window pixels to content units: with offset 60 and factor 2, pixel 260 is 100. The fit in
    // force on arrival counts, even if a resize follows before the touch is delivered.
    const float cx = (e.x - fit_.offsetX) / fit_.factor;
    const float cy = (e.y - fit_.offsetY) / fit_.factor;
    switch (e.type) {
        case InputEvent::Type::TouchBegan: queueTouch(Phase::Began, cx, cy); break;
        case InputEvent::Type::TouchMoved: queueTouch(Phase::Moved, cx, cy); break;
        case InputEvent::Type::TouchEnded: queueTouch(Phase::Ended, cx, cy); break;
        case InputEvent::Type::TouchCancelled: queueTouch(Phase::Cancelled, cx, cy); break;
        case InputEvent::Type::FocusLost:
            // A touch under way when the window loses focus is cancelled where it was.
            if (touchDown_ || std::any_of(touches_.begin(), touches_.end(), [](const QueuedTouch& t) {
                    return t.phase == Phase::Began;
                }))
                touches_.push_back(QueuedTouch{Phase::Cancelled, lastX_, lastY_});
            break;
        case InputEvent::Type::Key: keys_.push_back(KeyEvent{e.key, e.down}); break;
        case InputEvent::Type::Resized:
            resize(e.width, e.height);
            redrawWhole();
            break;
        case InputEvent::Type::Exposed: redrawWhole(); break;
        case InputEvent::Type::Quit: requestExit(); break;
    }
}

void Runtime::setFocus(Object* object) {
    focus_ = object ? Handle<Object>(object->shared_from_this()) : Handle<Object>();
}

Object* Runtime::focus() const { return focus_.get().get(); }

void Runtime::processInput() {
    // The queue is moved out first, so touches queued by a listener wait for the next frame. All
    // touches go before all keys, whatever order they came in.
    auto touches = std::move(touches_);
    touches_.clear();
    for (const auto& t : touches) deliverTouch(t);
    auto keys = std::move(keys_);
    keys_.clear();
    for (const auto& k : keys) deliverKey(k);
}

namespace {

// Objects under the point with a touch listener, topmost first.
void collectHits(Object& o, float x, float y, float parentAlpha, std::vector<ObjectPtr>& out) {
    if (!o.visible) return;
    const float a = parentAlpha * o.alpha;
    if (a <= 0) return;
    if (auto* g = dynamic_cast<Group*>(&o)) {
        const std::size_t before = out.size();
        const auto& kids = g->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) collectHits(**it, x, y, a, out);
        // A group is hit through a hit child or by its own bounds, and it follows its children in
        // the list, so a child can answer before it.
        if (o.hasTouchListener() && (out.size() > before || g->contains(x, y))) out.push_back(o.shared_from_this());
        return;
    }
    if (o.hasTouchListener() && o.contains(x, y)) out.push_back(o.shared_from_this());
}

}  // namespace

void Runtime::deliverTouch(const QueuedTouch& t) {
    // Single touch: a second press while one is down is ignored, as are
    // moves and releases with no touch under way.
    if (t.phase == Phase::Began) {
        if (touchDown_) return;
        touchDown_ = true;
        touchStartX_ = t.x, touchStartY_ = t.y;
    } else if (!touchDown_) {
        return;
    }
    const bool ends = t.phase == Phase::Ended || t.phase == Phase::Cancelled;
    TouchEvent ev{t.phase, t.x, t.y, touchStartX_, touchStartY_, nullptr};
    // The overlay is asked first, even in mid-touch: if a picker opens while a stage object is
    // pressed, the release goes to the overlay and the focus is dropped here. touchDown_ has to be
    // cleared on this path too, or every later press would be ignored.
    if (offerToOverlay(ev, &OverlayInput::touch)) {
        if (ends) touchDown_ = false, focus_ = {};
        return;
    }
    // No stage listener hears a touch while scenes change, but its end is still noted.
    if (scenes_->changing()) {
        if (ends) touchDown_ = false, focus_ = {};
        return;
    }
    if (auto f = focus_.get()) {
        ev.target = f.get();
        if (f->hasTouchListener()) {
            // Copied, so a listener that replaces or removes itself does not destroy the function
            // being run.
            auto fn = f->touchListener();
            fn(ev);
        }
    } else {
        std::vector<ObjectPtr> hits;
        collectHits(*stage_, t.x, t.y, 1, hits);
        for (auto& h : hits) {
            // A listener called earlier in this loop may have removed this object or its listener.
            if (h->removed() || !h->hasTouchListener()) continue;
            ev.target = h.get();
            auto fn = h->touchListener();
            if (fn(ev)) break;
            if (focus_.get()) break;  // a listener that took the focus owns the touch
        }
    }
    if (ends) {
        touchDown_ = false;
        focus_ = {};
    }
}

int Runtime::addOverlayInput(OverlayInput input) {
    // Read before the move, as the order in which arguments are evaluated is not fixed.
    const int rank = input.rank;
    return overlayInputs_.add(std::move(input), rank);
}

void Runtime::removeOverlayInput(int id) { overlayInputs_.remove(id); }

// hook names the member to call, so touches and keys share one walk; an input with that hook empty
// is passed by.
template <class Event, class Hook>
bool Runtime::offerToOverlay(const Event& event, Hook hook) {
    return overlayInputs_.offer([&](const OverlayInput& input) {
        const auto& fn = input.*hook;
        return fn && fn(event);
    });
}

void Runtime::deliverKey(const KeyEvent& k) {
    if (offerToOverlay(k, &OverlayInput::key)) return;
    const bool handled =
        keyHandlers_.offer([&](const std::function<bool(const KeyEvent&)>& fn) { return fn(k); }, true);
    // An unhandled press of the back key does what the platform does: it leaves the app.
    if (!handled && k.keyName == "back" && k.down) requestExit();
}

// ---- sounds ----

int Runtime::loadSound(const std::string& file, Dir dir) {
    const std::string path = resolveFile(file, dir, false);
    const int id = backend_->loadSound(path);
    if (id <= 0) {
        reportError("cannot load sound '" + file + "'");
        return 0;
    }
    soundFiles_[id] = file;
    return id;
}

void Runtime::playSound(int id) {
    auto it = soundFiles_.find(id);
    if (it == soundFiles_.end()) return;
    played_.push_back(PlayedSound{it->second, frame_});
    backend_->playSound(id);
}

void Runtime::stopAllSounds() { backend_->stopAllSounds(); }

void Runtime::releaseSound(int id) {
    // Erasing first means a second release of the same id stops here and does not reach the
    // backend.
    if (soundFiles_.erase(id)) backend_->releaseSound(id);
}

// ---- images ----

std::string Runtime::resolveFile(const std::string& file, Dir dir, bool variant) const {
    namespace fs = std::filesystem;
    const fs::path base = dir == Dir::Resource ? directories().resource : dirPath(dir);
    if (variant) {
        // The variant the screen asks for, then each smaller one, then the plain file.
        for (const auto& n : variantNames(file, fit_.factor, options_.content.imageVariants)) {
            // The error_code form reports a missing or unreadable path as false instead of
            // throwing.
            std::error_code ec;
            if (fs::is_regular_file(base / n, ec)) return (base / n).string();
        }
    }
    return (base / file).string();
}

std::optional<Bitmap> Runtime::loadPicture(const std::filesystem::path& path, const PictureRequest& request,
                                           std::string* refusal) {
    PictureRequest bounded = request;
    const int largest = backend_->maxTextureSize();
    // No request gets past what the backend can hold as a texture: 0 becomes that limit, a smaller
    // bound stays.
    if (bounded.largest <= 0 || bounded.largest > largest) bounded.largest = largest;
    return backend_->decodeImage(path.string(), bounded, refusal);
}

bool Runtime::pictureReadable(const std::string& file, Dir dir) {
    // The file is really decoded, but asking for 1 x 1 lets the decoder take its largest step, so
    // the test can cost less than a full-size load.
    return loadPicture(resolveFile(file, dir, false), PictureRequest{1, 1, 0}).has_value();
}

PictureRequest Runtime::pictureRequest(float width, float height, float drawnScale, Dir dir) const {
    // An empty request means full size, which is also what loadTexture() needs in order to share a
    // resource. The negated test catches a NaN scale too.
    if (dir == Dir::Resource || !(drawnScale > 0)) return {};
    const float pixelsPerUnit = fit_.factor * drawnScale;
    auto pixels = [pixelsPerUnit](float units) {
        // 100.2 units at 1.5 pixels each make 150.3, rounded up to 151. A result below 1, NaN or
        // too large for an int gives 0, no demand on that side.
        const float p = std::ceil(units * pixelsPerUnit);
        return p >= 1 && p < 1e9f ? static_cast<int>(p) : 0;
    };
    return {pixels(width), pixels(height), 0};
}

std::pair<int, int> Runtime::shownPixels(float width, float height, float drawnScale) const {
    const bool scaledDown = drawnScale > 0 && drawnScale < 1;
    const float shown = fit_.factor * (scaledDown ? drawnScale : 1.0f);
    const auto pixels = [shown, scaledDown](float units) {
        return std::max(1, static_cast<int>(scaledDown ? units * shown + 1e-3f : std::lround(units * shown)));
    };
    return {pixels(width), pixels(height)};
}

void Runtime::reportUnloadedPicture(const std::string& what, const std::string& file, Dir dir,
                                    const std::string& refusal) {
    const std::string message = "cannot load " + what + " '" + file + "'" + (refusal.empty() ? "" : ": " + refusal);
    if (dir == Dir::Resource) {
        reportError(message);
    } else {
        warnOnce(message);
    }
}

std::optional<Bitmap> Runtime::decodeFile(const std::string& file, Dir dir, bool variant, const PictureRequest& request,
                                          std::string* refusal) {
    const std::string path = resolveFile(file, dir, variant);
    // Only full-size pictures are looked for here, under the size 0 x 0 that decodeFileAhead()
    // asks for.
    if (ahead_ && request.width <= 0 && request.height <= 0)
        if (auto decoded = ahead_->takePicture(path, 0, 0)) return decoded;
    return loadPicture(path, request, refusal);
}

std::shared_ptr<Texture> Runtime::makeTexture(const Bitmap& bitmap) {
    if (bitmap.empty()) return nullptr;
    const int id = backend_->createTexture(bitmap);
    if (id <= 0) return nullptr;
    return std::make_shared<Texture>(backend_, id, bitmap.width, bitmap.height);
}

std::shared_ptr<Texture> Runtime::loadTexture(const std::string& file, Dir dir, const PictureRequest& request,
                                              std::string* refusal) {
    const std::string path = resolveFile(file, dir, true);
    // Resource pictures are shared while in use; saved photos change, so they are read afresh.
    const bool share = dir == Dir::Resource && request.width <= 0 && request.height <= 0;
    if (share) {
        // textures_ holds weak references: a picture in use is shared, one no longer held is
        // loaded again and its entry overwritten.
        auto it = textures_.find(path);
        if (it != textures_.end())
            if (auto t = it->second.lock()) return t;
    }
    auto bmp = loadPicture(path, request, refusal);
    if (!bmp) return nullptr;
    auto tex = makeTexture(*bmp);
    if (tex && share) textures_[path] = tex;
    return tex;
}

namespace {
std::string shownKey(const std::string& path, int pixelWidth, int pixelHeight) {
    return path + "#" + std::to_string(pixelWidth) + "x" + std::to_string(pixelHeight);
}
}  // namespace

std::optional<Bitmap> Runtime::decodeShownAt(const std::string& file, Dir dir, int pixelWidth, int pixelHeight,
                                             std::string* refusal) {
    const std::string path = resolveFile(file, dir, true);
    auto bmp = ahead_ ? ahead_->takePicture(path, pixelWidth, pixelHeight) : std::nullopt;
    if (!bmp) bmp = loadPicture(path, PictureRequest{pixelWidth, pixelHeight, 0}, refusal);
    if (bmp && bmp->width > pixelWidth && bmp->height > pixelHeight) *bmp = shrunk(*bmp, pixelWidth, pixelHeight);
    return bmp;
}

std::shared_ptr<Texture> Runtime::loadTextureShownAt(const std::string& file, Dir dir, int pixelWidth,
                                                     int pixelHeight) {
    const std::string key = shownKey(resolveFile(file, dir, true), pixelWidth, pixelHeight);
    const bool share = dir == Dir::Resource;
    if (share) {
        auto it = textures_.find(key);
        if (it != textures_.end())
            if (auto t = it->second.lock()) return t;
    }
    std::shared_ptr<Texture> tex;
    if (auto made = texturesMade_.find(key); share && made != texturesMade_.end()) {
        tex = std::move(made->second);
        texturesMade_.erase(made);
    } else {
        auto bmp = decodeShownAt(file, dir, pixelWidth, pixelHeight);
        if (!bmp) return nullptr;
        tex = makeTexture(*bmp);
    }
    if (tex && share) textures_[key] = tex;
    return tex;
}

void Runtime::decodeShownAhead(const std::string& file, float width, float height, float drawnScale) {
    const auto [pixelWidth, pixelHeight] = shownPixels(width, height, drawnScale);
    const std::string path = resolveFile(file, Dir::Resource, true);
    const std::string key = shownKey(path, pixelWidth, pixelHeight);
    // Made already, and not taken yet or still in use.
    if (texturesMade_.count(key)) return;
    if (auto it = textures_.find(key); it != textures_.end() && !it->second.expired()) return;
    decodeAhead(file, Dir::Resource, pixelWidth, pixelHeight);
    if (std::none_of(texturesToMake_.begin(), texturesToMake_.end(),
                     [&](const TextureToMake& t) { return t.key == key; }))
        texturesToMake_.push_back({key, path, pixelWidth, pixelHeight});
}

// The first picture waiting to be made into a texture, once the worker has
// decoded it (the worker decodes in the order asked). One a frame: a large
// picture's texture takes a good part of a frame on the software renderer.
void Runtime::makeTextureAhead() {
    if (texturesToMake_.empty() || !ahead_) return;
    const TextureToMake next = texturesToMake_.front();
    if (!ahead_->pictureDone(next.path, next.width, next.height)) return;
    texturesToMake_.erase(texturesToMake_.begin());
    // Gone when a loader took it first, or it could not be decoded: the loader reports that.
    if (auto picture = ahead_->takePicture(next.path, next.width, next.height))
        if (auto tex = makeTexture(*picture)) texturesMade_[next.key] = std::move(tex);
}

void Runtime::decodeAhead(const std::string& file, Dir dir, int pixelWidth, int pixelHeight) {
    // Made on first use. It works with *backend_, which is one reason the destructor stops it
    // before anything else.
    if (!ahead_) ahead_ = std::make_unique<DecodeAhead>(*backend_);
    ahead_->picture(resolveFile(file, dir, true), pixelWidth, pixelHeight);
}

void Runtime::decodeFileAhead(const std::string& file, Dir dir, bool variant) {
    if (!ahead_) ahead_ = std::make_unique<DecodeAhead>(*backend_);
    ahead_->picture(resolveFile(file, dir, variant), 0, 0);
}

void Runtime::decodeMaskAhead(const std::string& file, Dir dir) {
    if (!ahead_) ahead_ = std::make_unique<DecodeAhead>(*backend_);
    ahead_->mask(resolveFile(file, dir, false));
}

std::shared_ptr<const Mask> Runtime::takeMaskDecodedAhead(const std::string& file, Dir dir) {
    return ahead_ ? ahead_->takeMask(resolveFile(file, dir, false)) : nullptr;
}

std::size_t Runtime::decodingAhead() const { return ahead_ ? ahead_->waiting() : 0; }

void Runtime::waitForDecodingAhead() {
    if (ahead_) ahead_->waitUntilDone();
}

void Runtime::forgetDecodedAhead() {
    if (ahead_) ahead_->forget();
    texturesToMake_.clear();
    texturesMade_.clear();
}

void Runtime::reportError(const std::string& message) {
    ++errors_;
    std::fprintf(stderr, "jigwell: %s\n", message.c_str());
}

// ---- render ----

void Runtime::advanceSprites(Object& o) {
    // Visibility is not asked, so hidden sprites are advanced too.
    if (o.kind == Kind::Sprite) static_cast<Sprite&>(o).advance(nowMs());
    if (auto* g = dynamic_cast<Group*>(&o))
        for (const auto& k : g->children()) advanceSprites(*k);
}

void Runtime::drawObject(DrawContext& ctx, Object& o, const Affine& parent, float parentAlpha) {
    if (!o.visible) return;
    const float a = parentAlpha * o.alpha;
    if (a <= 0) return;
    // A text's size, which places it about its anchor, follows its words.
    if (o.kind == Kind::Text) static_cast<Text&>(o).measure();
    const Affine world = parent * localTransform(o);
    if (!layers_.empty())
        if (auto it = layers_.find(&o); it != layers_.end() && drawLayer(ctx, it->second, o, world, a)) return;
    drawObjectAndChildren(ctx, o, world, a);
}

void Runtime::drawObjectAndChildren(DrawContext& ctx, Object& o, const Affine& world, float a) {
    o.draw(ctx, world, a);
    if (auto* g = dynamic_cast<Group*>(&o)) {
        const auto kids = g->children();
        for (const auto& k : kids) drawObject(ctx, *k, world, a);
    }
}

void Runtime::drawAsLayers(const std::vector<const Group*>& groups) {
    std::map<const Object*, Layer> layers;
    for (const Group* g : groups) {
        if (!g) continue;
        auto it = layers_.find(g);
        layers[g] = it != layers_.end() ? std::move(it->second) : Layer{};
    }
    layers_ = std::move(layers);
}

// Brings the layer up to date with its group's objects and draws it; false
// when the backend has no layer to give, so the group is drawn as any other.
bool Runtime::drawLayer(DrawContext& ctx, Layer& layer, Object& o, const Affine& world, float alpha) {
    // A layer too faint to change a pixel is not drawn, nor brought up to
    // date; a group still shown at full strength is drawn as it was, until
    // it first fades.
    if (alpha * 255 < 0.5f) return true;
    if (!layer.drawn && alpha * 255 >= 254.5f) return false;
    updateLayer(layer, o, world, ctx.drewNothing());
    if (!layer.target) return false;
    ctx.drawOverOutput(*layer.target, alpha);
    return true;
}

// Makes the layer's texture when there is none of the output's size and
// kind, and draws into it what changed of the group's objects.
void Runtime::updateLayer(Layer& layer, Object& o, const Affine& world, bool opaque) {
    const int w = backend_->outputWidth(), h = backend_->outputHeight();
    if (!layer.target || layer.target->width() != w || layer.target->height() != h || layer.opaque != opaque) {
        layer.drawn.reset();
        layer.opaque = opaque;
        layer.target = makeLayerTarget(opaque);
    }
    if (!layer.target) return;
    std::vector<RecordedDraw> draws;
    DrawContext inner(*backend_, fit_, &draws);
    drawObjectAndChildren(inner, o, world, 1);
    if (drawIntoLayer(*layer.target, std::move(draws), layer.drawn)) layerRedrawn_ = true;
}

// A texture of the output's size to draw into; nullptr when the backend has none.
std::shared_ptr<Texture> Runtime::makeLayerTarget(bool opaque) {
    const int w = backend_->outputWidth(), h = backend_->outputHeight();
    const int id = backend_->createTarget(w, h, opaque);
    return id > 0 ? std::make_shared<Texture>(backend_, id, w, h) : nullptr;
}

// Draws into the target what of `draws` changed over `drawn`, what it holds
// (a layer has no still layer of its own); false when nothing changed.
bool Runtime::drawIntoLayer(const Texture& target, std::vector<RecordedDraw> draws, std::optional<DrawnFrame>& drawn) {
    const auto areas = areasToDraw(draws, drawn);
    if (areas && areas->empty()) return false;
    backend_->drawInto(target.id());
    drawAreas(draws, areas, nullptr);
    backend_->drawInto(0);
    drawn = DrawnFrame{backend_->outputWidth(), backend_->outputHeight(), std::move(draws)};
    return true;
}

std::vector<RecordedDraw> Runtime::recordFrame(bool withOverlay) {
    std::vector<RecordedDraw> frame;
    DrawContext ctx(*backend_, fit_, &frame);
    drawObject(ctx, *stage_, Affine{}, 1);
    if (withOverlay) drawObject(ctx, *overlay_, Affine{}, 1);
    return frame;
}

void Runtime::keepDrawn(std::vector<RecordedDraw> frame) {
    // lastFrame_ describes what the backend's kept picture contains, at the output size it was
    // drawn for, while shownFrame_ is what show() last presented. A screenshot renews only the
    // first.
    if (backend_->keepsFrame())
        lastFrame_ = DrawnFrame{backend_->outputWidth(), backend_->outputHeight(), std::move(frame)};
}

void Runtime::drawFrame(bool withOverlay) {
    std::vector<RecordedDraw> frame = recordFrame(withOverlay);
    drawChanges(frame);
    keepDrawn(std::move(frame));
}

// Beyond this share of the output, one whole frame costs less than its parts.
constexpr double kMostChangedShare = 0.6;

// A renderer that clips its blits blends on the CPU, and each area it redraws
// pays again for every layer beneath what changed there (a board, its faint
// help picture, its frame, the placed pieces). The draws that have stayed
// the same for a second are drawn into a layer of their own, kept up to date
// by areas as the others are, and the layer is drawn in their place: one
// opaque copy. A draw joins it only if no draw that is not in it comes
// before it and overlaps it, so the layer under the rest is pixel for pixel
// the frame. What changes every few frames (the pieces of the tray, the
// pieces flying in) stays out, or the layer would be drawn again as often.
constexpr std::size_t kFewestStillDraws = 3;
constexpr std::size_t kFramesToBeStill = 30;

void Runtime::followStillDraws(const std::vector<RecordedDraw>& frame) {
    std::vector<std::size_t> ages(frame.size(), 0);
    if (lastFrame_) {
        const std::vector<int> match = matchedDraws(lastFrame_->draws, frame);
        for (std::size_t i = 0; i < frame.size(); ++i)
            if (match[i] >= 0 && static_cast<std::size_t>(match[i]) < drawAges_.size())
                ages[i] = drawAges_[static_cast<std::size_t>(match[i])] + 1;
    }
    drawAges_ = std::move(ages);
}

std::vector<bool> Runtime::stillDraws(const std::vector<RecordedDraw>& frame) const {
    std::vector<bool> still(frame.size(), false);
    // On a GPU, redrawing is cheap.
    if (!backend_->keepsFrame() || !backend_->blendsOnCpu()) return still;
    std::vector<PixelRect> movingBefore;
    std::size_t count = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const PixelRect bounds = drawBounds(frame[i].command);
        bool joins = i < drawAges_.size() && drawAges_[i] >= kFramesToBeStill;
        for (std::size_t k = 0; joins && k < movingBefore.size(); ++k) joins = !intersects(movingBefore[k], bounds);
        if (joins)
            still[i] = true, ++count;
        else
            movingBefore.push_back(bounds);
    }
    if (count < kFewestStillDraws) still.assign(frame.size(), false);
    return still;
}

// Brings the still layer up to date with the frame's still draws; false
// when there is none (too few, or no layer to be had).
bool Runtime::updateStillLayer(const std::vector<RecordedDraw>& frame, const std::vector<bool>& still) {
    std::vector<RecordedDraw> draws;
    for (std::size_t i = 0; i < frame.size(); ++i)
        if (still[i]) draws.push_back(frame[i]);
    if (draws.empty()) {
        stillLayer_ = {};
        return false;
    }
    const int w = backend_->outputWidth(), h = backend_->outputHeight();
    if (!stillLayer_.target || stillLayer_.target->width() != w || stillLayer_.target->height() != h) {
        stillLayer_ = {};
        stillLayer_.target = makeLayerTarget(true);
        if (!stillLayer_.target) return false;
    }
    drawIntoLayer(*stillLayer_.target, std::move(draws), stillLayer_.drawn);
    return true;
}

// The frame's draws, or in `area` those that meet it; the still layer, if
// given, stands in for the draws it holds.
void Runtime::drawAll(const std::vector<RecordedDraw>& frame, const PixelRect* area, const std::vector<bool>* still) {
    if (still) {
        DrawCommand copy;
        copy.srcW = copy.dstW = static_cast<float>(stillLayer_.target->width());
        copy.srcH = copy.dstH = static_cast<float>(stillLayer_.target->height());
        backend_->draw(stillLayer_.target->id(), copy);
    }
    for (std::size_t i = 0; i < frame.size(); ++i)
        if ((!still || !(*still)[i]) && (!area || intersects(drawBounds(frame[i].command), *area)))
            backend_->draw(frame[i].texture, frame[i].command);
}

// The whole frame (no areas), or each area cleared and drawn again.
void Runtime::drawAreas(const std::vector<RecordedDraw>& frame, const std::optional<std::vector<PixelRect>>& areas,
                        const std::vector<bool>* still) {
    if (!areas) {
        backend_->beginFrame(0, 0, 0);
        drawAll(frame, nullptr, still);
        return;
    }
    for (const PixelRect& area : *areas) {
        backend_->beginArea(area, 0, 0, 0);
        drawAll(frame, &area, still);
        backend_->endArea();
    }
}

// The areas of the output (or a layer) to draw again over `before`, what it
// holds; none when nothing changed, nullopt when the whole is drawn again.
std::optional<std::vector<PixelRect>> Runtime::areasToDraw(const std::vector<RecordedDraw>& frame,
                                                          const std::optional<DrawnFrame>& before) {
    const int w = backend_->outputWidth(), h = backend_->outputHeight();
    if (!before || before->width != w || before->height != h) return std::nullopt;
    auto areas = changedAreas(before->draws, frame, w, h,
                              [this](const DrawCommand& c) { return backend_->clipsExactly(c); });
    double changed = 0;
    for (const PixelRect& a : areas) changed += static_cast<double>(a.w) * a.h;
    if (changed > kMostChangedShare * w * h) return std::nullopt;
    return areas;
}

void Runtime::drawChanges(const std::vector<RecordedDraw>& frame) {
    followStillDraws(frame);
    // A layer drawn again changes what its one draw shows.
    const bool keeps = backend_->keepsFrame() && !layerRedrawn_;
    const auto areas = areasToDraw(frame, keeps ? lastFrame_ : std::nullopt);
    if (areas && areas->empty()) return;
    const std::vector<bool> still = stillDraws(frame);
    const bool layered = updateStillLayer(frame, still);
    drawAreas(frame, areas, layered ? &still : nullptr);
}

void Runtime::show(std::vector<RecordedDraw> frame) {
    drawChanges(frame);
    layerRedrawn_ = false;
    backend_->endFrame();
    shownFrame_ = DrawnFrame{backend_->outputWidth(), backend_->outputHeight(), frame};
    keepDrawn(std::move(frame));
}

void Runtime::render() { show(recordFrame(true)); }

bool Runtime::renderIfChanged() {
    const int w = backend_->outputWidth(), h = backend_->outputHeight();
    std::vector<RecordedDraw> frame = recordFrame(true);
    if (!layerRedrawn_ && shownFrame_ && shownFrame_->width == w && shownFrame_->height == h &&
        changedAreas(shownFrame_->draws, frame, w, h).empty())
        return false;
    show(std::move(frame));
    return true;
}

// Read before the frame is shown: a shown frame's pixels are undefined on
// accelerated renderers.
Bitmap Runtime::screenshot() {
    // Goes through drawFrame() and not show(), so shownFrame_ stays as show() left it.
    drawFrame(true);
    Bitmap shot = backend_->readPixels(0, 0, backend_->outputWidth(), backend_->outputHeight());
    backend_->endFrame();
    return shot;
}

}  // namespace eng
