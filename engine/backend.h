#pragma once
// What the engine needs of the machine: drawing, pictures, text, sound and
// input. engine/sdl implements it twice, windowed and headless.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "engine/picture.h"

namespace eng {

// How a picture is drawn over what lies below. Multiply takes pictures whose
// colours are premultiplied by their opacity: what lies below is multiplied
// by (1 - a + c), a the opacity and c the colour after tint and opacity. It
// darkens by the complement of c, and every renderer accepts it.
enum class Blend { Normal, Add, Subtract, Multiply };

struct DrawCommand {
    float srcX = 0, srcY = 0, srcW = 0, srcH = 0;  // texture pixels
    float dstX = 0, dstY = 0, dstW = 0, dstH = 0;  // device pixels, before rotation
    float angle = 0;                               // degrees clockwise about (dstX, dstY)
    bool flipX = false, flipY = false;
    float r = 1, g = 1, b = 1, a = 1;  // tint and opacity
    Blend blend = Blend::Normal;
};

// A rectangle of device pixels.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Input as the backend sees it; touch positions are device pixels.
struct InputEvent {
    // Exposed: what the output showed was lost (the window was uncovered, or
    // the renderer lost its targets) and must be drawn again.
    enum class Type { TouchBegan, TouchMoved, TouchEnded, TouchCancelled, Key, FocusLost, Resized, Exposed, Quit };
    Type type = Type::Quit;
    float x = 0, y = 0;
    std::string key;  // "back" for Escape and the Android back key, else SDL's key name
    bool down = false;
    int width = 0, height = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Output surface in device pixels.
    virtual int outputWidth() const = 0;
    virtual int outputHeight() const = 0;
    virtual int maxTextureSize() const = 0;

    // Textures: an id above 0, or 0 on failure.
    virtual int createTexture(const Bitmap& bitmap) = 0;
    virtual void destroyTexture(int id) = 0;

    virtual void beginFrame(float r, float g, float b) = 0;
    virtual void draw(int texture, const DrawCommand& command) = 0;
    virtual void endFrame() = 0;
    // Whether the output still holds the last frame when the next one begins,
    // so that a frame may redraw only what changed (a software surface does;
    // a window's buffers need not).
    virtual bool keepsFrame() const { return false; }
    // Whether the draw, cut short by an area, samples its picture exactly as
    // the whole draw does (a GPU's scissor does; a software blit that clips
    // its source rectangle may round it). Where not, an area takes in the
    // whole of every such scaled or turned draw it meets.
    virtual bool clipsExactly(const DrawCommand& command) const {
        (void)command;
        return false;
    }
    // Whether draws are blended on the CPU (a software renderer), so that
    // each pixel drawn again costs its share of the frame.
    virtual bool blendsOnCpu() const { return false; }
    // Clears the area to the colour and keeps every draw inside it until
    // endArea: a frame that keeps the last one redraws its changed areas so.
    virtual void beginArea(const PixelRect& area, float r, float g, float b) {
        (void)area;
        beginFrame(r, g, b);
    }
    virtual void endArea() {}
    // Layers: textures of the output's size that the engine draws into, to
    // show a whole scene as one picture. createTarget gives an id above 0
    // (destroyed by destroyTexture), or 0 where the renderer cannot draw
    // into textures. drawInto sends what follows (beginFrame, beginArea,
    // draw) to the layer, or to the output again with 0; a layer starts
    // transparent, keeps what was drawn into it, and its beginFrame and
    // beginArea clear to transparent whatever colour they are given. An
    // opaque layer has no transparency: it starts, and clears to, black, and
    // a renderer may blend it faster.
    virtual int createTarget(int width, int height, bool opaque) {
        (void)width, (void)height, (void)opaque;
        return 0;
    }
    virtual void drawInto(int target) { (void)target; }
    // The last drawn frame's pixels inside the rectangle (device pixels).
    virtual Bitmap readPixels(int x, int y, int w, int h) = 0;
    // Whether subtractive blending is available; where not, the particle
    // system draws a multiplying look instead.
    virtual bool supportsBlend(Blend blend) const = 0;

    // Pictures, decoded by the rules of engine/picture.h: nothing when the
    // file is refused, and refusal (when not null) then says why. decodeImage
    // may also be called from a worker thread, which calls workerEnds before it ends.
    virtual std::optional<Bitmap> decodeImage(const std::string& path, const PictureRequest& request,
                                              std::string* refusal) = 0;
    virtual void workerEnds() {}
    virtual bool savePng(const Bitmap& bitmap, const std::string& path) = 0;
    virtual bool saveJpeg(const Bitmap& bitmap, const std::string& path, int quality) = 0;

    // Text drawn with the given font file at a pixel size; white glyphs on
    // transparent, so the engine can tint it. Text in a right-to-left script
    // (rtlScript, e.g. "Arab"; empty for none) is shaped and ordered.
    virtual std::optional<Bitmap> renderText(const std::string& fontPath, int pixelSize,
                                             const std::string& text, const std::string& rtlScript) = 0;

    // Sounds: an id above 0, or 0 when the file cannot be loaded.
    virtual int loadSound(const std::string& path) = 0;
    virtual void playSound(int id) = 0;
    virtual void stopAllSounds() = 0;
    virtual void releaseSound(int id) = 0;

    virtual void pollEvents(std::vector<InputEvent>& out) = 0;
    virtual void openUrl(const std::string& url) = 0;
};

}  // namespace eng
