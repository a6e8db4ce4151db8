/*
 * Implements the Backend interface by delegation: a call made on the wrapper runs at once on the
 * same thread in the wrapped backend, and its result comes back unchanged. The wrapper holds no
 * state but the pointer to that backend, so texture, target and sound ids are the wrapped
 * backend's own.
 */
#pragma once
// A backend that hands every call to another one: the base of wrappers that
// watch or change a few of its calls (tests and benchmarks count and time them).
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend.h"

namespace eng {

// A subclass overrides only the calls it cares about. It sees the calls made through the wrapper,
// not those the wrapped backend makes on itself.
class ForwardingBackend : public Backend {
public:
    // inner must not be null: nothing checks it here, and every method dereferences it.
    explicit ForwardingBackend(std::shared_ptr<Backend> inner) : inner_(std::move(inner)) {}

    int outputWidth() const override { return inner_->outputWidth(); }
    int outputHeight() const override { return inner_->outputHeight(); }
    int maxTextureSize() const override { return inner_->maxTextureSize(); }
    // A subclass that hands out ids of its own must translate them back in draw and destroyTexture
    // too.
    int createTexture(const Bitmap& b) override { return inner_->createTexture(b); }
    void destroyTexture(int id) override { inner_->destroyTexture(id); }
    void beginFrame(float r, float g, float b) override { inner_->beginFrame(r, g, b); }
    void draw(int texture, const DrawCommand& c) override { inner_->draw(texture, c); }
    void endFrame() override { inner_->endFrame(); }
    bool keepsFrame() const override { return inner_->keepsFrame(); }
    bool clipsExactly(const DrawCommand& c) const override { return inner_->clipsExactly(c); }
    bool blendsOnCpu() const override { return inner_->blendsOnCpu(); }
    void beginArea(const PixelRect& area, float r, float g, float b) override { inner_->beginArea(area, r, g, b); }
    void endArea() override { inner_->endArea(); }
    int createTarget(int w, int h, bool opaque) override { return inner_->createTarget(w, h, opaque); }
    void drawInto(int target) override { inner_->drawInto(target); }
    Bitmap readPixels(int x, int y, int w, int h) override { return inner_->readPixels(x, y, w, h); }
    bool supportsBlend(Blend blend) const override { return inner_->supportsBlend(blend); }
    // refusal goes on as given, null included.
    std::optional<Bitmap> decodeImage(const std::string& path, const PictureRequest& request,
                                      std::string* refusal) override {
        return inner_->decodeImage(path, request, refusal);
    }
    void workerEnds() override { inner_->workerEnds(); }
    bool savePng(const Bitmap& b, const std::string& path) override { return inner_->savePng(b, path); }
    bool saveJpeg(const Bitmap& b, const std::string& path, int q) override { return inner_->saveJpeg(b, path, q); }
    std::optional<Bitmap> renderText(const std::string& font, int px, const std::string& text,
                                     const std::string& rtlScript) override {
        return inner_->renderText(font, px, text, rtlScript);
    }
    int loadSound(const std::string& path) override { return inner_->loadSound(path); }
    void playSound(int id) override { inner_->playSound(id); }
    void stopAllSounds() override { inner_->stopAllSounds(); }
    void releaseSound(int id) override { inner_->releaseSound(id); }
    void pollEvents(std::vector<InputEvent>& out) override { inner_->pollEvents(out); }
    void openUrl(const std::string& url) override { inner_->openUrl(url); }

protected:
    // Lets an override reach the wrapped backend; calling its own method again instead would
    // recurse without end. The reference is borrowed and must not outlive the wrapper.
    Backend& inner() { return *inner_; }

private:
    // Shared, so the wrapped backend lives at least as long as the wrapper.
    std::shared_ptr<Backend> inner_;
};

}  // namespace eng
