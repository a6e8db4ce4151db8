/*
 * Shows a list of picture files as a scrolling grid of tiles in the overlay and hands back the one
 * tapped, or nothing. openPicker() reaches the Picker held as a runtime service, whose open()
 * fills the lists and has build() lay out the groups; after that update() runs each frame to load
 * thumbnails near the screen and drop the rest. Touches and keys either move scroll_ or end in
 * close(), which empties the state before it calls back. pictures_, thumbnails_ and tiles_ share
 * one index, so entry i of each means the same picture.
 */
#include "engine/picker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

#include "engine/camera.h"
#include "engine/display.h"
#include "engine/overlay_input.h"
#include "engine/picture.h"
#include "engine/runtime.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Layout, in content units.
constexpr float kBarHeight = 40;
constexpr float kTile = 96;
constexpr float kGap = 8;
constexpr float kTapSlop = 10;  // a touch that moves further is a drag

const Color kBackdrop{0.12f, 0.12f, 0.14f, 1};
const Color kBar{0.20f, 0.20f, 0.23f, 1};
const Color kPlaceholder{0.27f, 0.27f, 0.30f, 1};
const Color kControl{0.32f, 0.32f, 0.36f, 1};

constexpr int kMaxThumbnailPixels = 256;
constexpr int kRowsAround = 3;  // rows kept ready above and below the screen

// The state of one picture's thumbnail. tried without a texture means the file gave no picture,
// and it is not attempted again until its tile has gone out of range and come back.
struct Thumbnail {
    bool tried = false;
    std::shared_ptr<Texture> texture;
    float width = 0, height = 0;  // as drawn in its tile
    Handle<Image> image;
};

// A plain block of colour: one shared white pixel, stretched and tinted, so a
// folder of thousands of pictures costs no texture per tile.
std::shared_ptr<Image> newBlock(Group& parent, const std::shared_ptr<Texture>& white, float x, float y, float w,
                                float h, Color colour) {
    auto block = std::make_shared<Image>();
    block->texture = white;
    block->srcW = block->srcH = 1;
    block->x = x, block->y = y, block->width = w, block->height = h;
    block->tint = colour;
    parent.insert(block);
    return block;
}

class Picker {
public:
    Picker() {
        rt().addOverlayInput({kPickerInputRank, [this](const TouchEvent& e) { return onTouch(e); },
                              [this](const KeyEvent& k) { return onKey(k); }});
        rt().addLateUpdate([this] { update(); });
    }
    Picker(const Picker&) = delete;
    Picker& operator=(const Picker&) = delete;

    bool isOpen() const { return open_; }

    // Refused while open, leaving the running picker and its callback as they are. thumbnails_
    // needs its full size before build(), which writes to thumbnails_[i] for every picture.
    bool open(std::vector<fs::path> pictures, PickerClosed onClose) {
        if (open_) return false;
        open_ = true;
        pictures_ = std::move(pictures);
        thumbnails_.assign(pictures_.size(), Thumbnail{});
        onClose_ = std::move(onClose);
        scroll_ = 0;
        build();
        return true;
    }

private:
    bool onTouch(const TouchEvent& e) {
        if (e.phase == Phase::Began) {
            // Who owns a touch is settled at its press. If the back key closes the picker while a
            // finger is down, touchOwned_ stays set, so the rest of that touch is still taken and
            // the scene below gets no release whose press it never saw.
            touchOwned_ = open_;
            if (!open_) return false;
            scrollAtPress_ = scroll_;
            dragging_ = false;
            pressedBack_ = onBack(e.x, e.y);
            dimBack(pressedBack_);
            return true;
        }
        if (!touchOwned_) {
            if (!open_) return false;
            touchOwned_ = true;  // began before the screen opened: it only ends here
            pressedBack_ = false;
            dragging_ = true;
        }
        const bool ends = e.phase == Phase::Ended || e.phase == Phase::Cancelled;
        if (open_) {
            if (e.phase == Phase::Moved) drag(e);
            if (e.phase == Phase::Ended) release(e);
            if (e.phase == Phase::Cancelled) dimBack(false);
        }
        if (ends) touchOwned_ = false;
        return true;
    }

    void drag(const TouchEvent& e) {
        if (pressedBack_) {
            dimBack(onBack(e.x, e.y));
            return;
        }
        if (!dragging_ && std::fabs(e.y - e.yStart) <= kTapSlop && std::fabs(e.x - e.xStart) <= kTapSlop) return;
        dragging_ = true;
        // Worked out from the scroll at the press rather than added up per move, so overshooting
        // an end loses nothing: from scroll 50, a drag 80 down gives 0, and coming back to 30 down
        // gives 20.
        scroll_ = std::clamp(scrollAtPress_ - (e.y - e.yStart), 0.0f, maxScroll());
        if (auto grid = grid_.get()) grid->y = gridTop() - scroll_;
    }

    void release(const TouchEvent& e) {
        if (pressedBack_) {
            dimBack(false);
            if (onBack(e.x, e.y)) close(std::nullopt);
            return;
        }
        // Tiles scrolled under the bar still contain the point, so a tap on the bar has to be
        // turned away before the search.
        if (dragging_ || e.y < visibleTop() + kBarHeight) return;
        for (std::size_t i = 0; i < tiles_.size(); ++i)
            if (auto tile = tiles_[i].get(); tile && tile->contains(e.x, e.y)) {
                close(pictures_[i]);
                return;
            }
    }

    bool onKey(const KeyEvent& k) {
        if (k.keyName == "back" && k.down && open_) {
            // The press closes the screen, so its release arrives with open_ already false.
            // Remembering it here keeps that release from the key handlers below.
            backTaken_ = true;
            close(std::nullopt);
            return true;
        }
        if (k.keyName == "back" && !k.down && backTaken_) {
            backTaken_ = false;
            return true;
        }
        return open_;
    }

    // Everything is put away before the callback runs, so the callback may open the picker again
    // at once: open_ is false by then, and the old callback has been moved to a local, leaving
    // onClose_ free for the new one.
    void close(std::optional<fs::path> picked) {
        open_ = false;
        if (auto layer = layer_.get()) layer->removeSelf();
        tiles_.clear();
        thumbnails_.clear();
        pictures_.clear();
        auto onClose = std::move(onClose_);
        onClose_ = nullptr;
        if (onClose) onClose(std::move(picked));
    }

    bool onBack(float x, float y) const {
        auto area = backArea_.get();
        return area && area->contains(x, y);
    }

    void dimBack(bool dimmed) {
        if (auto back = back_.get()) back->alpha = dimmed ? 0.5f : 1;
    }

    // The screen's left edge in content units, undoing the fit's step from units to pixels. With
    // offsetX 60 and factor 2 the visible area begins at -30, left of the content's own zero.
    float visibleLeft() const { return -rt().fit().offsetX / rt().fit().factor; }
    float visibleTop() const { return -rt().fit().offsetY / rt().fit().factor; }
    float gridTop() const { return visibleTop() + kBarHeight; }

    // n tiles need n * 104 + 8 units, with a gap at both ends. A visible width of 480 gives (480 -
    // 8) / 104, cut to 4. The minimum of one also keeps the divisions by the column count valid.
    int columns() const { return std::max(1, static_cast<int>((rt().fit().visibleWidth - kGap) / (kTile + kGap))); }

    // Ten pictures in 4 columns make 3 rows, 3 * 104 + 8 = 320 units. A screen 320 high shows 280
    // below the bar, so the grid scrolls by up to 40; shorter content gives 0.
    float maxScroll() const {
        const int cols = columns();
        const int rows = (static_cast<int>(pictures_.size()) + cols - 1) / cols;
        const float content = static_cast<float>(rows) * (kTile + kGap) + kGap;
        return std::max(0.0f, content - (rt().fit().visibleHeight - kBarHeight));
    }

    // Per frame: follow a resized screen, keep only the tiles near the screen
    // drawn and their thumbnails in memory, and load one more thumbnail.
    void update() {
        if (!open_) return;
        const Fit& fit = rt().fit();
        if (fit.factor != laidOutFor_.factor || fit.visibleWidth != laidOutFor_.visibleWidth ||
            fit.visibleHeight != laidOutFor_.visibleHeight)
            build();
        const int cols = columns();
        const int firstRow = static_cast<int>(std::floor(scroll_ / (kTile + kGap))) - kRowsAround;
        const int lastRow =
            static_cast<int>(std::ceil((scroll_ + fit.visibleHeight - kBarHeight) / (kTile + kGap))) + kRowsAround;
        // At most one picture is decoded per frame, the lowest index in range still untried, so
        // opening a long list does not decode it all in one step.
        std::optional<std::size_t> toLoad;
        for (std::size_t i = 0; i < tiles_.size(); ++i) {
            const int row = static_cast<int>(i) / cols;
            const bool near = row >= firstRow && row <= lastRow;
            if (auto tile = tiles_[i].get()) tile->parent()->visible = near;
            if (!near) {
                forgetThumbnail(i);
            } else if (!thumbnails_[i].tried && !toLoad) {
                toLoad = i;
            }
        }
        if (!toLoad) return;
        loadThumbnail(*toLoad);
        showThumbnail(*toLoad);
    }

    void forgetThumbnail(std::size_t index) {
        Thumbnail& thumb = thumbnails_[index];
        if (auto image = thumb.image.get()) image->removeSelf();
        // Resetting the entry drops its hold on the texture and clears tried, so the picture is
        // loaded again when it comes back into range.
        thumb = Thumbnail{};
    }

    void loadThumbnail(std::size_t index) {
        Thumbnail& thumb = thumbnails_[index];
        // Set before anything can fail, or a missing or damaged file would be tried again every
        // frame and keep the later ones from their turn.
        thumb.tried = true;
        std::error_code ec;
        if (!fs::is_regular_file(pictures_[index], ec)) return;
        const int pixels = std::clamp(static_cast<int>(std::lround(kTile * rt().fit().factor)), 1, kMaxThumbnailPixels);
        auto picture = rt().loadPicture(pictures_[index], PictureRequest{pixels, pixels, 0});
        if (!picture) return;
        // The decode covers a square of this many pixels, so the longer side may exceed it; the
        // shrink brings it inside. A 4000 x 3000 photo at 192 becomes 192 x 144 and is drawn 96 x
        // 72 units.
        const Bitmap small = shrinkToFit(*picture, pixels, pixels);
        thumb.texture = rt().makeTexture(small);
        const float scale = kTile / static_cast<float>(std::max(small.width, small.height));
        thumb.width = static_cast<float>(small.width) * scale;
        thumb.height = static_cast<float>(small.height) * scale;
    }

    void showThumbnail(std::size_t index) {
        Thumbnail& thumb = thumbnails_[index];
        auto area = index < tiles_.size() ? tiles_[index].get() : nullptr;
        if (!thumb.texture || !area || !area->parent()) return;
        auto image = std::make_shared<Image>();
        image->file = pictures_[index].filename().string();
        image->texture = thumb.texture;
        image->srcW = static_cast<float>(thumb.texture->width());
        image->srcH = static_cast<float>(thumb.texture->height());
        image->width = thumb.width;
        image->height = thumb.height;
        area->parent()->insert(image);
        thumb.image = image;
    }

    // The whole screen, drawn at the bottom of the overlay so that alerts
    // and the activity indicator stay above it.
    void build() {
        // Starts over from an empty layer, for the first opening and for each new fit alike.
        // Textures stay in thumbnails_, so a resize only inserts new images for them and decodes
        // nothing again.
        if (auto old = layer_.get()) old->removeSelf();
        tiles_.clear();
        Runtime& r = rt();
        const Fit& fit = r.fit();
        laidOutFor_ = fit;
        // A new width changes the number of columns and so the content height; a scroll kept from
        // the old layout could lie past the new end.
        scroll_ = std::clamp(scroll_, 0.0f, maxScroll());

        auto layer = std::make_shared<Group>();
        layer->name = "picker";
        r.overlay().insertAt(0, layer);
        layer_ = layer;
        Bitmap pixel(1, 1);
        std::fill(pixel.rgba.begin(), pixel.rgba.end(), std::uint8_t{255});
        const auto white = r.makeTexture(pixel);
        auto backdrop = newBlock(*layer, white, visibleLeft(), visibleTop(), fit.visibleWidth, fit.visibleHeight, kBackdrop);
        backdrop->anchorX = backdrop->anchorY = 0;

        auto grid = newGroup(layer.get());
        grid->y = gridTop() - scroll_;
        grid_ = grid;
        const int cols = columns();
        const float width = static_cast<float>(cols) * (kTile + kGap) - kGap;
        const float left = visibleLeft() + (fit.visibleWidth - width) / 2;
        for (std::size_t i = 0; i < pictures_.size(); ++i) {
            const int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
            auto tile = newGroup(grid.get());
            tile->name = "picker picture " + std::to_string(i + 1);
            // Blocks are placed by their centre, so half a tile is added: with 4 columns on a
            // screen 480 wide the row is 408 wide, starts 36 in, and the first centre lies 84 in.
            tile->x = left + static_cast<float>(col) * (kTile + kGap) + kTile / 2;
            tile->y = kGap + static_cast<float>(row) * (kTile + kGap) + kTile / 2;
            tiles_.push_back(newBlock(*tile, white, 0, 0, kTile, kTile, kPlaceholder));
            thumbnails_[i].image = {};
            showThumbnail(i);
        }

        // The bar lies above the grid, hiding the thumbnails scrolled under it.
        auto bar = newBlock(*layer, white, visibleLeft(), visibleTop(), fit.visibleWidth, kBarHeight, kBar);
        bar->anchorX = bar->anchorY = 0;
        drawBackControl(*layer);
    }

    // A rounded control with a chevron pointing left; no words, so no language.
    void drawBackControl(Group& layer) {
        auto back = newGroup(&layer);
        back->name = "picker back";
        back->x = visibleLeft() + 30;
        back->y = visibleTop() + kBarHeight / 2;
        auto area = newRoundedRect(back.get(), 0, 0, 44, 30, 6);
        area->fill = kControl;
        // Each stroke is 12 long, set 3.5 off the middle and turned 40 degrees, so the left ends
        // meet near the centre line: 3.5 - 6 * sin 40 is about -0.4.
        for (float side : {-1.0f, 1.0f}) {
            auto stroke = newRoundedRect(back.get(), 0, side * 3.5f, 12, 3, 1.5f);
            stroke->rotation = side * 40;
            stroke->fill = Color{1, 1, 1, 1};
        }
        back_ = back;
        backArea_ = area;
    }

    bool open_ = false;
    std::vector<fs::path> pictures_;
    std::vector<Thumbnail> thumbnails_;
    PickerClosed onClose_;
    Handle<Group> layer_, grid_, back_;
    Handle<Rect> backArea_;
    std::vector<Handle<Image>> tiles_;  // each tile's placeholder, which takes its taps
    Fit laidOutFor_;
    float scroll_ = 0, scrollAtPress_ = 0;
    bool touchOwned_ = false, dragging_ = false, pressedBack_ = false, backTaken_ = false;
};

}  // namespace

bool openPicker(std::vector<fs::path> pictures, PickerClosed onClose) {
    if (!Runtime::exists()) return false;
    return rt().service<Picker>().open(std::move(pictures), std::move(onClose));
}

bool pickerOpen() { return Runtime::exists() && rt().service<Picker>().isOpen(); }

}  // namespace eng
