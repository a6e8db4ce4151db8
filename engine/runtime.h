#pragma once
// The runtime: the one object the app starts with. It owns the backend, the
// stage, the frame loop (input, timers, tweens, per-frame listeners, late
// updates, render), the scene manager, sounds, the image cache and the
// state of the engine's services. Scenes register through their Scope
// (engine/scope.h), which ends what they registered with them.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/backend.h"
#include "engine/callbacks.h"
#include "engine/content.h"
#include "engine/display.h"
#include "engine/fit.h"
#include "engine/picture.h"
#include "engine/framediff.h"

namespace eng {

class SceneManager;
class DecodeAhead;

// A picture held by the backend; freed when the last object showing it goes.
class Texture {
public:
    Texture(std::weak_ptr<Backend> backend, int id, int width, int height)
        : backend_(std::move(backend)), id_(id), width_(width), height_(height) {}
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    int id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    std::weak_ptr<Backend> backend_;
    int id_, width_, height_;
};

// Maps an object's own units to content units: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Affine operator*(const Affine& o) const;
    void apply(float x, float y, float& ox, float& oy) const;
    bool invert(Affine& out) const;
};
// The object's own transform within its parent.
Affine localTransform(const Object& o);
Affine worldTransform(const Object& o);

// What an object uses to draw itself.
class DrawContext {
public:
    // Draws go to `record` when given, for the runtime to draw afterwards.
    DrawContext(Backend& backend, const Fit& fit, std::vector<RecordedDraw>* record = nullptr)
        : backend_(backend), fit_(fit), record_(record) {}
    // Draws the texture's pixel rectangle onto the rectangle (lx, ly, lw, lh)
    // of the object's own units.
    void drawTexture(const Texture& texture, float srcX, float srcY, float srcW, float srcH, float lx,
                     float ly, float lw, float lh, const Affine& world, Color tint, float alpha,
                     Blend blend = Blend::Normal);
    const Fit& fit() const { return fit_; }
    Backend& backend() { return backend_; }
    // Draws the texture over the whole output, a texture pixel to a device pixel.
    void drawOverOutput(const Texture& texture, float alpha);
    // Whether nothing was drawn yet in the frame being recorded.
    bool drewNothing() const { return record_ && record_->empty(); }

private:
    Backend& backend_;
    const Fit& fit_;
    std::vector<RecordedDraw>* record_;
};

struct KeyEvent {
    std::string keyName;  // "back" for the hardware back key
    bool down = false;
};

struct TweenSpec {
    std::optional<float> alpha, rotation, x, y, xScale, yScale;
    double time = 500;  // ms
    double delay = 0;   // ms
    std::function<void()> onComplete;
};

struct PlayedSound {
    std::string file;
    int frame = 0;
};

struct RuntimeOptions {
    int width = 0, height = 0;  // window in device pixels
    bool headless = false;
    double clockSeconds = 1767225600;  // 2026-01-01 00:00:00 UTC
    ContentConfig content;             // from the game
    std::string language;              // the interface language; texts choose their font by it
};

class Runtime {
public:
    Runtime(std::shared_ptr<Backend> backend, const RuntimeOptions& options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The running app's runtime; the engine's free functions use it.
    static Runtime& current();
    static bool exists();

    Backend& backend() { return *backend_; }
    const RuntimeOptions& options() const { return options_; }
    const ContentConfig& content() const { return options_.content; }
    float contentWidth() const { return options_.content.width; }
    float contentHeight() const { return options_.content.height; }
    double frameMs() const { return 1000.0 / options_.content.framesPerSecond; }
    // The interface language; texts choose their font file by it.
    void setLanguage(const std::string& language) { options_.language = language; }
    FontChoice fontFor(const std::string& fontName) const;
    Group& stage() { return *stage_; }
    // Drawn above the stage and above scene changes; takes touches first.
    Group& overlay() { return *overlay_; }
    SceneManager& scenes() { return *scenes_; }

    // Screen fitting; resizing works the fit out anew.
    const Fit& fit() const { return fit_; }
    float contentScale() const { return fit_.contentScale(); }
    void resize(int width, int height);

    // Time: frames since launch, and the game clock in ms (frame * frameMs).
    int frame() const { return frame_; }
    double nowMs() const { return frame_ * frameMs(); }
    // Wall-clock seconds since the epoch as the game sees them.
    double clockSeconds() const { return options_.clockSeconds + nowMs() / 1000.0; }

    // One frame: input, timers, tweens, per-frame listeners, late updates, render.
    void step(bool render = true);
    void stepFrames(int frames, bool render = true);
    // Draws the frame and shows it.
    void render();
    // The same, unless nothing that is drawn changed since the last frame
    // shown (by the frame-diff's measure) and the output was not exposed or
    // resized since: then nothing is drawn or shown. Returns whether it showed.
    bool renderIfChanged();
    // Draws the frame without showing it, so its pixels can be read back;
    // without the overlay it shows only what the game itself drew. Where the
    // backend keeps its last frame, only what changed since is drawn again.
    void drawFrame(bool withOverlay);
    // The next frame is drawn whole, and shown even if nothing changed.
    void redrawWhole() {
        lastFrame_.reset();
        shownFrame_.reset();
        for (auto& [group, layer] : layers_) layer.drawn.reset();
        stillLayer_.drawn.reset();
    }
    // The groups drawn as layers from now on, in place of their objects (the
    // scene manager's cross-fade; none ends it). A layer holds its group's
    // objects drawn at full opacity into a texture of the output's size,
    // kept from frame to frame and drawn again only where they changed, and
    // the frame shows it as one picture at the group's opacity (a layer that
    // nothing lies under is opaque, black where its group draws nothing, as
    // the cleared output is). Where the
    // backend has no layers, the groups are drawn as any other.
    void drawAsLayers(const std::vector<const Group*>& groups);

    // One-shot timers; ids above 0.
    int performWithDelay(double ms, std::function<void()> fn);
    void cancelTimer(int id);
    std::size_t timerCount() const { return timers_.size(); }

    // Registrations return ids above 0 for their removal. Each list may
    // change while it is being called (see CallbackList).
    int addFrameListener(std::function<void()> fn);
    void removeFrameListener(int id);
    std::size_t frameListenerCount() const { return frameListeners_.size(); }
    // Engine services that update after the per-frame listeners (alerts, the picker).
    int addLateUpdate(std::function<void()> fn);
    void removeLateUpdate(int id);
    std::size_t lateUpdateCount() const { return lateUpdates_.size(); }

    // Tweens hold the object weakly and end with it.
    int tween(const ObjectPtr& object, TweenSpec spec);  // 0 when the object is gone
    void cancelTween(int id);
    void cancelTweens(const Object* object);
    std::size_t tweenCount() const { return tweens_.size(); }

    // Input, in content units; takes effect at the next frame.
    void queueTouch(Phase phase, float x, float y);
    void queueInput(const InputEvent& event);  // device pixels, from the backend
    void setFocus(Object* object);
    Object* focus() const;
    // Key handlers, newest first: the first that takes a key (returns true)
    // ends it. An unhandled press of the back key leaves the app.
    int addKeyHandler(std::function<bool(const KeyEvent&)> fn);
    void removeKeyHandler(int id);
    std::size_t keyHandlerCount() const { return keyHandlers_.size(); }
    // The engine's own screens in the overlay (alerts, the photo picker) are
    // offered every touch and key before the scene, highest rank first; the
    // first that takes an event (returns true) ends it.
    struct OverlayInput {
        int rank = 0;
        std::function<bool(const TouchEvent&)> touch;
        std::function<bool(const KeyEvent&)> key;
    };
    int addOverlayInput(OverlayInput input);
    void removeOverlayInput(int id);

    // Sounds; the log records every play for tests and dumps.
    int loadSound(const std::string& file, Dir dir = Dir::Resource);
    void playSound(int id);
    void stopAllSounds();
    void releaseSound(int id);
    const std::vector<PlayedSound>& playedSounds() const { return played_; }
    std::size_t loadedSoundCount() const { return soundFiles_.size(); }

    // Pictures, all through the one loader (engine/picture.h), never larger
    // than the largest texture: nothing when the file is missing or refused,
    // and refusal (when not null) then says why.
    std::optional<Bitmap> loadPicture(const std::filesystem::path& path, const PictureRequest& request,
                                      std::string* refusal = nullptr);
    // Whether the loader takes the file at all, found at the smallest size.
    bool pictureReadable(const std::string& file, Dir dir);
    // What a picture drawn at width x height content units, at most drawnScale
    // times, needs on this screen. The game's own resources are made at the
    // sizes they are drawn, so they are always read whole.
    PictureRequest pictureRequest(float width, float height, float drawnScale, Dir dir) const;
    // The pixels one of the game's own pictures is kept at when drawn at
    // width x height content units, at most drawnScale times: its size at the
    // screen's pixel factor, scaled down to the whole pixels the renderer
    // gives the drawn size, never above its size at scale 1.
    std::pair<int, int> shownPixels(float width, float height, float drawnScale = 1) const;
    // Says that a picture could not be loaded: an error of the program for
    // the game's own resources, a warning for the user's pictures.
    void reportUnloadedPicture(const std::string& what, const std::string& file, Dir dir, const std::string& refusal);

    // Images: a texture for the file at the screen's variant; resource pictures
    // are shared while in use.
    std::shared_ptr<Texture> loadTexture(const std::string& file, Dir dir, const PictureRequest& request = {},
                                         std::string* refusal = nullptr);
    std::shared_ptr<Texture> makeTexture(const Bitmap& bitmap);
    std::optional<Bitmap> decodeFile(const std::string& file, Dir dir, bool variant,
                                     const PictureRequest& request = {}, std::string* refusal = nullptr);
    // The same, shrunk once to the device pixels it is shown at (pixelWidth x
    // pixelHeight at scale 1) when the variant holds more, so it is drawn as
    // a plain copy; shared by file and size while in use.
    std::shared_ptr<Texture> loadTextureShownAt(const std::string& file, Dir dir, int pixelWidth, int pixelHeight);
    // Pictures (at the size they are shown, as loadTextureShownAt makes them)
    // and masks decoded on a worker thread from now on, for a scene about to
    // be built; the loaders take them when they are asked for.
    void decodeAhead(const std::string& file, Dir dir, int pixelWidth, int pixelHeight);
    // A resource picture of width x height content units drawn at most at
    // drawnScale, at the pixel size newImage keeps it. Once decoded it is
    // made into its texture on a frame of the loop with no scene change under
    // way, one a frame, so the scene that shows it makes none of its own.
    void decodeShownAhead(const std::string& file, float width, float height, float drawnScale = 1);
    // The picture at exactly pixelWidth x pixelHeight where it holds more:
    // decoded ahead at that size (decodeAhead), else decoded now as the
    // worker would have. nullopt when it cannot be read.
    std::optional<Bitmap> decodeShownAt(const std::string& file, Dir dir, int pixelWidth, int pixelHeight,
                                        std::string* refusal = nullptr);
    void decodeMaskAhead(const std::string& file, Dir dir = Dir::Resource);
    void decodeFileAhead(const std::string& file, Dir dir, bool variant);  // for decodeFile
    std::shared_ptr<const Mask> takeMaskDecodedAhead(const std::string& file, Dir dir);
    // Files asked for ahead and not decoded yet.
    std::size_t decodingAhead() const;
    // Drops what was decoded ahead and not taken, and what waits to be.
    void forgetDecodedAhead();
    // Returns once every file asked for ahead is decoded.
    void waitForDecodingAhead();
    std::string resolveFile(const std::string& file, Dir dir, bool variant) const;

    // Errors that a person should see: written to stderr and counted.
    void reportError(const std::string& message);
    int errorCount() const { return errors_; }

    void requestExit() { exitRequested_ = true; }
    bool exitRequested() const { return exitRequested_; }

    // The whole output, drawn afresh.
    Bitmap screenshot();

    // The state of a service (alerts, camera, links, particles, the game's
    // globals...), made on first use and freed with the runtime, so nothing
    // a service holds outlives it. The one way to keep state per runtime.
    template <class T>
    T& service() {
        auto& slot = services_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

private:
    struct Timer {
        int id;
        double due;
        std::function<void()> fn;
    };
    struct Tween {
        int id;
        Handle<Object> object;
        const Object* raw;
        TweenSpec spec;
        double start;
        std::optional<float> from[6];
        bool begun = false;
    };
    struct QueuedTouch {
        Phase phase;
        float x, y;
    };

    void processInput();
    template <class Event, class Hook>
    bool offerToOverlay(const Event& event, Hook hook);
    void deliverTouch(const QueuedTouch& t);
    void deliverKey(const KeyEvent& k);
    void runTimers();
    void runTweens();
    void drawObject(DrawContext& ctx, Object& o, const Affine& parent, float alpha);
    void drawObjectAndChildren(DrawContext& ctx, Object& o, const Affine& world, float alpha);
    struct Layer;
    bool drawLayer(DrawContext& ctx, Layer& layer, Object& o, const Affine& world, float alpha);
    void updateLayer(Layer& layer, Object& o, const Affine& world, bool opaque);
    std::vector<RecordedDraw> recordFrame(bool withOverlay);
    struct DrawnFrame;
    void drawChanges(const std::vector<RecordedDraw>& frame);
    std::optional<std::vector<PixelRect>> areasToDraw(const std::vector<RecordedDraw>& frame,
                                                      const std::optional<DrawnFrame>& before);
    std::shared_ptr<Texture> makeLayerTarget(bool opaque);
    bool drawIntoLayer(const Texture& target, std::vector<RecordedDraw> draws, std::optional<DrawnFrame>& drawn);
    void keepDrawn(std::vector<RecordedDraw> frame);
    void followStillDraws(const std::vector<RecordedDraw>& frame);
    std::vector<bool> stillDraws(const std::vector<RecordedDraw>& frame) const;
    bool updateStillLayer(const std::vector<RecordedDraw>& frame, const std::vector<bool>& still);
    void drawAll(const std::vector<RecordedDraw>& frame, const PixelRect* area, const std::vector<bool>* still);
    void drawAreas(const std::vector<RecordedDraw>& frame, const std::optional<std::vector<PixelRect>>& areas,
                   const std::vector<bool>* still);
    void show(std::vector<RecordedDraw> frame);
    void advanceSprites(Object& o);

    std::shared_ptr<Backend> backend_;
    RuntimeOptions options_;
    Fit fit_;
    GroupPtr stage_, overlay_;
    std::unique_ptr<SceneManager> scenes_;
    int frame_ = 0;
    int nextId_ = 1;
    std::vector<Timer> timers_;
    std::vector<Tween> tweens_;
    CallbackList<void()> frameListeners_, lateUpdates_;
    CallbackList<bool(const KeyEvent&)> keyHandlers_;
    Registry<OverlayInput> overlayInputs_;  // highest rank first
    std::vector<QueuedTouch> touches_;
    std::vector<KeyEvent> keys_;
    bool touchDown_ = false;
    float lastX_ = 0, lastY_ = 0;
    float touchStartX_ = 0, touchStartY_ = 0;
    Handle<Object> focus_;
    std::map<int, std::string> soundFiles_;
    std::vector<PlayedSound> played_;
    std::map<std::string, std::weak_ptr<Texture>> textures_;
    struct DrawnFrame {
        int width, height;
        std::vector<RecordedDraw> draws;
    };
    std::optional<DrawnFrame> lastFrame_;   // what the output holds, where it keeps it
    std::optional<DrawnFrame> shownFrame_;  // what render last showed
    struct Layer {
        std::shared_ptr<Texture> target;
        bool opaque = false;              // drawn first in the frame, over the cleared output
        std::optional<DrawnFrame> drawn;  // what the target holds
    };
    std::map<const Object*, Layer> layers_;
    bool layerRedrawn_ = false;  // a layer was drawn again since the last frame shown
    // The draws that stayed the same a while, drawn as one picture in their
    // place where blending costs the CPU.
    struct StillLayer {
        std::shared_ptr<Texture> target;
        std::optional<DrawnFrame> drawn;  // what the target holds
    };
    StillLayer stillLayer_;
    std::vector<std::size_t> drawAges_;  // per draw of the last frame, the frames it stayed the same
    std::unique_ptr<DecodeAhead> ahead_;   // made on first use; ends before the backend
    // Pictures decoded ahead at the size they are shown, to be made into
    // textures as frames allow, in the order asked; and the textures made of
    // them until a loader takes them. Keys as loadTextureShownAt's.
    struct TextureToMake {
        std::string key, path;
        int width, height;
    };
    std::vector<TextureToMake> texturesToMake_;
    std::map<std::string, std::shared_ptr<Texture>> texturesMade_;
    void makeTextureAhead();
    int errors_ = 0;
    bool exitRequested_ = false;
    std::map<std::type_index, std::shared_ptr<void>> services_;  // last member: freed first
};

// Shorthands over the current runtime, for game code.
inline Runtime& rt() { return Runtime::current(); }

}  // namespace eng
