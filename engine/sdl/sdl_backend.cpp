#include "engine/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <fribidi.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/runtime.h"
#include "engine/turnedcopy.h"

namespace eng::sdl {

namespace {

// ---- pictures ----

Bitmap fromSurface(SDL_Surface* s) {
    // Straight into the bitmap when SDL can convert the pixels directly.
    if (!SDL_ISPIXELFORMAT_INDEXED(s->format->format) && !SDL_MUSTLOCK(s) && !SDL_HasColorKey(s)) {
        // The bitmap's rows are packed with no padding, so its pitch is w * 4 whatever the
        // surface's own pitch is. Indexed and colour-keyed surfaces are kept out because
        // SDL_ConvertPixels is told the pixel format only, and would know neither the palette nor
        // the key.
        Bitmap b(s->w, s->h);
        if (SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32,
                              b.rgba.data(), s->w * 4) == 0)
            return b;
    }
    // The slower way goes through a second surface, which lets SDL apply the palette or colour
    // key. It also serves when the direct conversion fails.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    Bitmap b;
    // A failed conversion gives an empty bitmap, not an exception.
    if (!rgba) return b;
    b = Bitmap(rgba->w, rgba->h);
    // Rows are copied one at a time because a surface's pitch may be larger than its width times
    // 4.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(b.pixel(0, y), static_cast<std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return b;
}

// The pixels are copied, so the surface does not depend on the bitmap afterwards. The caller must
// free it; null means SDL could not create it.
SDL_Surface* toSurface(const Bitmap& b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, b.width, b.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < b.height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch, b.pixel(0, y),
                    static_cast<std::size_t>(b.width) * 4);
    return s;
}

void initImageLibrary() {
    // The flag lets the backend's constructor and both save functions call this freely, in any
    // order; the library is set up on the first call.
    static bool done = false;
    if (!done) {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        done = true;
    }
}

// ---- text ----

std::string toUtf8(const FriBidiChar* s, int n) {
    // A code point takes at most 4 bytes in UTF-8, and one more byte holds the terminator: 3
    // characters get a buffer of 13 bytes.
    std::vector<char> buf(static_cast<std::size_t>(n) * 4 + 1);
    const FriBidiStrIndex len = fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, s, n, buf.data());
    return std::string(buf.data(), static_cast<std::size_t>(len));
}

}  // namespace

// Splits one line into runs of a single direction, listed from left to right as they appear on
// screen. The characters inside a run stay in reading order; renderText sets the font's direction
// for each run, and shaping then puts the glyphs the right way round.
std::vector<BidiRun> bidiRuns(const std::string& text) {
    // UTF-8 never has more code points than bytes, so the byte count is enough room. The extra
    // element keeps the buffer from being empty.
    std::vector<FriBidiChar> u(text.size() + 1);
    const FriBidiStrIndex n =
        fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, text.c_str(), static_cast<FriBidiStrIndex>(text.size()), u.data());
    std::vector<FriBidiCharType> types(static_cast<std::size_t>(n));
    std::vector<FriBidiBracketType> brackets(static_cast<std::size_t>(n));
    std::vector<FriBidiLevel> levels(static_cast<std::size_t>(n));
    fribidi_get_bidi_types(u.data(), n, types.data());
    // Bracket types are worked out from the bidi types, so the call above has to come first. They
    // let a pair of brackets take one common direction.
    fribidi_get_bracket_types(u.data(), n, types.data(), brackets.data());
    // The line's own first letter sets its direction: an English text in an
    // Arabic screen reads left to right, its full stop at its end. A line
    // with no letter at all reads right to left.
    FriBidiParType base = FRIBIDI_PAR_WRTL;
    // Zero signals failure; the whole text then comes back unsplit as one right-to-left run.
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data())) return {{text, true}};
    struct Span {
        int start, end;
        FriBidiLevel level;
    };
    // Neighbouring characters of equal level are joined into a half-open range [start, end) of
    // indexes into u.
    std::vector<Span> spans;
    for (int i = 0; i < n; ++i) {
        if (spans.empty() || spans.back().level != levels[static_cast<std::size_t>(i)])
            spans.push_back({i, i + 1, levels[static_cast<std::size_t>(i)]});
        else
            spans.back().end = i + 1;
    }
    // Reverse runs from the highest level down to the lowest odd one.
    int maxLevel = 0, minOdd = 127;
    // With no odd level minOdd stays at 127, above maxLevel, so the loop below does not run and
    // purely left-to-right text keeps its order.
    for (const auto& s : spans) {
        maxLevel = std::max(maxLevel, static_cast<int>(s.level));
        if (s.level % 2) minOdd = std::min(minOdd, static_cast<int>(s.level));
    }
    // Take Arabic A, a number N and Arabic B with levels 1, 2, 1. At level 2 N is reversed alone,
    // which changes nothing; at level 1 all three are reversed, giving B, N, A from left to right.
    for (int lv = maxLevel; lv >= minOdd && lv > 0; --lv) {
        for (std::size_t i = 0; i < spans.size();) {
            // The stretch from i up to j holds neighbouring spans at this level or higher. They
            // are reversed as a group, so order set up at a higher level is turned along with
            // them.
            if (spans[i].level >= lv) {
                std::size_t j = i;
                while (j < spans.size() && spans[j].level >= lv) ++j;
                std::reverse(spans.begin() + static_cast<std::ptrdiff_t>(i), spans.begin() + static_cast<std::ptrdiff_t>(j));
                i = j;
            } else {
                ++i;
            }
        }
    }
    std::vector<BidiRun> runs;
    // Odd levels read right to left, even ones left to right. start and end still index the text
    // in reading order, since only the spans were moved.
    for (const auto& s : spans) runs.push_back({toUtf8(u.data() + s.start, s.end - s.start), (s.level % 2) == 1});
    return runs;
}

namespace {

// ---- the backend ----

class SdlBackend final : public Backend {
public:
    explicit SdlBackend(const BackendOptions& o) : headless_(o.headless) {
        if (headless_) {
            if (SDL_Init(0) != 0) throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, o.width, o.height, 32, SDL_PIXELFORMAT_RGBA32);
            if (!surface_) throw std::runtime_error(std::string("SDL surface: ") + SDL_GetError());
            renderer_ = SDL_CreateSoftwareRenderer(surface_);
        } else {
            SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
            SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
            if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
                throw std::runtime_error(std::string("cannot open a display (") + SDL_GetError() +
                                         "); use --headless to run without one");
            // SDL falls back to drivers that show nothing; a window there would run unseen.
            const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
            if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
                SDL_Quit();
                throw std::runtime_error("no display found; use --headless to run without one");
            }
            Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
            if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                       o.height, flags);
            if (!window_) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
            SDL_SetWindowMinimumSize(window_, 240, 160);
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            // The device opens when the first sound is due, on a thread of its
            // own: a run that plays none neither waits for it to open nor to
            // close, and no frame waits while it opens.
            audioWanted_ = true;
        }
        if (!renderer_) throw std::runtime_error(std::string("SDL renderer: ") + SDL_GetError());
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        if (TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
        initImageLibrary();
        subtract_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE,
                                               SDL_BLENDOPERATION_REV_SUBTRACT, SDL_BLENDFACTOR_ZERO,
                                               SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
        probeSubtract();
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0)
            maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
        software_ = headless_ || (SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE));
        layersOk_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE);
        targetsOk_ = !headless_ && layersOk_;
    }

    ~SdlBackend() override {
        if (canvas_) SDL_DestroyTexture(canvas_);
        for (auto& [key, scaled] : scaledCopies_) SDL_DestroyTexture(scaled.texture);
        for (auto& [id, t] : textures_) SDL_DestroyTexture(t);
        for (auto& [key, f] : fonts_) TTF_CloseFont(f);
        for (auto& [id, sound] : sounds_)
            if (sound.chunk) Mix_FreeChunk(sound.chunk);
        if (opener_.joinable()) opener_.join();
        if (audioOpen_ || openerSucceeded_) Mix_CloseAudio();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
        if (window_) SDL_DestroyWindow(window_);
        TTF_Quit();
        SDL_Quit();
    }

    // Measured in output pixels, not window points, as is the height below. Canvas size and input
    // positions are based on the same figures.
    int outputWidth() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return w;
    }
    int outputHeight() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return h;
    }
    int maxTextureSize() const override { return maxTexture_; }

    int createTexture(const Bitmap& b) override {
        if (b.empty() || b.width > maxTexture_ || b.height > maxTexture_) return 0;
        // The software renderer blends a picture on its fast paths only when
        // it has the output's layout, and one with no alpha channel many times
        // faster when it is drawn faded; it copies that when it is not.
        const bool opaque = software_ && isOpaque(b);
        const Uint32 format = software_ ? outputLayout(opaque) : Uint32{SDL_PIXELFORMAT_RGBA32};
        SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, b.width, b.height);
        if (!t) return 0;
        if (!updateTexture(t, format, b)) {
            SDL_DestroyTexture(t);
            return 0;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        const int id = nextId_++;
        textures_[id] = t;
        if (opaque) opaque_.insert(id);
        return id;
    }

    void destroyTexture(int id) override {
        auto it = textures_.find(id);
        if (it == textures_.end()) return;
        if (it->second == layer_) drawInto(0);
        SDL_DestroyTexture(it->second);
        textures_.erase(it);
        opaque_.erase(id);
        forgetScaledCopies([id](const ScaledKey& key) { return key[0] == id; });
        picturePixels_.erase(id);
    }

    void beginFrame(float r, float g, float b) override {
        drawOnCanvas();
        setClearColour(r, g, b);
        SDL_RenderClear(renderer_);
    }

    int createTarget(int w, int h, bool opaque) override {
        if (!layersOk_ || w <= 0 || h <= 0 || w > maxTexture_ || h > maxTexture_) return 0;
        // A layer has the output's own layout, an opaque one without its
        // alpha: the software renderer copies it and blends it faded on its
        // fast paths only then, many times faster than across layouts.
        SDL_Texture* t = SDL_CreateTexture(renderer_, outputLayout(opaque), SDL_TEXTUREACCESS_TARGET, w, h);
        if (!t) return 0;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        const int id = nextId_++;
        textures_[id] = t;
        if (opaque && software_) opaque_.insert(id);
        // Transparent (or black) until something is drawn into it.
        SDL_Texture* before = layer_;
        layer_ = t;
        beginFrame(0, 0, 0);
        layer_ = before;
        drawOnCanvas();
        return id;
    }

    void drawInto(int target) override {
        auto it = textures_.find(target);
        layer_ = it != textures_.end() ? it->second : nullptr;
        drawOnCanvas();
    }

    void draw(int id, const DrawCommand& c) override {
        auto it = textures_.find(id);
        if (it == textures_.end()) return;
        SDL_Texture* t = it->second;
        SDL_SetTextureColorMod(t, toByte(c.r), toByte(c.g), toByte(c.b));
        SDL_SetTextureAlphaMod(t, toByte(c.a));
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        if (c.blend == Blend::Add) mode = SDL_BLENDMODE_ADD;
        if (c.blend == Blend::Subtract) mode = subtractOk_ ? subtract_ : SDL_BLENDMODE_BLEND;
        if (c.blend == Blend::Multiply) mode = SDL_BLENDMODE_MUL;
        if (mode == SDL_BLENDMODE_BLEND && toByte(c.a) == 255 && opaque_.count(id)) mode = SDL_BLENDMODE_NONE;
        if (SDL_SetTextureBlendMode(t, mode) != 0) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        const SDL_Rect src{static_cast<int>(c.srcX + 0.5f), static_cast<int>(c.srcY + 0.5f),
                           std::max(1, static_cast<int>(c.srcW + 0.5f)), std::max(1, static_cast<int>(c.srcH + 0.5f))};
        const SDL_FRect dst{c.dstX, c.dstY, c.dstW, c.dstH};
        const SDL_FPoint centre{0, 0};
        int flip = SDL_FLIP_NONE;
        if (c.flipX) flip |= SDL_FLIP_HORIZONTAL;
        if (c.flipY) flip |= SDL_FLIP_VERTICAL;
        const bool quarterTurn = std::fmod(std::fabs(c.angle), 90.0f) == 0.0f;
        if (software_ && area_ && c.angle == 0 && flip == SDL_FLIP_NONE && cutByArea(c) &&
            (static_cast<int>(c.dstW) != src.w || static_cast<int>(c.dstH) != src.h)) {
            drawScaledInArea(id, t, src, c);
            return;
        }
        if (software_ && !quarterTurn) {
            // The software renderer turns a copy through a full rotated
            // surface; as two triangles it samples nearest but is much faster.
            drawTurned(id, t, src, c);
            return;
        }
        // An unturned, unmirrored draw is a plain (scaled) copy; the software
        // renderer would take even that through its turning path.
        if (c.angle == 0 && flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, t, &src, &dst);
        else
            SDL_RenderCopyExF(renderer_, t, &src, &dst, c.angle, &centre, static_cast<SDL_RendererFlip>(flip));
    }

    void drawTurned(int id, SDL_Texture* t, const SDL_Rect& src, const DrawCommand& c) {
        if (drawTurnedOnSurface(id, t, c)) return;
        int tw = 1, th = 1;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        const float rad = c.angle * 3.14159265358979f / 180.0f;
        const float cs = std::cos(rad), sn = std::sin(rad);
        // Corners of the destination turned about its top-left corner.
        const SDL_FPoint p0{c.dstX, c.dstY};
        const SDL_FPoint p1{c.dstX + c.dstW * cs, c.dstY + c.dstW * sn};
        const SDL_FPoint p3{c.dstX - c.dstH * sn, c.dstY + c.dstH * cs};
        const SDL_FPoint p2{p1.x + p3.x - p0.x, p1.y + p3.y - p0.y};
        float u0 = static_cast<float>(src.x) / tw, u1 = static_cast<float>(src.x + src.w) / tw;
        float v0 = static_cast<float>(src.y) / th, v1 = static_cast<float>(src.y + src.h) / th;
        if (c.flipX) std::swap(u0, u1);
        if (c.flipY) std::swap(v0, v1);
        const SDL_Color colour{toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        const SDL_Vertex v[4] = {{p0, colour, {u0, v0}}, {p1, colour, {u1, v0}}, {p2, colour, {u1, v1}},
                                 {p3, colour, {u0, v1}}};
        static const int corners[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, t, v, 4, corners, 6);
    }

    // Drawn on the output's own pixels, a turned draw costs a fraction of
    // SDL's triangles, and is cut exactly by the area. The output must be a
    // surface of ours (headless); the picture's pixels are kept for it.
    bool turnsOnSurface(const DrawCommand& c) const {
        return surface_ && !layer_ && turnedCopyBlends(c.blend) && std::fmod(std::fabs(c.angle), 90.0f) != 0.0f;
    }
    bool drawTurnedOnSurface(int id, SDL_Texture* t, const DrawCommand& c) {
        if (!turnsOnSurface(c)) return false;
        const KeptPicture* pixels = picturePixels(id, t);
        if (!pixels) return false;
        SDL_RenderFlush(renderer_);
        const PixelTarget target{static_cast<std::uint8_t*>(surface_->pixels), surface_->w, surface_->h,
                                 surface_->pitch};
        const PixelRect whole{0, 0, surface_->w, surface_->h};
        drawTurnedCopy(target, area_ ? PixelRect{area_->x, area_->y, area_->w, area_->h} : whole, pixels->pixels,
                       pixels->visible, c);
        return true;
    }

    // A texture's pixels, read back at its first turned draw.
    struct KeptPicture {
        Bitmap pixels;
        PixelRect visible;  // where it is not clear
    };
    const KeptPicture* picturePixels(int id, SDL_Texture* t) {
        if (auto it = picturePixels_.find(id); it != picturePixels_.end()) return &it->second;
        int w = 0, h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        if (w <= 0 || h <= 0) return nullptr;
        Bitmap b(w, h);
        bool read = false;
        SDL_Texture* copy = plainCopy(t, nullptr, SDL_PIXELFORMAT_RGBA32, w, h, [&] {
            read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, b.rgba.data(), w * 4) == 0;
        });
        if (!copy) return nullptr;
        SDL_DestroyTexture(copy);
        if (!read) return nullptr;
        const PixelRect visible = visibleBox(b);
        return &(picturePixels_[id] = KeptPicture{std::move(b), visible});
    }

    // Headless, the surface keeps what was drawn. A window's own buffers do
    // not, so a window draws on a canvas of its size, which keeps it, and
    // shows the canvas whole: a frame where little changed redraws only that.
    bool keepsFrame() const override { return headless_ || canvasKept(); }
    // An accelerated renderer clips by scissor; the software one clips its
    // blits, exactly for upright copies (drawScaledInArea), not turned ones.
    bool clipsExactly(const DrawCommand& c) const override {
        return !software_ || (c.angle == 0 && !c.flipX && !c.flipY) || turnsOnSurface(c);
    }
    bool blendsOnCpu() const override { return software_; }

    void beginArea(const PixelRect& area, float r, float g, float b) override {
        drawOnCanvas();
        const SDL_Rect rect{area.x, area.y, area.w, area.h};
        area_ = rect;
        SDL_RenderSetClipRect(renderer_, &rect);
        setClearColour(r, g, b);
        // The fill replaces what was there, also with the transparency of a layer.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, &rect);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }

    // A layer clears to transparent, the output to the colour.
    void setClearColour(float r, float g, float b) {
        if (layer_)
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        else
            SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(r * 255), static_cast<Uint8>(g * 255),
                                   static_cast<Uint8>(b * 255), 255);
    }

    void endArea() override {
        area_.reset();
        SDL_RenderSetClipRect(renderer_, nullptr);
    }

    // Whether the area's clip cuts the draw (its pixels, widened by one).
    bool cutByArea(const DrawCommand& c) const {
        const SDL_Rect& a = *area_;
        return c.dstX - 1 < static_cast<float>(a.x) || c.dstY - 1 < static_cast<float>(a.y) ||
               c.dstX + c.dstW + 1 > static_cast<float>(a.x + a.w) || c.dstY + c.dstH + 1 > static_cast<float>(a.y + a.h);
    }

    // The software renderer scales a blended copy into a picture of the
    // drawn size and then blits that; cut by a clip, it scales the clipped
    // part alone and samples it a little differently. Scaled whole first (as
    // the renderer scales it, into a picture of the same kind) and then
    // copied one to one, the draw comes out the same however it is cut.
    void drawScaledInArea(int id, SDL_Texture* t, const SDL_Rect& src, const DrawCommand& c) {
        const int w = static_cast<int>(c.dstW), h = static_cast<int>(c.dstH);
        if (w <= 0 || h <= 0) return;
        SDL_Texture* scaled = scaledCopy(id, t, src, w, h);
        if (!scaled) {
            const SDL_FRect direct{c.dstX, c.dstY, c.dstW, c.dstH};
            SDL_RenderCopyF(renderer_, t, &src, &direct);
            return;
        }
        TextureMods::of(t).applyTo(scaled);
        const SDL_FRect dst{c.dstX, c.dstY, static_cast<float>(w), static_cast<float>(h)};
        SDL_RenderCopyF(renderer_, scaled, nullptr, &dst);
    }

    // A texture's colour, opacity and blend, which a draw of it applies.
    struct TextureMods {
        Uint8 r = 255, g = 255, b = 255, a = 255;
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        static TextureMods of(SDL_Texture* t) {
            TextureMods m;
            SDL_GetTextureColorMod(t, &m.r, &m.g, &m.b);
            SDL_GetTextureAlphaMod(t, &m.a);
            SDL_GetTextureBlendMode(t, &m.mode);
            return m;
        }
        void applyTo(SDL_Texture* t) const {
            SDL_SetTextureColorMod(t, r, g, b);
            SDL_SetTextureAlphaMod(t, a);
            SDL_SetTextureBlendMode(t, mode);
        }
    };

    using ScaledKey = std::array<int, 7>;  // texture, source rectangle, drawn size
    struct ScaledCopy {
        SDL_Texture* texture = nullptr;
        long long pixels = 0;
        std::uint64_t used = 0;
    };
    // Beyond this many pixels of scaled copies the least recently used go.
    static constexpr long long kMostScaledPixels = 4LL * 1024 * 1024;

    // A new target of w x h pixels holding src of the texture (nullptr: all
    // of it) drawn untinted and unblended; whileTarget runs with it as the
    // render target. The target drawn into before, its clip and the
    // texture's own colour, opacity and blend come back.
    SDL_Texture* plainCopy(SDL_Texture* t, const SDL_Rect* src, Uint32 format, int w, int h,
                           const std::function<void()>& whileTarget = {}) {
        SDL_Texture* copy = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!copy) return nullptr;
        const TextureMods mods = TextureMods::of(t);
        TextureMods{255, 255, 255, 255, SDL_BLENDMODE_NONE}.applyTo(t);
        SDL_Texture* before = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, copy);
        SDL_RenderCopy(renderer_, t, src, nullptr);
        if (whileTarget) whileTarget();
        SDL_SetRenderTarget(renderer_, before);
        // A change of target drops the clip.
        if (area_) SDL_RenderSetClipRect(renderer_, &*area_);
        mods.applyTo(t);
        return copy;
    }

    SDL_Texture* scaledCopy(int id, SDL_Texture* t, const SDL_Rect& src, int w, int h) {
        const ScaledKey key{id, src.x, src.y, src.w, src.h, w, h};
        if (auto it = scaledCopies_.find(key); it != scaledCopies_.end()) {
            it->second.used = ++scaledUses_;
            return it->second.texture;
        }
        Uint32 format = SDL_PIXELFORMAT_RGBA32;
        SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr);
        SDL_Texture* scaled = plainCopy(t, &src, format, w, h);
        if (!scaled) return nullptr;
        scaledPixels_ += static_cast<long long>(w) * h;
        scaledCopies_[key] = ScaledCopy{scaled, static_cast<long long>(w) * h, ++scaledUses_};
        while (scaledPixels_ > kMostScaledPixels && scaledCopies_.size() > 1) {
            auto oldest = scaledCopies_.begin();
            for (auto it = scaledCopies_.begin(); it != scaledCopies_.end(); ++it)
                if (it->second.used < oldest->second.used) oldest = it;
            const ScaledKey gone = oldest->first;
            forgetScaledCopies([&gone](const ScaledKey& k) { return k == gone; });
        }
        return scaled;
    }

    template <class Which>
    void forgetScaledCopies(Which which) {
        for (auto it = scaledCopies_.begin(); it != scaledCopies_.end();) {
            if (which(it->first)) {
                SDL_DestroyTexture(it->second.texture);
                scaledPixels_ -= it->second.pixels;
                it = scaledCopies_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void endFrame() override {
        if (headless_) return;
        if (canvas_) {
            // The window must be the target again before the copy and the present. The next
            // beginFrame or beginArea goes back to the canvas.
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
        }
        SDL_RenderPresent(renderer_);
    }

    // False before the first frame and after a resize until drawOnCanvas has made a new canvas.
    // keepsFrame then tells the caller that the old picture cannot be built upon.
    bool canvasKept() const {
        if (!canvas_) return false;
        int w = 0, h = 0;
        SDL_QueryTexture(canvas_, nullptr, nullptr, &w, &h);
        return w == outputWidth() && h == outputHeight();
    }

    // The layer drawn into, else the canvas as the target of what follows,
    // made again at the window's size when that changed. Without render
    // targets a window draws on itself.
    void drawOnCanvas() {
        if (layer_) {
            SDL_SetRenderTarget(renderer_, layer_);
            return;
        }
        if (!targetsOk_) {
            if (layersOk_) SDL_SetRenderTarget(renderer_, nullptr);
            return;
        }
        if (canvas_ && !canvasKept()) {
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_DestroyTexture(canvas_);
            canvas_ = nullptr;
        }
        if (!canvas_) {
            canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, outputWidth(),
                                        outputHeight());
            if (!canvas_) {
                targetsOk_ = false;
                return;
            }
            SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeNearest);
        }
        SDL_SetRenderTarget(renderer_, canvas_);
    }

    // A width or height of zero or less gives an empty bitmap, and so does a failed read.
    Bitmap readPixels(int x, int y, int w, int h) override {
        Bitmap b(std::max(0, w), std::max(0, h));
        if (b.empty()) return b;
        const SDL_Rect r{x, y, w, h};
        drawOnCanvas();  // a window's frame is read where it was drawn
        if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, b.rgba.data(), w * 4) != 0) return Bitmap();
        for (std::size_t i = 3; i < b.rgba.size(); i += 4) b.rgba[i] = 255;  // the screen is opaque
        return b;
    }

    bool supportsBlend(Blend blend) const override { return blend != Blend::Subtract || subtractOk_; }

    std::optional<Bitmap> decodeImage(const std::string& path, const PictureRequest& request,
                                      std::string* refusal) override {
        return decodeImageFile(path, request, refusal);
    }
    // What SDL keeps for the thread (its error message) goes with it.
    void workerEnds() override { SDL_TLSCleanup(); }
    bool savePng(const Bitmap& b, const std::string& path) override { return savePngFile(b, path); }
    bool saveJpeg(const Bitmap& b, const std::string& path, int q) override { return saveJpegFile(b, path, q); }

    // Text is drawn in white so that the tint of a draw command can give it any colour. No value
    // is returned when the font does not open or nothing could be rendered.
    std::optional<Bitmap> renderText(const std::string& fontPath, int px, const std::string& text,
                                     const std::string& rtlScript) override {
        TTF_Font* font = openFont(fontPath, px);
        if (!font) return std::nullopt;
        const SDL_Color white{255, 255, 255, 255};
        if (rtlScript.empty()) {
            // Fonts are cached and shared between calls, so a direction left by an earlier
            // right-to-left text has to be undone here.
            TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
            // A wrap width of 0 breaks lines at newlines only. The plain call renders a single
            // line.
            SDL_Surface* s = text.find('\n') != std::string::npos
                                 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0)
                                 : TTF_RenderUTF8_Blended(font, text.c_str(), white);
            if (!s) return std::nullopt;
            Bitmap b = fromSurface(s);
            SDL_FreeSurface(s);
            return b;
        }
        // A right-to-left script: shape each run in its own direction, laid out in display order.
        std::vector<Bitmap> parts;
        // Starting from the font's height keeps the picture at least one full line high, however
        // low its runs are.
        int width = 0, height = TTF_FontHeight(font);
        for (const auto& run : bidiRuns(text)) {
            TTF_SetFontDirection(font, run.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
            TTF_SetFontScriptName(font, run.rtl ? rtlScript.c_str() : "Latn");
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, run.utf8.c_str(), white);
            // A run that cannot be rendered is left out and the following ones close the gap.
            if (!s) continue;
            parts.push_back(fromSurface(s));
            SDL_FreeSurface(s);
            width += parts.back().width;
            height = std::max(height, parts.back().height);
        }
        if (parts.empty()) return std::nullopt;
        Bitmap out(width, height);
        int x = 0;
        for (const auto& p : parts) {
            // The runs stand side by side without overlapping, so their rows can be copied with no
            // blending. Each starts at the top edge.
            for (int y = 0; y < p.height; ++y) std::memcpy(out.pixel(x, y), p.pixel(0, y), static_cast<std::size_t>(p.width) * 4);
            x += p.width;
        }
        return out;
    }

    int loadSound(const std::string& path) override {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return 0;
        Sound sound{path, nullptr};
        if (audioOpen_) {
            sound.chunk = Mix_LoadWAV(path.c_str());
            if (!sound.chunk) return 0;
        }
        // Without a device (headless, or a window before its first sound) only the file is kept.
        const int id = nextId_++;
        sounds_[id] = std::move(sound);
        return id;
    }

    void playSound(int id) override {
        auto it = sounds_.find(id);
        if (it == sounds_.end()) return;
        if (audioWanted_) {
            audioWanted_ = false;
            opener_ = std::thread([this] {
                openerSucceeded_ = openAudio();
                openerDone_ = true;
            });
        }
        takeOpenedAudio();
        if (opener_.joinable()) {
            // Played as soon as the device is open.
            duePlays_.push_back(id);
            return;
        }
        play(it->second);
    }

    void stopAllSounds() override {
        duePlays_.clear();
        if (audioOpen_) Mix_HaltChannel(-1);
    }

    void releaseSound(int id) override {
        std::erase(duePlays_, id);
        auto it = sounds_.find(id);
        if (it == sounds_.end()) return;
        if (Mix_Chunk* chunk = it->second.chunk) {
            // A chunk must not be freed while a channel still plays it.
            for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
                if (Mix_GetChunk(ch) == chunk) Mix_HaltChannel(ch);
            Mix_FreeChunk(chunk);
        }
        sounds_.erase(it);
    }

    void pollEvents(std::vector<InputEvent>& out) override {
        if (headless_) return;
        takeOpenedAudio();
        SDL_Event e;
        while (SDL_PollEvent(&e)) translate(e, out);
    }

    void openUrl(const std::string& url) override {
        if (!headless_) SDL_OpenURL(url.c_str());
    }

    std::uint32_t windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

private:
    struct Sound;
    static Uint8 toByte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
    // RGBA32's layout with its alpha unused: R, G, B, X in memory.
    static constexpr Uint32 kRgbx32 = SDL_BYTEORDER == SDL_LIL_ENDIAN ? SDL_PIXELFORMAT_XBGR8888 : SDL_PIXELFORMAT_RGBX8888;

    // The layout of the output's pixels (the headless surface is R, G, B, A
    // in memory; a window's canvas is ARGB), without alpha when opaque.
    Uint32 outputLayout(bool opaque) const {
        if (surface_) return opaque ? kRgbx32 : Uint32{SDL_PIXELFORMAT_RGBA32};
        return opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    }

    // The bitmap's pixels into a texture of the format given.
    static bool updateTexture(SDL_Texture* t, Uint32 format, const Bitmap& b) {
        const int pitch = b.width * 4;
        if (format == SDL_PIXELFORMAT_RGBA32 || format == kRgbx32)
            return SDL_UpdateTexture(t, nullptr, b.rgba.data(), pitch) == 0;
        std::vector<std::uint8_t> pixels(b.rgba.size());
        return SDL_ConvertPixels(b.width, b.height, SDL_PIXELFORMAT_RGBA32, b.rgba.data(), pitch, format,
                                 pixels.data(), pitch) == 0 &&
               SDL_UpdateTexture(t, nullptr, pixels.data(), pitch) == 0;
    }

    // Looks at every fourth byte, the alpha, and stops at the first that is not 255.
    static bool isOpaque(const Bitmap& b) {
        for (std::size_t i = 3; i < b.rgba.size(); i += 4)
            if (b.rgba[i] != 255) return false;
        return true;
    }

    // Runs on the opener thread; the loop learns the outcome in takeOpenedAudio.
    static bool openAudio() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            // No sound device: SDL's dummy driver keeps the game running silent.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0)
                return false;
        }
        Mix_AllocateChannels(16);
        return true;
    }

    // Once the opener has finished: the device is the loop's, and the sounds
    // that came due meanwhile play.
    void takeOpenedAudio() {
        if (!opener_.joinable() || !openerDone_) return;
        opener_.join();
        audioOpen_ = openerSucceeded_;
        std::vector<int> due;
        due.swap(duePlays_);
        for (int id : due)
            if (auto it = sounds_.find(id); it != sounds_.end()) play(it->second);
    }

    void play(Sound& sound) {
        if (audioOpen_ && !sound.chunk) sound.chunk = Mix_LoadWAV(sound.path.c_str());
        if (sound.chunk) Mix_PlayChannel(-1, sound.chunk, 0);
    }

    // A texture of one pixel is enough to learn whether the mode is accepted. If it cannot be
    // made, subtractOk_ stays false.
    void probeSubtract() {
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
        if (!t) return;
        subtractOk_ = SDL_SetTextureBlendMode(t, subtract_) == 0;
        SDL_DestroyTexture(t);
    }

    // Each path and size is opened once and kept until the destructor closes it, so callers must
    // not close the font. Failures are not stored, and a later call tries again.
    TTF_Font* openFont(const std::string& path, int px) {
        const std::string key = path + "#" + std::to_string(px);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(path.c_str(), px);
        if (f) fonts_[key] = f;
        return f;
    }

    // Window points to output pixels (they differ on high-density screens).
    void toPixels(float& x, float& y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        // With a window 800 points wide and an output of 1600 pixels, x = 100 becomes 200. The
        // lower bound of 1 avoids dividing by zero.
        x *= static_cast<float>(outputWidth()) / std::max(ww, 1);
        y *= static_cast<float>(outputHeight()) / std::max(wh, 1);
    }

    // Turns one SDL event into at most one InputEvent. A return inside the switch drops the event;
    // a break lets it reach the push at the end.
    void translate(const SDL_Event& e, std::vector<InputEvent>& out) {
        InputEvent ev;
        switch (e.type) {
            case SDL_QUIT: ev.type = InputEvent::Type::Quit; break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Mouse events that stem from a touch are dropped because the finger events report
                // the same press. Other buttons have no counterpart in touch input.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
                ev.type = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::TouchBegan : InputEvent::Type::TouchEnded;
                ev.x = static_cast<float>(e.button.x), ev.y = static_cast<float>(e.button.y);
                mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
                toPixels(ev.x, ev.y);
                break;
            case SDL_MOUSEMOTION:
                // A finger has no hover, so motion counts only while the left button is held.
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
                ev.type = InputEvent::Type::TouchMoved;
                ev.x = static_cast<float>(e.motion.x), ev.y = static_cast<float>(e.motion.y);
                toPixels(ev.x, ev.y);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                ev.type = e.type == SDL_FINGERDOWN   ? InputEvent::Type::TouchBegan
                          : e.type == SDL_FINGERUP ? InputEvent::Type::TouchEnded
                                                   : InputEvent::Type::TouchMoved;
                // SDL gives finger positions as fractions of the window, so they are scaled
                // straight to pixels without toPixels: 0.25 of 1600 is 400.
                ev.x = e.tfinger.x * static_cast<float>(outputWidth());
                ev.y = e.tfinger.y * static_cast<float>(outputHeight());
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // A held key is reported once when it goes down and once when it comes up.
                if (e.key.repeat) return;
                ev.type = InputEvent::Type::Key;
                ev.down = e.type == SDL_KEYDOWN;
                // Escape and the Android back button share one name, so the receiver handles a
                // single key.
                ev.key = (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                             ? "back"
                             : SDL_GetKeyName(e.key.keysym.sym);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    ev.type = InputEvent::Type::FocusLost;
                    // The release may happen outside the window and never be seen. Clearing the
                    // flag keeps later motion from counting as a drag.
                    mouseDown_ = false;
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    ev.type = InputEvent::Type::Resized;
                    // The size is asked from the renderer because the event itself carries window
                    // points, not pixels.
                    ev.width = outputWidth();
                    ev.height = outputHeight();
                } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    ev.type = InputEvent::Type::Exposed;
                } else {
                    return;
                }
                break;
            // The canvas may have lost its picture, which calls for a redraw just as an uncovered
            // window does.
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: ev.type = InputEvent::Type::Exposed; break;
            default: return;
        }
        out.push_back(ev);
    }

    bool headless_;
    SDL_Window* window_ = nullptr;
    SDL_Texture* canvas_ = nullptr;  // what a window draws on
    std::map<int, KeptPicture> picturePixels_;  // of pictures drawn turned on the surface
    SDL_Texture* layer_ = nullptr;   // the layer drawn into, if any
    bool targetsOk_ = false;         // a window's canvas can be drawn on
    bool layersOk_ = false;          // the renderer draws into textures
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_BlendMode subtract_ = SDL_BLENDMODE_BLEND;
    bool subtractOk_ = false;
    bool software_ = false;
    std::set<int> opaque_;  // textures made without an alpha channel
    bool audioWanted_ = false;  // a window's device, not yet opened
    bool audioOpen_ = false;
    std::thread opener_;        // opens the device while the loop goes on
    std::atomic<bool> openerDone_ = false, openerSucceeded_ = false;
    std::vector<int> duePlays_;  // sounds due while the device opens
    bool mouseDown_ = false;
    int maxTexture_ = 16384;
    int nextId_ = 1;
    std::map<int, SDL_Texture*> textures_;
    std::optional<SDL_Rect> area_;  // the clip of the area being drawn
    std::map<ScaledKey, ScaledCopy> scaledCopies_;
    long long scaledPixels_ = 0;
    std::uint64_t scaledUses_ = 0;
    std::map<std::string, TTF_Font*> fonts_;
    struct Sound {
        std::string path;
        Mix_Chunk* chunk = nullptr;  // loaded once the device is open
    };
    std::map<int, Sound> sounds_;
};

}  // namespace

// Exceptions from the constructor, such as the one for a missing display, reach the caller.
std::shared_ptr<Backend> makeBackend(const BackendOptions& options) { return std::make_shared<SdlBackend>(options); }

namespace {

// A runtime sized to what the backend really draws on (a window may be
// larger in pixels than in points).
std::unique_ptr<Runtime> runtimeOver(std::shared_ptr<Backend> backend, bool headless, const ContentConfig& content) {
    RuntimeOptions ro;
    // The sizes are read before the backend is moved into the runtime, after which this pointer is
    // empty.
    ro.width = backend->outputWidth();
    ro.height = backend->outputHeight();
    ro.headless = headless;
    ro.content = content;
    return std::make_unique<Runtime>(std::move(backend), ro);
}

}  // namespace

std::unique_ptr<Runtime> makeHeadlessRuntime(
    int width, int height, const ContentConfig& content,
    const std::function<std::shared_ptr<Backend>(std::shared_ptr<Backend>)>& wrap) {
    BackendOptions bo;
    bo.headless = true;
    bo.width = width;
    bo.height = height;
    std::shared_ptr<Backend> backend = makeBackend(bo);
    // The wrapper receives the real backend and whatever it returns takes its place, even for the
    // size query that follows.
    if (wrap) backend = wrap(backend);
    return runtimeOver(std::move(backend), true, content);
}

// Only the size is set; title, fullscreen and headless keep the defaults of BackendOptions.
std::unique_ptr<Runtime> makeWindowedRuntime(int width, int height, const ContentConfig& content) {
    BackendOptions bo;
    bo.width = width;
    bo.height = height;
    return runtimeOver(makeBackend(bo), false, content);
}

// Gives 0 for a headless backend and for any other Backend class, such as a wrapper around this
// one.
std::uint32_t windowId(const Backend& backend) {
    const auto* sdl = dynamic_cast<const SdlBackend*>(&backend);
    return sdl ? sdl->windowId() : 0;
}

void pollInput(Runtime& rt) {
    std::vector<InputEvent> events;
    // Events are collected first and then queued in the order SDL delivered them.
    rt.backend().pollEvents(events);
    for (const auto& e : events) rt.queueInput(e);
}

// Works without a renderer, since it needs only a memory surface. False covers both a failed
// surface and a failed write, and the surface is freed either way.
bool savePngFile(const Bitmap& b, const std::string& path) {
    initImageLibrary();
    SDL_Surface* s = toSurface(b);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// JPEG stores no alpha, so transparency in the bitmap does not survive. The quality is handed to
// SDL_image unchanged.
bool saveJpegFile(const Bitmap& b, const std::string& path, int quality) {
    initImageLibrary();
    SDL_Surface* s = toSurface(b);
    if (!s) return false;
    const bool ok = IMG_SaveJPG(s, path.c_str(), quality) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace eng::sdl
