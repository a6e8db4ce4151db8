#include "engine/display.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/decodeahead.h"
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
    const SheetFrame& frame;
    float x, y, width, height;
};

std::optional<FramePixels> framePixels(const ImageSheetData& data, int k, int pixelWidth, int pixelHeight) {
    if (k < 1 || k > static_cast<int>(data.frames.size())) return std::nullopt;
    const SheetFrame& fr = data.frames[static_cast<std::size_t>(k - 1)];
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
    mask_.reset();
    onRemoved();
}

void Object::removeSelf() {
    if (removed_) return;
    auto keep = shared_from_this();
    if (parent_) parent_->detach(this);
    markRemoved();
}

void Object::toFront() {
    if (!parent_) return;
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
    maskX = offsetX;
    maskY = offsetY;
    onMaskChanged();
}

bool Object::toLocal(float cx, float cy, float& lx, float& ly) const {
    Affine inv;
    if (!worldTransform(*this).invert(inv)) return false;
    inv.apply(cx, cy, lx, ly);
    return true;
}

bool Object::contains(float cx, float cy) const {
    float lx, ly;
    if (!toLocal(cx, cy, lx, ly)) return false;
    if (lx < 0 || ly < 0 || lx >= width || ly >= height) return false;
    if (!mask_) return true;
    // Mask pixel under the point: its centre sits at the object's centre plus the offset.
    const float mx = lx - (width / 2 + maskX) + mask_->width / 2.0f;
    const float my = ly - (height / 2 + maskY) + mask_->height / 2.0f;
    return mask_->at(static_cast<int>(std::floor(mx)), static_cast<int>(std::floor(my))) >= 128;
}

void Object::draw(DrawContext&, const Affine&, float) {}

// ---- Group ----

Group::~Group() {
    for (auto& k : children_) k->parent_ = nullptr;
}

void Group::insert(const ObjectPtr& child) { insertAt(children_.size(), child); }

void Group::insertAt(std::size_t index, const ObjectPtr& child) {
    if (!child || child.get() == this || child->removed_) return;
    auto keep = child;
    if (child->parent_) child->parent_->detach(child.get());
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->parent_ = this;
}

void Group::detach(Object* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const ObjectPtr& p) { return p.get() == child; });
    if (it == children_.end()) return;
    auto keep = *it;
    children_.erase(it);
    keep->parent_ = nullptr;
}

void Group::onRemoved() {
    auto kids = std::move(children_);
    children_.clear();
    for (auto& k : kids) {
        k->parent_ = nullptr;
        k->markRemoved();
    }
}

bool Group::contains(float cx, float cy) const {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        const auto& c = *it;
        if (c->visible && c->alpha > 0 && c->contains(cx, cy)) return true;
    }
    return false;
}

// ---- Image ----

void Image::draw(DrawContext& ctx, const Affine& world, float a) {
    if (!texture) return;
    if (shownW >= 0 && shownH >= 0)
        ctx.drawTexture(*texture, srcX, srcY, srcW, srcH, shownX, shownY, shownW, shownH, world, tint, a);
    else
        ctx.drawTexture(*texture, srcX, srcY, srcW, srcH, 0, 0, width, height, world, tint, a);
}

namespace {

// A source pixel's opacity under a mask value, rounded: a * m / 255.
inline std::uint32_t maskedAlpha(std::uint32_t a, std::uint32_t m) {
    const std::uint32_t t = a * m + 128;
    return (t + (t >> 8)) >> 8;
}

// The rectangle of the picture a masked image shows, in picture pixels; it
// may reach beyond the picture, whose missing part stays transparent.
struct Cut {
    int x0, y0, width, height;
};

// Reads and writes one RGBA pixel as a word, alpha in the top byte.
inline std::uint32_t loadPixel(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void storePixel(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Copies n pixels with each one's opacity scaled by its mask value.
void maskSpan(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* mask, int n) {
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time: (a * m + 128 + ((a * m + 128) >> 8)) >> 8 in 32-bit lanes.
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF), half = _mm_set1_epi32(128), zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
        std::int32_t m4;
        std::memcpy(&m4, mask + i, 4);
        const __m128i m = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(m4), zero), zero);
        const __m128i t = _mm_add_epi32(_mm_mullo_epi16(_mm_srli_epi32(s, 24), m), half);
        const __m128i a = _mm_srli_epi32(_mm_add_epi32(t, _mm_srli_epi32(t, 8)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4),
                         _mm_or_si128(_mm_and_si128(s, colour), _mm_slli_epi32(a, 24)));
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t s = loadPixel(src + i * 4);
        storePixel(dst + i * 4, (s & 0x00FFFFFFu) | (maskedAlpha(s >> 24, mask[i]) << 24));
    }
}

inline void prefetch(const std::uint8_t* p, int bytes) {
#if defined(__GNUC__)
    for (int at = 0; at < bytes; at += 64) __builtin_prefetch(p + at);
#else
    (void)p, (void)bytes;
#endif
}

// One mask pixel per picture pixel, on whole pixels: each row is copied with
// its opacity scaled by the mask row it lies under, in one pass. Mask pixel
// (px + maskX0, py + maskY0) lies over cut pixel (px, py).
void cutOnePixelPerMaskPixel(const Bitmap& source, const Cut& cut, const Mask& m, int maskX0, int maskY0,
                             Bitmap& out) {
    static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");
    const int lo = std::clamp(-cut.x0, 0, cut.width);
    const int hi = std::clamp(source.width - cut.x0, lo, cut.width);
    const int maskLo = std::clamp(-maskX0, lo, hi);
    const int maskHi = std::clamp(m.width - maskX0, maskLo, hi);
    constexpr std::uint32_t kColour = 0x00FFFFFFu;
    for (int py = 0; py < cut.height; ++py) {
        std::uint8_t* dst = out.pixel(0, py);
        const int sy = cut.y0 + py;
        if (sy < 0 || sy >= source.height || hi <= lo) {
            std::memset(dst, 0, static_cast<std::size_t>(cut.width) * 4);
            continue;
        }
        std::memset(dst, 0, static_cast<std::size_t>(lo) * 4);
        std::memset(dst + hi * 4, 0, static_cast<std::size_t>(cut.width - hi) * 4);
        const std::uint8_t* row = source.pixel(0, sy);
        auto src = [row, x0 = static_cast<std::ptrdiff_t>(cut.x0)](int px) { return row + (x0 + px) * 4; };
        const int my = py + maskY0;
        const bool maskRow = my >= 0 && my < m.height;
        const int from = maskRow ? maskLo : hi, to = maskRow ? maskHi : hi;
        for (int px = lo; px < from; ++px) storePixel(dst + px * 4, loadPixel(src(px)) & kColour);
        // Rows of a cut lie far apart in the photo and the mask; asking for
        // the row after next ahead of time keeps the copy from waiting on memory.
        constexpr int kRowsAhead = 2;
        if (sy + kRowsAhead < source.height)
            prefetch(source.pixel(0, sy + kRowsAhead) + (static_cast<std::ptrdiff_t>(cut.x0) + lo) * 4, (hi - lo) * 4);
        if (my >= 0 && my + kRowsAhead < m.height)
            prefetch(m.values.data() + static_cast<std::size_t>(my + kRowsAhead) * m.width + maskX0 + maskLo,
                     maskHi - maskLo);
        if (maskRow)
            maskSpan(dst + from * 4, src(from),
                     m.values.data() + static_cast<std::size_t>(my) * m.width + maskX0 + from, to - from);
        for (int px = to; px < hi; ++px) storePixel(dst + px * 4, loadPixel(src(px)) & kColour);
    }
}

// Any other scale: the mask is sampled bilinearly, so edges stay smooth at any
// photo resolution. Cut pixel (px, py) samples the mask at
// ((px + 0.5) unitsX + maskX0 - 0.5, (py + 0.5) unitsY + maskY0 - 0.5): each
// row of the mask is blended down once, then sampled across at columns
// worked out once for the whole cut.
void cutSampled(const Bitmap& source, const Cut& cut, const Mask& m, float maskX0, float maskY0, float unitsX,
                float unitsY, Bitmap& out) {
    std::fill(out.rgba.begin(), out.rgba.end(), std::uint8_t{0});
    std::vector<int> column(static_cast<std::size_t>(cut.width));
    std::vector<float> across(static_cast<std::size_t>(cut.width));
    for (int px = 0; px < cut.width; ++px) {
        const float mx = (static_cast<float>(px) + 0.5f) * unitsX + maskX0 - 0.5f;
        column[static_cast<std::size_t>(px)] = static_cast<int>(std::floor(mx));
        across[static_cast<std::size_t>(px)] = mx - std::floor(mx);
    }
    // The mask row between two mask rows, over the columns the cut reads.
    const int firstColumn = cut.width ? column.front() : 0, lastColumn = cut.width ? column.back() + 1 : 0;
    std::vector<float> blended(static_cast<std::size_t>(lastColumn - firstColumn + 1));
    for (int py = 0; py < cut.height; ++py) {
        const int sy = cut.y0 + py;
        if (sy < 0 || sy >= source.height) continue;
        const float my = (static_cast<float>(py) + 0.5f) * unitsY + maskY0 - 0.5f;
        const int myi = static_cast<int>(std::floor(my));
        const float fy = my - static_cast<float>(myi);
        const auto maskRow = [&m](int y) {
            return y >= 0 && y < m.height ? m.values.data() + static_cast<std::size_t>(y) * m.width : nullptr;
        };
        const std::uint8_t *upper = maskRow(myi), *lower = maskRow(myi + 1);
        for (int mx = firstColumn; mx <= lastColumn; ++mx) {
            const bool inside = mx >= 0 && mx < m.width;
            const float a = inside && upper ? upper[mx] : 0.0f, b = inside && lower ? lower[mx] : 0.0f;
            blended[static_cast<std::size_t>(mx - firstColumn)] = a * (1 - fy) + b * fy;
        }
        auto maskAt = [&](int mx) { return blended[static_cast<std::size_t>(mx - firstColumn)]; };
        const std::uint8_t* row = source.pixel(0, sy);
        std::uint8_t* dst = out.pixel(0, py);
        for (int px = 0; px < cut.width; ++px) {
            const int sx = cut.x0 + px;
            if (sx < 0 || sx >= source.width) continue;
            const int mxi = column[static_cast<std::size_t>(px)];
            const float fx = across[static_cast<std::size_t>(px)];
            const float cover = maskAt(mxi) * (1 - fx) + maskAt(mxi + 1) * fx;
            if (cover <= 0) continue;
            const std::uint8_t* src = row + static_cast<std::ptrdiff_t>(sx) * 4;
            std::uint8_t* d = dst + static_cast<std::ptrdiff_t>(px) * 4;
            d[0] = src[0], d[1] = src[1], d[2] = src[2];
            d[3] = static_cast<std::uint8_t>(src[3] * cover / 255.0f + 0.5f);
        }
    }
}

bool isWhole(float v) { return v == std::floor(v); }

}  // namespace

// The mask pixels that let anything through; empty (x1 <= x0) when none do.
Mask::Bounds shownMaskBounds(const Mask& m) {
    Mask::Bounds b{m.width, m.height, 0, 0};
    for (int y = 0; y < m.height; ++y) {
        const std::uint8_t* row = m.values.data() + static_cast<std::size_t>(y) * m.width;
        // Eight mask pixels at a time over the empty margins.
        auto clear8 = [row](int at) {
            std::uint64_t v;
            std::memcpy(&v, row + at, 8);
            return v == 0;
        };
        int left = 0;
        while (left + 8 <= m.width && clear8(left)) left += 8;
        while (left < m.width && row[left] == 0) ++left;
        if (left == m.width) continue;
        int right = m.width;
        while (right - 8 >= left && clear8(right - 8)) right -= 8;
        while (row[right - 1] == 0) --right;
        b.x0 = std::min(b.x0, left), b.x1 = std::max(b.x1, right);
        b.y0 = std::min(b.y0, y), b.y1 = y + 1;
    }
    return b;
}

namespace {

// The pixels [p0, p1) of a row of n frame pixels, `units` image units each,
// that hold the image units [u0, u1). The ends are moved out to a grid of 16
// image units (or to the frame's own ends) so that a trimmed cut is drawn on
// the same whole device pixels as the whole frame would be at the usual
// scales; where the grid misses whole pixels, the whole row is kept.
std::pair<int, int> trimmedSpan(float u0, float u1, float units, int n) {
    constexpr float kGrid = 16;
    const float frameUnits = n * units;
    const float g0 = std::max(0.0f, std::floor(u0 / kGrid) * kGrid);
    const float g1 = std::min(frameUnits, std::ceil(u1 / kGrid) * kGrid);
    const float p0 = g0 / units, p1 = g1 >= frameUnits ? static_cast<float>(n) : g1 / units;
    if (g1 <= g0) return {0, 0};
    if (!isWhole(p0) || !isWhole(p1)) return {0, n};
    return {static_cast<int>(p0), static_cast<int>(p1)};
}

// The scratch picture a cut is composed in before it becomes a texture; kept
// by the runtime so each cut writes into memory already in use.
struct CutScratch {
    Bitmap bitmap;
    Bitmap& sized(int w, int h) {
        bitmap.width = w, bitmap.height = h;
        bitmap.rgba.resize(static_cast<std::size_t>(w) * h * 4);
        return bitmap;
    }
};


// A masked image as a seam sees it: where its mask lies in its own units.
struct MaskedCut {
    const Image& image;
    const Mask& mask;
    float mx0, my0;  // mask coordinate of the image's own unit (0, 0)
};

MaskedCut maskedCut(const Image& o) {
    const Mask& m = *o.mask();
    return {o, m, -(o.width / 2 + o.maskX) + m.width / 2.0f, -(o.height / 2 + o.maskY) + m.height / 2.0f};
}

// The mask's coverage, 0 to 255, at a point in its pixels, read bilinearly
// between pixel centres; a point on a pixel centre reads that pixel.
float coverageAt(const Mask& m, float mx, float my) {
    const float x = mx - 0.5f, y = my - 0.5f;
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
    const float top = m.at(xi, yi) * (1 - fx) + m.at(xi + 1, yi) * fx;
    const float bottom = m.at(xi, yi + 1) * (1 - fx) + m.at(xi + 1, yi + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// Coverages of neighbouring masks are rounded to whole levels each, so a
// seam covered wholly may add up a level or two short of 255.
constexpr float kWholeCover = 252.5f;

// Gives every pixel of the cut that `self` shows in part its picture's own
// opacity where `self` and the images beneath cover it wholly between them.
// A picture that is drawn filtered (at another scale than one of its pixels
// per screen pixel) blends its edge pixels with the clear ones beside them,
// so there the pixels just outside its shape are shown whole as well.
void showWholeWhereCovered(const Bitmap& source, const Cut& cut, const MaskedCut& self,
                           const std::vector<MaskedCut>& beneath, bool filtered, int px0, int py0, float ux, float uy,
                           Bitmap& out) {
    const Affine world = worldTransform(self.image);
    struct Other {
        const MaskedCut* cut;
        Affine fromContent;  // content units to its own units
    };
    std::vector<Other> others;
    for (const MaskedCut& o : beneath) {
        Affine inverse;
        if (worldTransform(o.image).invert(inverse)) others.push_back({&o, inverse});
    }
    for (int py = 0; py < cut.height; ++py) {
        const int sy = cut.y0 + py;
        if (sy < 0 || sy >= source.height) continue;
        const float v = (static_cast<float>(py0 + py) + 0.5f) * uy;
        for (int px = 0; px < cut.width; ++px) {
            const int sx = cut.x0 + px;
            std::uint8_t* dst = out.pixel(px, py);
            if (sx < 0 || sx >= source.width) continue;
            const std::uint8_t whole = source.pixel(sx, sy)[3];
            if (dst[3] == whole) continue;
            const float u = (static_cast<float>(px0 + px) + 0.5f) * ux;
            const float mx = u + self.mx0, my = v + self.my0;
            float covered = coverageAt(self.mask, mx, my);
            if (covered <= 0 && (!filtered || std::max({coverageAt(self.mask, mx - ux, my), coverageAt(self.mask, mx + ux, my),
                                     coverageAt(self.mask, mx, my - uy), coverageAt(self.mask, mx, my + uy)}) <= 0))
                continue;
            float cx, cy;
            world.apply(u, v, cx, cy);
            for (std::size_t i = 0; i < others.size() && covered < kWholeCover; ++i) {
                float lx, ly;
                others[i].fromContent.apply(cx, cy, lx, ly);
                const MaskedCut& o = *others[i].cut;
                covered += coverageAt(o.mask, lx + o.mx0, ly + o.my0);
            }
            if (covered >= kWholeCover) dst[3] = whole;
        }
    }
}

}  // namespace

// Composes the picture under the mask into a texture of its own, once, so
// drawing a masked image costs the same as drawing any other. Only the part
// the mask lets through is cut: the rest would be drawn as nothing.
void Image::onMaskChanged() { cutUnderMask({}); }

void Image::closeSeamsOver(const std::vector<const Image*>& beneath) {
    if (mask() && sheet && sheet->pixels) cutUnderMask(beneath);
}

void Image::cutUnderMask(const std::vector<const Image*>& beneath) {
    if (!Runtime::exists()) return;
    auto& r = Runtime::current();
    shownX = shownY = 0, shownW = shownH = -1;
    std::shared_ptr<const Bitmap> source;
    if (sheet) source = sheet->pixels;
    if (!source) {
        auto decoded = r.decodeFile(file, dir, true, r.pictureRequest(width, height, drawnScale, dir));
        if (!decoded) return;
        source = std::make_shared<Bitmap>(std::move(*decoded));
    }
    // The picture's own pixel rectangle: the sheet frame, or the whole file.
    float fx0 = 0, fy0 = 0, fw = static_cast<float>(source->width), fh = static_cast<float>(source->height);
    if (sheet && frame)
        if (auto f = framePixels(sheet->data, *frame, source->width, source->height))
            fx0 = f->x, fy0 = f->y, fw = f->width, fh = f->height;
    const auto& m = mask();
    if (!m) {
        texture = sheet ? sheet->texture : r.loadTexture(file, dir, r.pictureRequest(width, height, drawnScale, dir));
        srcX = fx0, srcY = fy0, srcW = fw, srcH = fh;
        return;
    }
    texture = nullptr;
    // The frame's pixels, also where it reaches beyond the picture (that part
    // stays transparent), so the cut keeps the frame's shape and scale.
    constexpr float kLargestCut = 16384;
    if (!(fw >= 1 && fh >= 1 && fw <= kLargestCut && fh <= kLargestCut && width > 0 && height > 0)) return;
    const Cut frameCut{static_cast<int>(std::lround(fx0)), static_cast<int>(std::lround(fy0)),
                       static_cast<int>(std::lround(fw)), static_cast<int>(std::lround(fh))};
    const float ux = width / static_cast<float>(frameCut.width);  // object units per pixel
    const float uy = height / static_cast<float>(frameCut.height);
    // Mask coordinate of the image's own unit (0, 0).
    const float mx0 = -(width / 2 + maskX) + m->width / 2.0f;
    const float my0 = -(height / 2 + maskY) + m->height / 2.0f;
    const bool exact = ux == 1 && uy == 1 && isWhole(mx0) && isWhole(my0);
    const Mask::Bounds shown = m->shown ? *m->shown : shownMaskBounds(*m);
    if (shown.x1 <= shown.x0 || shown.y1 <= shown.y0) return;
    // The shown units, widened by the reach of a bilinear sample.
    const float reach = exact ? 0.0f : 1.0f;
    const auto [px0, px1] = trimmedSpan(shown.x0 - mx0 - reach, shown.x1 - mx0 + reach, ux, frameCut.width);
    const auto [py0, py1] = trimmedSpan(shown.y0 - my0 - reach, shown.y1 - my0 + reach, uy, frameCut.height);
    if (px1 <= px0 || py1 <= py0) return;
    const Cut cut{frameCut.x0 + px0, frameCut.y0 + py0, px1 - px0, py1 - py0};
    Bitmap& out = r.service<CutScratch>().sized(cut.width, cut.height);
    if (exact)
        cutOnePixelPerMaskPixel(*source, cut, *m, static_cast<int>(mx0) + px0, static_cast<int>(my0) + py0, out);
    else
        cutSampled(*source, cut, *m, mx0 + px0 * ux, my0 + py0 * uy, ux, uy, out);
    if (!beneath.empty()) {
        std::vector<MaskedCut> others;
        for (const Image* o : beneath)
            if (o && o != this && o->mask()) others.push_back(maskedCut(*o));
        // Screen pixels per picture pixel, as the image lies now.
        const Affine world = worldTransform(*this);
        const float onScreen = std::hypot(world.a, world.b) * r.fit().factor / (static_cast<float>(frameCut.width) / width);
        const bool filtered = std::fabs(onScreen - 1) > 1e-4f;
        showWholeWhereCovered(*source, cut, maskedCut(*this), others, filtered, px0, py0, ux, uy, out);
    }
    texture = r.makeTexture(out);
    srcX = 0, srcY = 0, srcW = static_cast<float>(cut.width), srcH = static_cast<float>(cut.height);
    shownX = px0 * ux, shownY = py0 * uy, shownW = cut.width * ux, shownH = cut.height * uy;
}

// ---- Rect ----

namespace {

// The rasterised rectangles in use, by what they were drawn from.
struct SharedShapes {
    std::map<std::string, std::weak_ptr<Texture>> byKey;
};

// A rounded rectangle rasterised at device resolution with an antialiased edge.
Bitmap rasteriseRect(int w, int h, float radius, float stroke, Color fill, Color line) {
    Bitmap bmp(w, h);
    const float rr = std::max(0.0f, std::min(radius, std::min(w, h) / 2.0f));
    auto coverage = [&](float px, float py, float inset) {
        // Signed distance to a rounded box shrunk by inset; 1 inside, 0 outside.
        const float hw = w / 2.0f - inset, hh = h / 2.0f - inset;
        const float r = std::max(0.0f, rr - inset);
        const float qx = std::fabs(px - w / 2.0f) - (hw - r);
        const float qy = std::fabs(py - h / 2.0f) - (hh - r);
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        const float dist = outside + std::min(std::max(qx, qy), 0.0f) - r;
        return std::clamp(0.5f - dist, 0.0f, 1.0f);
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float outer = coverage(px, py, 0);
            const float inner = stroke > 0 ? coverage(px, py, stroke) : outer;
            // Fill inside the stroke, stroke colour on the ring.
            const float fa = fill.a * inner;
            const float la = line.a * (outer - inner);
            const float a = fa + la * (1 - fa);
            std::uint8_t* p = bmp.pixel(x, y);
            if (a <= 0) continue;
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
    const float sy = std::hypot(world.c, world.d) * ctx.fit().factor;
    const int pw = std::clamp(static_cast<int>(std::ceil(width * sx)), 1, 4096);
    const int ph = std::clamp(static_cast<int>(std::ceil(height * sy)), 1, 4096);
    const float unit = pw / std::max(width, 0.001f);
    char key[256];
    std::snprintf(key, sizeof key, "%d %d %.2f %.2f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f", pw, ph,
                  kind == Kind::RoundedRect ? cornerRadius * unit : 0.0f, strokeWidth * unit, fill.r,
                  fill.g, fill.b, fill.a, stroke.r, stroke.g, stroke.b, stroke.a);
    if (!shape_ || shapeKey_ != key) {
        if (!Runtime::exists()) return;
        // Rectangles of the same size and look share one picture.
        auto& shared = Runtime::current().service<SharedShapes>().byKey[key];
        shape_ = shared.lock();
        if (!shape_) {
            shape_ = Runtime::current().makeTexture(rasteriseRect(
                pw, ph, kind == Kind::RoundedRect ? cornerRadius * unit : 0, strokeWidth * unit, fill, stroke));
            shared = shape_;
        }
        shapeKey_ = key;
    }
    if (shape_)
        ctx.drawTexture(*shape_, 0, 0, static_cast<float>(pw), static_cast<float>(ph), 0, 0, width, height,
                        world, Color{}, a);
}

// ---- Text ----

namespace {

// Embossed text: a light copy one pixel below and a dark one above, under the letters.
Bitmap emboss(const Bitmap& glyphs, Color color) {
    Bitmap out(glyphs.width, glyphs.height + 2);
    auto put = [&](int dy, float r, float g, float b, float alphaScale) {
        for (int y = 0; y < glyphs.height; ++y) {
            for (int x = 0; x < glyphs.width; ++x) {
                const float sa = glyphs.pixel(x, y)[3] / 255.0f * alphaScale;
                if (sa <= 0) continue;
                std::uint8_t* d = out.pixel(x, y + dy);
                const float da = d[3] / 255.0f;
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
    if (key == renderedKey_) return;
    renderedKey_ = key;
    texture_.reset();
    width = height = 0;
    inkLeft = inkTop = inkRight = inkBottom = 0;
    inkColumnTop.clear();
    inkColumnBottom.clear();
    pixelFactor_ = factor;
    if (text.empty()) {
        height = size;
        return;
    }
    const FontChoice choice = r.fontFor(font);
    const std::string fontPath = r.resolveFile(choice.file, Dir::Resource, false);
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
    std::vector<int> tops(static_cast<std::size_t>(bmp.width), bmp.height), bottoms(static_cast<std::size_t>(bmp.width), 0);
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x)
            if (bmp.pixel(x, y)[3] > 0) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
                const auto column = static_cast<std::size_t>(x);
                tops[column] = std::min(tops[column], y), bottoms[column] = y + 1;
            }
    inkColumnTop.resize(tops.size());
    inkColumnBottom.resize(tops.size());
    for (std::size_t i = 0; i < tops.size(); ++i) inkColumnTop[i] = tops[i] / factor, inkColumnBottom[i] = bottoms[i] / factor;
    if (x1 <= x0) x0 = y0 = x1 = y1 = 0;
    inkLeft = x0 / factor, inkTop = y0 / factor, inkRight = x1 / factor, inkBottom = y1 / factor;
}

void Text::draw(DrawContext& ctx, const Affine& world, float a) {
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
    startMs_ = -1;
}

void Sprite::play() {
    playing = true;
    startMs_ = -1;
    loopsDone_ = 0;
}

void Sprite::pause() { playing = false; }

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
    if (startMs_ < 0) {
        startMs_ = nowMs;
        frameIndex = 1;
        return;
    }
    const int n = static_cast<int>(seq->frames.size());
    const double perFrame = seq->time > 0 ? seq->time / n : Runtime::current().frameMs();
    const auto steps = static_cast<long>((nowMs - startMs_) / perFrame + 1e-6);
    const long loops = steps / n;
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
    const float ox = fr.trimmed ? fr.sourceX : 0, oy = fr.trimmed ? fr.sourceY : 0;
    ctx.drawTexture(*sheet->texture, f->x, f->y, f->width, f->height, ox, oy, fr.width, fr.height, world, Color{},
                    a);
}

// ---- Creation ----

namespace {

template <class T>
std::shared_ptr<T> adopt(Group* parent, std::shared_ptr<T> obj) {
    Group* g = parent ? parent : (Runtime::exists() ? &Runtime::current().stage() : nullptr);
    if (g) g->insert(obj);
    return obj;
}

}  // namespace

std::shared_ptr<ImageSheet> newImageSheet(const std::string& file, Dir dir, const ImageSheetData& data,
                                          float shownAt) {
    auto& r = Runtime::current();
    PictureRequest request;
    if (dir != Dir::Resource) {
        request.width = static_cast<int>(std::ceil(std::clamp(data.sheetContentWidth, 0.0f, 1e6f)));
        request.height = static_cast<int>(std::ceil(std::clamp(data.sheetContentHeight, 0.0f, 1e6f)));
    }
    std::string refusal;
    auto decoded = r.decodeFile(file, dir, true, request, &refusal);
    if (!decoded) {
        r.reportUnloadedPicture("image sheet", file, dir, refusal);
        return nullptr;
    }
    const int shownWidth = static_cast<int>(std::lround(data.sheetContentWidth * shownAt));
    const int shownHeight = static_cast<int>(std::lround(data.sheetContentHeight * shownAt));
    if (shownAt > 0 && decoded->width > shownWidth && decoded->height > shownHeight)
        *decoded = shrunk(*decoded, shownWidth, shownHeight);
    auto sheet = std::make_shared<ImageSheet>();
    sheet->file = file;
    sheet->dir = dir;
    sheet->data = data;
    sheet->pixels = std::make_shared<Bitmap>(std::move(*decoded));
    sheet->texture = r.makeTexture(*sheet->pixels);
    return sheet;
}

std::shared_ptr<const Mask> loadMask(const std::string& file, Dir dir) {
    auto& r = Runtime::current();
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
    auto img = std::make_shared<Image>();
    img->file = file;
    img->dir = dir;
    img->width = width;
    img->height = height;
    img->drawnScale = drawnScale;
    if (Runtime::exists()) {
        auto& r = Runtime::current();
        std::string refusal;
        // The game's own pictures are shrunk once to the size they are shown
        // at; the user's are decoded no larger than the reader draws them.
        const float f = r.fit().factor;
        img->texture = dir == Dir::Resource && width > 0 && height > 0
                           ? r.loadTextureShownAt(file, dir, static_cast<int>(std::lround(width * f)),
                                                  static_cast<int>(std::lround(height * f)))
                           : r.loadTexture(file, dir, r.pictureRequest(width, height, drawnScale, dir), &refusal);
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
        const SheetFrame& fr = sheet->data.frames[static_cast<std::size_t>(s->frame() - 1) %
                                                  sheet->data.frames.size()];
        s->width = fr.trimmed ? fr.sourceWidth : fr.width;
        s->height = fr.trimmed ? fr.sourceHeight : fr.height;
    }
    return adopt(parent, s);
}

void forEachObject(Object& root, const std::function<void(Object&)>& fn) {
    fn(root);
    if (root.kind == Kind::Group || root.kind == Kind::Emitter) {
        if (auto* g = dynamic_cast<Group*>(&root)) {
            auto kids = g->children();
            for (auto& k : kids) forEachObject(*k, fn);
        }
    }
}

}  // namespace eng
