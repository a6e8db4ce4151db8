/*
 * Keeps the tree of display objects and draws images, rectangles, texts and sprites as textured
 * rectangles under their world transforms. Groups own their children through shared pointers while
 * children point back with a raw parent pointer; inserting, detaching and removing keep the two in
 * step, and a removed object cannot be inserted again. Images get their texture at creation or
 * when their mask changes, whereas rectangles and texts renew theirs when drawn after a change.
 * The creation functions load pictures through the runtime, then attach the new object to the
 * given parent or else to the stage.
 */
#include "engine/display.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/decodeahead.h"
#include "engine/maskcut.h"
#include "engine/resample.h"
#include "engine/runtime.h"

namespace eng {

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Group: return "group";
        case Kind::Image: return "image";
        case Kind::Rect: return "rect";
        case Kind::RoundedRect: return "roundedrect";
        case Kind::Text: return "text";
        case Kind::Sprite: return "sprite";
        case Kind::Emitter: return "emitter";
    }
    return "object";
}

const char* phaseName(Phase phase) {
    switch (phase) {
        case Phase::Began: return "began";
        case Phase::Moved: return "moved";
        case Phase::Ended: return "ended";
        case Phase::Cancelled: return "cancelled";
    }
    return "";
}

namespace {

// Frame k (1-based) of a sheet and where it lies in a picture of the given
// pixel size: sheet units spread over the whole picture.
struct FramePixels {
    // A reference into the sheet's data, so a FramePixels must not outlive that data.
    const SheetFrame& frame;
    float x, y, width, height;
};

std::optional<FramePixels> framePixels(const ImageSheetData& data, int k, int pixelWidth, int pixelHeight) {
    if (k < 1 || k > static_cast<int>(data.frames.size())) return std::nullopt;
    const SheetFrame& fr = data.frames[static_cast<std::size_t>(k - 1)];
    // With a sheet 512 units wide and a picture of 1024 pixels the scale is 2, so a frame at x 100
    // starts at pixel 200. The lower bound of 1 keeps a sheet without a size from dividing by
    // zero.
    const float px = pixelWidth / std::max(data.sheetContentWidth, 1.0f);
    const float py = pixelHeight / std::max(data.sheetContentHeight, 1.0f);
    return FramePixels{fr, fr.x * px, fr.y * py, fr.width * px, fr.height * py};
}

}  // namespace

// ---- Object ----

Object::~Object() = default;

void Object::markRemoved() {
    removed_ = true;
    touch_ = nullptr;
    // Resets the mask directly and not through setMask, which would call onMaskChanged and have an
    // image make a new texture as it goes.
    mask_.reset();
    onRemoved();
}

void Object::removeSelf() {
    if (removed_) return;
    // The parent's pointer may be the last one, and detaching drops it; this copy keeps the object
    // alive until markRemoved is done.
    auto keep = shared_from_this();
    if (parent_) parent_->detach(this);
    markRemoved();
}

void Object::toFront() {
    if (!parent_) return;
    // insert detaches the object before adding it again, so a second owner is needed in between.
    auto self = shared_from_this();
    parent_->insert(self);
}

void Object::toBack() {
    if (!parent_) return;
    auto self = shared_from_this();
    parent_->insertAt(0, self);
}

void Object::setMask(std::shared_ptr<const Mask> mask, float offsetX, float offsetY) {
    mask_ = std::move(mask);
    // The offsets are set before onMaskChanged because an image cuts its picture with them.
    maskX = offsetX;
    maskY = offsetY;
    onMaskChanged();
}

bool Object::toLocal(float cx, float cy, float& lx, float& ly) const {
    Affine inv;
    // A transform that cannot be inverted, such as one scaled to 0, has no local point; contains
    // then reports a miss.
    if (!worldTransform(*this).invert(inv)) return false;
    inv.apply(cx, cy, lx, ly);
    return true;
}

bool Object::contains(float cx, float cy) const {
    float lx, ly;
    if (!toLocal(cx, cy, lx, ly)) return false;
    // The right and bottom edges are outside, so a point on the border of two touching objects
    // hits just one of them.
    if (lx < 0 || ly < 0 || lx >= width || ly >= height) return false;
    if (!mask_) return true;
    // Mask pixel under the point: its centre sits at the object's centre plus the offset.
    const float mx = lx - (width / 2 + maskX) + mask_->width / 2.0f;
    // One mask pixel covers one content unit: with an object 100 high, a mask 60 high and no
    // offset, local y 50 falls on row 30 and y 10 on row -10, outside the mask.
    const float my = ly - (height / 2 + maskY) + mask_->height / 2.0f;
    // floor sends -0.5 to -1, outside the mask, where a plain cast would give row or column 0. A
    // value of 128, about half, counts as a hit.
    return mask_->at(static_cast<int>(std::floor(mx)), static_cast<int>(std::floor(my))) >= 128;
}

void Object::draw(DrawContext&, const Affine&, float) {}

// ---- Group ----

Group::~Group() {
    // Children held by others outlive the group, and their raw parent pointers would be left
    // dangling.
    for (auto& k : children_) k->parent_ = nullptr;
}

void Group::insert(const ObjectPtr& child) { insertAt(children_.size(), child); }

void Group::insertAt(std::size_t index, const ObjectPtr& child) {
    if (!child || child.get() == this || child->removed_) return;
    // child may refer to an element of the very list that detach erases from, so a copy is kept.
    auto keep = child;
    if (child->parent_) child->parent_->detach(child.get());
    // Clamped after detaching, which may have shortened this same list: moving one of three
    // children to the front asks for index 3, and 2 is by then the end.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->parent_ = this;
}

void Group::detach(Object* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const ObjectPtr& p) { return p.get() == child; });
    if (it == children_.end()) return;
    // Keeps the child alive past the erase, as its parent_ is still to be cleared.
    auto keep = *it;
    children_.erase(it);
    keep->parent_ = nullptr;
}

void Group::onRemoved() {
    // The list is moved out first, so whatever runs while the children are marked finds this group
    // already empty. Nested groups pass the removal on through their own onRemoved.
    auto kids = std::move(children_);
    children_.clear();
    for (auto& k : kids) {
        k->parent_ = nullptr;
        k->markRemoved();
    }
}

bool Group::contains(float cx, float cy) const {
    // Goes from the last child, the frontmost, to the first. The group's own width, height and
    // mask play no part: it is hit where a visible child is hit.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        const auto& c = *it;
        if (c->visible && c->alpha > 0 && c->contains(cx, cy)) return true;
    }
    return false;
}

// ---- Image ----

void Image::draw(DrawContext& ctx, const Affine& world, float a) {
    if (!texture) return;
    // A negative shown size means the picture is uncut and fills the object; otherwise the texture
    // holds only the cut part and is drawn at its place within the object.
    if (shownW >= 0 && shownH >= 0)
        ctx.drawTexture(*texture, srcX, srcY, srcW, srcH, shownX, shownY, shownW, shownH, world, tint, a);
    else
        ctx.drawTexture(*texture, srcX, srcY, srcW, srcH, 0, 0, width, height, world, tint, a);
}

// Composes the picture under the mask into a texture of its own, once, so
// drawing a masked image costs the same as drawing any other. Only the part
// the mask lets through is cut: the rest would be drawn as nothing.
void Image::onMaskChanged() { cutUnderMask({}); }

void Image::closeSeamsOver(const std::vector<const Image*>& beneath) {
    // Only a masked sheet image whose sheet kept its pixels is cut again; others keep the texture
    // they have.
    if (mask() && sheet && sheet->pixels) cutUnderMask(beneath);
}

// Rebuilds the texture from the source pixels and the current mask. Since it starts from the
// source each time, changing the mask repeatedly does not wear the picture down.
void Image::cutUnderMask(const std::vector<const Image*>& beneath) {
    if (!Runtime::exists()) return;
    auto& r = Runtime::current();
    // Back to the uncut state first, or an unmasked picture would be squeezed into the rectangle
    // of the previous cut.
    shownX = shownY = 0, shownW = shownH = -1;
    std::shared_ptr<const Bitmap> source;
    if (sheet) source = sheet->pixels;
    // Without kept sheet pixels the file is decoded again. That decode may differ in size from the
    // sheet's texture, so the frame is worked out below from the decoded size.
    if (!source) {
        auto decoded = r.decodeFile(file, dir, true, r.pictureRequest(width, height, drawnScale, dir));
        if (!decoded) return;
        source = std::make_shared<Bitmap>(std::move(*decoded));
    }
    // The picture's own pixel rectangle: the sheet frame, or the whole file.
    float fx0 = 0, fy0 = 0, fw = static_cast<float>(source->width), fh = static_cast<float>(source->height);
    // A frame number outside the sheet leaves the rectangle at the whole picture.
    if (sheet && frame)
        if (auto f = framePixels(sheet->data, *frame, source->width, source->height))
            fx0 = f->x, fy0 = f->y, fw = f->width, fh = f->height;
    const auto& m = mask();
    if (!m) {
        // With the mask gone the image returns to the sheet's shared texture, or loads its file as
        // an unmasked picture.
        texture = sheet ? sheet->texture : r.loadTexture(file, dir, r.pictureRequest(width, height, drawnScale, dir));
        srcX = fx0, srcY = fy0, srcW = fw, srcH = fh;
        return;
    }
    // Dropped before cutting, so when there is no cut the image draws nothing and does not go on
    // showing the old picture.
    texture = nullptr;
    const auto cut = cutPictureUnderMask(*this, *m, *source, fx0, fy0, fw, fh, beneath);
    if (!cut) return;
    texture = r.makeTexture(cut->pixels);
    srcX = 0, srcY = 0, srcW = static_cast<float>(cut->pixels.width), srcH = static_cast<float>(cut->pixels.height);
    shownX = cut->shownX, shownY = cut->shownY, shownW = cut->shownWidth, shownH = cut->shownHeight;
}

// ---- Rect ----

namespace {

// The rasterised rectangles in use, by what they were drawn from.
struct SharedShapes {
    // Weak pointers, so the map keeps no texture alive: it goes with the last rectangle that uses
    // it.
    std::map<std::string, std::weak_ptr<Texture>> byKey;
};

// A rounded rectangle rasterised at device resolution with an antialiased edge.
Bitmap rasteriseRect(int w, int h, float radius, float stroke, Color fill, Color line) {
    Bitmap bmp(w, h);
    // The radius is limited to half the shorter side: 100 x 40 with radius 30 is drawn with 20,
    // giving round ends.
    const float rr = std::max(0.0f, std::min(radius, std::min(w, h) / 2.0f));
    auto coverage = [&](float px, float py, float inset) {
        // Signed distance to a rounded box shrunk by inset; 1 inside, 0 outside.
        const float hw = w / 2.0f - inset, hh = h / 2.0f - inset;
        // The inner corner's radius shrinks with the inset, so the stroke keeps its width around
        // the corner.
        const float r = std::max(0.0f, rr - inset);
        const float qx = std::fabs(px - w / 2.0f) - (hw - r);
        const float qy = std::fabs(py - h / 2.0f) - (hh - r);
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        // Negative inside the shape, 0 on its edge and positive outside. The first term measures
        // from outside the straight parts, the second gives the depth within.
        const float dist = outside + std::min(std::max(qx, qy), 0.0f) - r;
        // A pixel whose centre lies on the edge is half covered, and one half a pixel inside is
        // full: along a straight left edge the first centre, at 0.5, gets 1.
        return std::clamp(0.5f - dist, 0.0f, 1.0f);
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float outer = coverage(px, py, 0);
            const float inner = stroke > 0 ? coverage(px, py, stroke) : outer;
            // Fill inside the stroke, stroke colour on the ring.
            const float fa = fill.a * inner;
            // What the outer shape covers and the inner one does not is the stroke. Without a
            // stroke the two are equal and this is 0.
            const float la = line.a * (outer - inner);
            const float a = fa + la * (1 - fa);
            std::uint8_t* p = bmp.pixel(x, y);
            // Also keeps the divisions below from dividing by zero.
            if (a <= 0) continue;
            // Divided by the combined opacity because the bitmap stores colours not multiplied by
            // their alpha.
            p[0] = static_cast<std::uint8_t>((fill.r * fa + line.r * la * (1 - fa)) / a * 255 + 0.5f);
            p[1] = static_cast<std::uint8_t>((fill.g * fa + line.g * la * (1 - fa)) / a * 255 + 0.5f);
            p[2] = static_cast<std::uint8_t>((fill.b * fa + line.b * la * (1 - fa)) / a * 255 + 0.5f);
            p[3] = static_cast<std::uint8_t>(std::min(a, 1.0f) * 255 + 0.5f);
        }
    }
    return bmp;
}

}  // namespace

void Rect::draw(DrawContext& ctx, const Affine& world, float a) {
    if (width <= 0 || height <= 0) return;
    // Drawn at the device size of the rectangle, so edges stay crisp.
    const float sx = std::hypot(world.a, world.b) * ctx.fit().factor;
    // The length of the transformed axis, so turning a rectangle leaves its pixel size alone and
    // only scaling changes it.
    const float sy = std::hypot(world.c, world.d) * ctx.fit().factor;
    const int pw = std::clamp(static_cast<int>(std::ceil(width * sx)), 1, 4096);
    const int ph = std::clamp(static_cast<int>(std::ceil(height * sy)), 1, 4096);
    // Radius and stroke are scaled by the horizontal pixels per unit: 200 pixels for 100 units
    // turn a stroke of 3 into 6.
    const float unit = pw / std::max(width, 0.001f);
    char key[256];
    // Numbers are rounded in the key, so tiny changes go on using the same picture. Plain
    // rectangles enter radius 0 and share with rounded ones that have none.
    std::snprintf(key, sizeof key, "%d %d %.2f %.2f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f", pw, ph,
                  kind == Kind::RoundedRect ? cornerRadius * unit : 0.0f, strokeWidth * unit, fill.r,
                  fill.g, fill.b, fill.a, stroke.r, stroke.g, stroke.b, stroke.a);
    // While nothing has changed, neither the shared map nor the rasteriser is touched.
    if (!shape_ || shapeKey_ != key) {
        if (!Runtime::exists()) return;
        // Rectangles of the same size and look share one picture.
        auto& shared = Runtime::current().service<SharedShapes>().byKey[key];
        // Gives null when no rectangle uses this picture any more, and it is then drawn again and
        // the entry filled anew.
        shape_ = shared.lock();
        if (!shape_) {
            shape_ = Runtime::current().makeTexture(rasteriseRect(
                pw, ph, kind == Kind::RoundedRect ? cornerRadius * unit : 0, strokeWidth * unit, fill, stroke));
            shared = shape_;
        }
        shapeKey_ = key;
    }
    // The opacity is applied at drawing and is not part of the key, so fading a rectangle makes no
    // new textures.
    if (shape_)
        ctx.drawTexture(*shape_, 0, 0, static_cast<float>(pw), static_cast<float>(ph), 0, 0, width, height,
                        world, Color{}, a);
}

// ---- Text ----

namespace {

// Embossed text: a light copy one pixel below and a dark one above, under the letters.
Bitmap emboss(const Bitmap& glyphs, Color color) {
    // Two extra rows make room for the copies: dark from row 0, letters from row 1, light from row
    // 2.
    Bitmap out(glyphs.width, glyphs.height + 2);
    auto put = [&](int dy, float r, float g, float b, float alphaScale) {
        for (int y = 0; y < glyphs.height; ++y) {
            for (int x = 0; x < glyphs.width; ++x) {
                const float sa = glyphs.pixel(x, y)[3] / 255.0f * alphaScale;
                if (sa <= 0) continue;
                std::uint8_t* d = out.pixel(x, y + dy);
                const float da = d[3] / 255.0f;
                // Each copy is laid over what is there: light at 0.6 over dark at 0.35 gives 0.6 +
                // 0.35 * 0.4 = 0.74.
                const float oa = sa + da * (1 - sa);
                d[0] = static_cast<std::uint8_t>((r * sa + d[0] / 255.0f * da * (1 - sa)) / oa * 255 + 0.5f);
                d[1] = static_cast<std::uint8_t>((g * sa + d[1] / 255.0f * da * (1 - sa)) / oa * 255 + 0.5f);
                d[2] = static_cast<std::uint8_t>((b * sa + d[2] / 255.0f * da * (1 - sa)) / oa * 255 + 0.5f);
                d[3] = static_cast<std::uint8_t>(oa * 255 + 0.5f);
            }
        }
    };
    put(0, 0, 0, 0, 0.35f);
    put(2, 1, 1, 1, 0.6f);
    // The letters go last so that they cover both copies.
    put(1, color.r, color.g, color.b, color.a);
    return out;
}

}  // namespace

void Text::measure() {
    if (!Runtime::exists()) return;
    auto& r = Runtime::current();
    const float factor = r.fit().factor;
    const std::string& lang = r.options().language;
    char head[160];
    std::snprintf(head, sizeof head, "%.3f|%.3f|%d|%.3f %.3f %.3f %.3f|", size, factor, embossed ? 1 : 0,
                  color.r, color.g, color.b, color.a);
    const std::string key = std::string(head) + font + "|" + lang + "|" + text;
    // The key holds what the picture is made from, so calling this at each draw costs little until
    // one of those values changes.
    if (key == renderedKey_) return;
    // Recorded before rendering, so a text that cannot be drawn reports its error once and not at
    // every frame.
    renderedKey_ = key;
    texture_.reset();
    width = height = 0;
    inkLeft = inkTop = inkRight = inkBottom = 0;
    inkColumnTop.clear();
    inkColumnBottom.clear();
    pixelFactor_ = factor;
    if (text.empty()) {
        // An empty text still has the height of its font size, though no width and no texture.
        height = size;
        return;
    }
    const FontChoice choice = r.fontFor(font);
    const std::string fontPath = r.resolveFile(choice.file, Dir::Resource, false);
    // Rendered at device pixels: size 16 at factor 1.5 is drawn at 24, and at least 1 is asked
    // for.
    const int px = std::max(1, static_cast<int>(std::lround(size * factor)));
    auto glyphs = r.backend().renderText(fontPath, px, text, choice.rtlScript);
    if (!glyphs) {
        r.reportError("cannot draw text with font file '" + fontPath + "'");
        return;
    }
    Bitmap bmp;
    if (embossed) {
        bmp = emboss(*glyphs, color);
    } else {
        bmp = std::move(*glyphs);
        // The glyph picture's alpha carries the letter shapes; the colour is replaced throughout
        // and the alpha scaled by the text's own opacity.
        for (std::size_t i = 0; i < bmp.rgba.size(); i += 4) {
            bmp.rgba[i] = static_cast<std::uint8_t>(color.r * 255 + 0.5f);
            bmp.rgba[i + 1] = static_cast<std::uint8_t>(color.g * 255 + 0.5f);
            bmp.rgba[i + 2] = static_cast<std::uint8_t>(color.b * 255 + 0.5f);
            bmp.rgba[i + 3] = static_cast<std::uint8_t>(bmp.rgba[i + 3] * color.a + 0.5f);
        }
    }
    texture_ = r.makeTexture(bmp);
    width = bmp.width / factor;
    height = bmp.height / factor;
    measureInk(bmp, factor);
}

void Text::measureInk(const Bitmap& bmp, float factor) {
    int x0 = bmp.width, y0 = bmp.height, x1 = 0, y1 = 0;
    // A column without ink keeps its top at the bitmap's height and its bottom at 0, so a top
    // greater than the bottom marks it as empty.
    std::vector<int> tops(static_cast<std::size_t>(bmp.width), bmp.height), bottoms(static_cast<std::size_t>(bmp.width), 0);
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x)
            if (bmp.pixel(x, y)[3] > 0) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
                const auto column = static_cast<std::size_t>(x);
                // Rows run downwards, so the last one written is the lowest; bottoms and right
                // edges lie one past the last inked pixel.
                tops[column] = std::min(tops[column], y), bottoms[column] = y + 1;
            }
    inkColumnTop.resize(tops.size());
    inkColumnBottom.resize(tops.size());
    for (std::size_t i = 0; i < tops.size(); ++i) inkColumnTop[i] = tops[i] / factor, inkColumnBottom[i] = bottoms[i] / factor;
    // With no ink at all the bounds would be inside out, so they become 0.
    if (x1 <= x0) x0 = y0 = x1 = y1 = 0;
    inkLeft = x0 / factor, inkTop = y0 / factor, inkRight = x1 / factor, inkBottom = y1 / factor;
}

void Text::draw(DrawContext& ctx, const Affine& world, float a) {
    // Measured again here so that changes to text, font, size or colour since the last draw take
    // effect.
    measure();
    if (!texture_) return;
    ctx.drawTexture(*texture_, 0, 0, static_cast<float>(texture_->width()),
                    static_cast<float>(texture_->height()), 0, 0, width, height, world, Color{}, a);
}

// ---- Sprite ----

void Sprite::setSequence(const std::string& seqName) {
    sequence = seqName;
    frameIndex = 1;
    loopsDone_ = 0;
    // A negative start means the clock is not running yet; the next advance sets it. Whether the
    // sprite is playing stays as it was.
    startMs_ = -1;
}

// Starts the sequence over from its first frame, after a pause too, because the start time is
// discarded.
void Sprite::play() {
    playing = true;
    startMs_ = -1;
    loopsDone_ = 0;
}

void Sprite::pause() { playing = false; }

// Turns the position within the sequence into a sheet frame: with frames 4, 5, 6 and frameIndex 2
// the answer is 5. Without a usable sequence it is frame 1.
int Sprite::frame() const {
    for (const auto& s : sequences)
        if (s.name == sequence && !s.frames.empty())
            return s.frames[static_cast<std::size_t>(std::clamp(frameIndex, 1, static_cast<int>(s.frames.size())) - 1)];
    return 1;
}

void Sprite::advance(double nowMs) {
    if (!playing) return;
    const SpriteSequence* seq = nullptr;
    for (const auto& s : sequences)
        if (s.name == sequence) seq = &s;
    if (!seq || seq->frames.empty()) return;
    // The first call only starts the clock, so time spent before it does not skip any frames.
    if (startMs_ < 0) {
        startMs_ = nowMs;
        frameIndex = 1;
        return;
    }
    const int n = static_cast<int>(seq->frames.size());
    // The time covers the whole sequence: 400 ms over 4 frames is 100 ms each. Without a time,
    // each sequence frame lasts one frame of the game.
    const double perFrame = seq->time > 0 ? seq->time / n : Runtime::current().frameMs();
    // Counted from the start and not from the previous call, so late calls skip frames and do not
    // slow the sequence: with 100 ms per frame, 250 ms is 2 steps, frame 3. The small addend lets
    // 2.9999999 count as 3.
    const auto steps = static_cast<long>((nowMs - startMs_) / perFrame + 1e-6);
    const long loops = steps / n;
    // A loopCount of 0 or less repeats without end.
    if (seq->loopCount > 0 && loops >= seq->loopCount) {
        frameIndex = n;  // a finished sequence rests on its last frame
        playing = false;
        return;
    }
    frameIndex = static_cast<int>(steps % n) + 1;
}

void Sprite::draw(DrawContext& ctx, const Affine& world, float a) {
    if (!sheet || !sheet->texture) return;
    const auto f = framePixels(sheet->data, frame(), sheet->texture->width(), sheet->texture->height());
    if (!f) return;
    const SheetFrame& fr = f->frame;
    // A trimmed frame is drawn at its offset within the untrimmed picture, so frames trimmed
    // differently stay lined up.
    const float ox = fr.trimmed ? fr.sourceX : 0, oy = fr.trimmed ? fr.sourceY : 0;
    ctx.drawTexture(*sheet->texture, f->x, f->y, f->width, f->height, ox, oy, fr.width, fr.height, world, Color{},
                    a);
}

// ---- Creation ----

namespace {

template <class T>
std::shared_ptr<T> adopt(Group* parent, std::shared_ptr<T> obj) {
    // Without a parent or a runtime the object joins no group and lives only as long as the caller
    // holds it.
    Group* g = parent ? parent : (Runtime::exists() ? &Runtime::current().stage() : nullptr);
    if (g) g->insert(obj);
    return obj;
}

}  // namespace

namespace {

// The pixels a picture of the user's is kept at: the sheet's content size,
// or the smaller size it is shown at (a JPEG's DCT scaling then does most of
// the shrinking on the way in).
std::pair<int, int> userSheetPixels(const ImageSheetData& data, float shownAt) {
    // A scale outside 0 to 1 counts as 1, so no more than the content size is kept: 1024 units
    // give 512 pixels at 0.5 and 1024 at 2.
    const float at = shownAt > 0 && shownAt < 1 ? shownAt : 1.0f;
    // The bounds keep at least one pixel and hold the value within what an int can take.
    const auto pixels = [at](float units) { return static_cast<int>(std::lround(std::clamp(units * at, 1.0f, 1e6f))); };
    return {pixels(data.sheetContentWidth), pixels(data.sheetContentHeight)};
}

// A resource sheet's picture whole, shrunk once to the size it is shown at
// when it holds more.
std::optional<Bitmap> decodeResourceSheet(const std::string& file, const ImageSheetData& data, float shownAt,
                                          std::string* refusal) {
    auto decoded = Runtime::current().decodeFile(file, Dir::Resource, true, {}, refusal);
    const int shownWidth = static_cast<int>(std::lround(data.sheetContentWidth * shownAt));
    const int shownHeight = static_cast<int>(std::lround(data.sheetContentHeight * shownAt));
    // Shrunk only when larger both ways: a sheet of 1000 x 800 units shown at 0.5 brings a 2000 x
    // 1600 picture down to 500 x 400.
    if (decoded && shownAt > 0 && decoded->width > shownWidth && decoded->height > shownHeight)
        *decoded = shrunk(*decoded, shownWidth, shownHeight);
    return decoded;
}

}  // namespace

void decodeImageSheetAhead(const std::string& file, Dir dir, const ImageSheetData& data, float shownAt) {
    auto& r = Runtime::current();
    if (dir == Dir::Resource) return r.decodeFileAhead(file, dir, true);
    // Uses the same size calculation as newImageSheet, since a picture decoded ahead is found
    // again by its path and size.
    const auto [width, height] = userSheetPixels(data, shownAt);
    r.decodeAhead(file, dir, width, height);
}

std::shared_ptr<ImageSheet> newImageSheet(const std::string& file, Dir dir, const ImageSheetData& data,
                                          float shownAt, SheetPixels pixels) {
    auto& r = Runtime::current();
    std::string refusal;
    std::optional<Bitmap> decoded;
    if (dir == Dir::Resource) {
        decoded = decodeResourceSheet(file, data, shownAt, &refusal);
    } else {
        const auto [width, height] = userSheetPixels(data, shownAt);
        decoded = r.decodeShownAt(file, dir, width, height, &refusal);
    }
    if (!decoded) {
        r.reportUnloadedPicture("image sheet", file, dir, refusal);
        return nullptr;
    }
    auto sheet = std::make_shared<ImageSheet>();
    sheet->file = file;
    sheet->dir = dir;
    sheet->data = data;
    sheet->texture = r.makeTexture(*decoded);
    // Comes after the texture is made, because it moves the decoded pixels away. They are kept for
    // images that will be cut under masks.
    if (pixels == SheetPixels::Kept) sheet->pixels = std::make_shared<Bitmap>(std::move(*decoded));
    return sheet;
}

std::shared_ptr<const Mask> loadMask(const std::string& file, Dir dir) {
    auto& r = Runtime::current();
    // Null here covers both a mask not asked for ahead and one that failed; the file is then
    // decoded on the spot, and a failure is reported below.
    if (auto ahead = r.takeMaskDecodedAhead(file, dir)) return ahead;
    auto decoded = r.decodeFile(file, dir, false);
    if (!decoded) {
        r.reportError("cannot load mask '" + file + "'");
        return nullptr;
    }
    return maskFromPicture(*decoded);
}

std::shared_ptr<Group> newGroup(Group* parent) { return adopt(parent, std::make_shared<Group>()); }

std::shared_ptr<Image> newImage(Group* parent, const std::string& file, float width, float height, Dir dir,
                                float drawnScale) {
    // The image is returned with its requested size even when its file does not load, so the
    // layout holds; it just draws nothing.
    auto img = std::make_shared<Image>();
    img->file = file;
    img->dir = dir;
    img->width = width;
    img->height = height;
    img->drawnScale = drawnScale;
    if (Runtime::exists()) {
        auto& r = Runtime::current();
        std::string refusal;
        // The game's own pictures are shrunk once to the size they are drawn
        // at (whole pixels, so they are drawn as plain copies); the user's are
        // decoded no larger than the reader draws them.
        if (dir == Dir::Resource && width > 0 && height > 0) {
            const auto [pw, ph] = r.shownPixels(width, height, drawnScale);
            img->texture = r.loadTextureShownAt(file, dir, pw, ph);
        } else {
            img->texture = r.loadTexture(file, dir, r.pictureRequest(width, height, drawnScale, dir), &refusal);
        }
        if (img->texture) {
            img->srcW = static_cast<float>(img->texture->width());
            img->srcH = static_cast<float>(img->texture->height());
        } else {
            r.reportUnloadedPicture("image", file, dir, refusal);
        }
    }
    return adopt(parent, img);
}

std::shared_ptr<Image> newImage(Group* parent, const std::shared_ptr<ImageSheet>& sheet, int frame) {
    auto img = std::make_shared<Image>();
    img->sheet = sheet;
    img->frame = frame;
    if (sheet) {
        img->file = sheet->file;
        img->dir = sheet->dir;
        img->texture = sheet->texture;
        // For a missing texture or a frame outside the sheet the image is still made, without a
        // size taken from a frame. Source values are in texture pixels, the object's size in sheet
        // units.
        if (auto f = sheet->texture ? framePixels(sheet->data, frame, sheet->texture->width(), sheet->texture->height())
                                    : std::nullopt) {
            img->srcX = f->x, img->srcY = f->y, img->srcW = f->width, img->srcH = f->height;
            img->width = f->frame.width;
            img->height = f->frame.height;
        }
    }
    return adopt(parent, img);
}

std::shared_ptr<Rect> newRect(Group* parent, float x, float y, float width, float height) {
    auto r = std::make_shared<Rect>();
    r->x = x, r->y = y, r->width = width, r->height = height;
    return adopt(parent, r);
}

std::shared_ptr<Rect> newRoundedRect(Group* parent, float x, float y, float width, float height, float radius) {
    auto r = std::make_shared<Rect>(Kind::RoundedRect);
    r->x = x, r->y = y, r->width = width, r->height = height, r->cornerRadius = radius;
    return adopt(parent, r);
}

std::shared_ptr<Text> newText(Group* parent, const std::string& text, float x, float y, const std::string& font,
                              float size) {
    auto t = std::make_shared<Text>();
    t->text = text, t->x = x, t->y = y, t->font = font, t->size = size;
    // Measured before it is returned, so the caller can lay things out by its width at once.
    t->measure();
    return adopt(parent, t);
}

std::shared_ptr<Sprite> newSprite(Group* parent, const std::shared_ptr<ImageSheet>& sheet,
                                  std::vector<SpriteSequence> sequences) {
    auto s = std::make_shared<Sprite>();
    s->sheet = sheet;
    s->sequences = std::move(sequences);
    if (!s->sequences.empty()) s->sequence = s->sequences.front().name;
    if (sheet && !sheet->data.frames.empty()) {
        // The remainder keeps the index within the sheet when the sequence names a frame beyond
        // it.
        const SheetFrame& fr = sheet->data.frames[static_cast<std::size_t>(s->frame() - 1) %
                                                  sheet->data.frames.size()];
        // The untrimmed size is used, so the sprite's box does not depend on how tightly this
        // frame was trimmed.
        s->width = fr.trimmed ? fr.sourceWidth : fr.width;
        s->height = fr.trimmed ? fr.sourceHeight : fr.height;
    }
    return adopt(parent, s);
}

void forEachObject(Object& root, const std::function<void(Object&)>& fn) {
    fn(root);
    if (root.kind == Kind::Group || root.kind == Kind::Emitter) {
        if (auto* g = dynamic_cast<Group*>(&root)) {
            // A copy of the list, since fn may add or remove children on the way; it also keeps
            // each child alive until its turn. The parent is visited before its children.
            auto kids = g->children();
            for (auto& k : kids) forEachObject(*k, fn);
        }
    }
}

}  // namespace eng
