#pragma once
// The display list: groups, images, rectangles, texts, sprites and emitters.
// A group owns its children; removing an object destroys its subtree, and
// every weak handle to it (timers, tweens, listeners) then sees it gone.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "engine/files.h"

namespace eng {

enum class Kind { Group, Image, Rect, RoundedRect, Text, Sprite, Emitter };
const char* kindName(Kind kind);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

enum class Phase { Began, Moved, Ended, Cancelled };
const char* phaseName(Phase phase);

class Object;
class Group;
class DrawContext;
struct Affine;

struct TouchEvent {
    Phase phase = Phase::Began;
    float x = 0, y = 0;            // content units
    float xStart = 0, yStart = 0;  // where the touch began
    Object* target = nullptr;      // the object whose listener is called
};
// Returns true when the event is handled; false lets it go on to objects beneath.
using TouchListener = std::function<bool(const TouchEvent&)>;

// A grayscale bitmap mask: white shows, black hides. One mask pixel per
// unscaled unit of the object it is set on.
struct Mask {
    int width = 0, height = 0;
    std::vector<std::uint8_t> values;
    // Where the pixels that let anything through lie, [x0, x1) x [y0, y1), as
    // loadMask found them; unset for a mask made by hand.
    struct Bounds {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    std::optional<Bounds> shown;
    std::uint8_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return values[static_cast<std::size_t>(y) * width + x];
    }
};

// A picture cut into frames. Frame rectangles are in sheet units, which spread
// over the whole image whatever its pixel size; a trimmed frame also gives
// where its cut lies inside the untrimmed source picture.
struct SheetFrame {
    float x = 0, y = 0, width = 0, height = 0;
    bool trimmed = false;
    float sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
};
struct ImageSheetData {
    std::vector<SheetFrame> frames;
    float sheetContentWidth = 0, sheetContentHeight = 0;
};

class Texture;  // backend picture, shared by objects showing the same file
struct ImageSheet {
    std::string file;
    Dir dir = Dir::Resource;
    ImageSheetData data;
    std::shared_ptr<Texture> texture;
    std::shared_ptr<const Bitmap> pixels;  // the decoded picture, for masked cuts; none when dropped
};
// Whether a sheet keeps its decoded pixels beside its texture: only a sheet
// that images are cut from under masks needs them.
enum class SheetPixels { Kept, Dropped };
// Loads the sheet's picture (variant chosen by the screen), nullptr when it
// cannot be read or the picture loader refuses it. A picture of the user's
// is decoded to cover the sheet's content size in pixels, one per sheet unit,
// or the smaller size it is shown at. shownAt, when given, is the device
// pixels per sheet unit it is shown at: a picture that holds more is shrunk
// to that once.
std::shared_ptr<ImageSheet> newImageSheet(const std::string& file, Dir dir, const ImageSheetData& data,
                                          float shownAt = 0, SheetPixels pixels = SheetPixels::Kept);
// The sheet's picture decoded on the worker from now on, as newImageSheet
// with the same arguments would decode it, which then takes it.
void decodeImageSheetAhead(const std::string& file, Dir dir, const ImageSheetData& data, float shownAt = 0);
std::shared_ptr<const Mask> loadMask(const std::string& file, Dir dir = Dir::Resource);
// The mask pixels that let anything through, [x0, x1) x [y0, y1); empty when none do.
Mask::Bounds shownMaskBounds(const Mask& m);

class Object : public std::enable_shared_from_this<Object> {
public:
    explicit Object(Kind kind) : kind(kind) {}
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const Kind kind;
    float x = 0, y = 0;
    float anchorX = 0.5f, anchorY = 0.5f;  // reference point as fractions of the size
    float xScale = 1, yScale = 1;
    float rotation = 0;  // degrees, clockwise, about the reference point
    float alpha = 1;
    bool visible = true;
    float width = 0, height = 0;  // content units, before scale
    std::string name;             // for finding objects in tests and dumps

    Group* parent() const { return parent_; }
    bool removed() const { return removed_; }
    // Detaches and destroys the subtree: listeners, tweens and masks end with it.
    void removeSelf();
    void toFront();
    void toBack();

    void setTouchListener(TouchListener listener) { touch_ = std::move(listener); }
    void clearTouchListener() { touch_ = nullptr; }
    bool hasTouchListener() const { return static_cast<bool>(touch_); }
    const TouchListener& touchListener() const { return touch_; }

    // Only the part the mask shows is drawn and takes touches. The mask's
    // centre lies at the object's centre moved by (offsetX, offsetY) units.
    void setMask(std::shared_ptr<const Mask> mask, float offsetX = 0, float offsetY = 0);
    const std::shared_ptr<const Mask>& mask() const { return mask_; }
    float maskX = 0, maskY = 0;

    // Content point to the object's own unscaled units, origin at its top-left.
    bool toLocal(float cx, float cy, float& lx, float& ly) const;
    // Whether the content point lies on the drawn shape (mask honoured).
    virtual bool contains(float cx, float cy) const;
    // Draws the object (not its children) with its world transform and composed alpha.
    virtual void draw(DrawContext& ctx, const Affine& world, float alpha);

protected:
    virtual void onMaskChanged() {}
    virtual void onRemoved() {}

private:
    friend class Group;
    Group* parent_ = nullptr;
    bool removed_ = false;
    TouchListener touch_;
    std::shared_ptr<const Mask> mask_;
    void markRemoved();
};

using ObjectPtr = std::shared_ptr<Object>;

// A weak handle: empty once the object is removed or destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(const std::shared_ptr<T>& p) : p_(p) {}  // NOLINT: handles are made implicitly
    std::shared_ptr<T> get() const {
        auto p = p_.lock();
        return (p && !p->removed()) ? p : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }

private:
    std::weak_ptr<T> p_;
};

class Group : public Object {
public:
    Group() : Object(Kind::Group) {}
    // Children that outlive their group are left without a parent.
    ~Group() override;
    // Puts the object on top of this group's children, taking it from its old parent.
    void insert(const ObjectPtr& child);
    void insertAt(std::size_t index, const ObjectPtr& child);
    const std::vector<ObjectPtr>& children() const { return children_; }
    std::size_t numChildren() const { return children_.size(); }
    bool contains(float cx, float cy) const override;

private:
    friend class Object;
    void detach(Object* child);
    void onRemoved() override;
    std::vector<ObjectPtr> children_;
};
using GroupPtr = std::shared_ptr<Group>;

class Image : public Object {
public:
    Image() : Object(Kind::Image) {}
    std::string file;
    Dir dir = Dir::Resource;
    std::optional<int> frame;  // 1-based frame of the sheet, when cut from one
    std::shared_ptr<ImageSheet> sheet;
    std::shared_ptr<Texture> texture;  // the picture, or its masked cut; none when it cannot be loaded
    float drawnScale = 1;              // the largest scale it is drawn at: how much of its picture to decode
    // Pixel rectangle of the texture to draw.
    float srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    // Where in the image's own units that rectangle is drawn; a negative size
    // means the whole image. A masked cut leaves out what its mask hides.
    float shownX = 0, shownY = 0, shownW = -1, shownH = -1;
    Color tint;
    void draw(DrawContext& ctx, const Affine& world, float alpha) override;

    // Cuts the picture again so that every pixel which this image's mask and
    // the masks of `beneath` cover wholly between them is shown whole. Two
    // soft edges that add up to one, blended one over the other, still let
    // 1 - (1 - a)(1 - b) of what lies below show through; laid over its
    // neighbours this way the image leaves nothing of it along their seams.
    // Uses the sheet's decoded pixels and every image's transform as it is now.
    void closeSeamsOver(const std::vector<const Image*>& beneath);

protected:
    void onMaskChanged() override;

private:
    void cutUnderMask(const std::vector<const Image*>& beneath);
};

class Rect : public Object {
public:
    explicit Rect(Kind kind = Kind::Rect) : Object(kind) {}
    Color fill;
    Color stroke{0, 0, 0, 0};
    float strokeWidth = 0;
    float cornerRadius = 0;  // rounded rectangles only
    void draw(DrawContext& ctx, const Affine& world, float alpha) override;

private:
    std::shared_ptr<Texture> shape_;
    std::string shapeKey_;
};

class Text : public Object {
public:
    Text() : Object(Kind::Text) {}
    std::string text;
    std::string font;
    float size = 12;
    Color color;
    bool embossed = false;
    // Where its letters are inked within the line's width and height, in
    // content units from the line's top left (set by measure).
    float inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
    // The same down each column of the line's pixels, left to right (a
    // column is one device pixel wide); a column without ink has its top
    // below its bottom.
    std::vector<float> inkColumnTop, inkColumnBottom;
    // Brings width and height, and the ink's extent, up to date with the text, font and size.
    void measure();
    void draw(DrawContext& ctx, const Affine& world, float alpha) override;

private:
    void measureInk(const Bitmap& bmp, float factor);
    std::shared_ptr<Texture> texture_;
    std::string renderedKey_;  // what the texture was drawn from
    float pixelFactor_ = 1;    // device pixels per content unit it was drawn at
};

struct SpriteSequence {
    std::string name;
    std::vector<int> frames;  // 1-based frames of the sheet
    float time = 0;           // ms for the whole sequence
    int loopCount = 0;        // 0 loops for ever
};

class Sprite : public Object {
public:
    Sprite() : Object(Kind::Sprite) {}
    std::shared_ptr<ImageSheet> sheet;
    std::vector<SpriteSequence> sequences;
    std::string sequence;  // current sequence
    int frameIndex = 1;    // 1-based position within the sequence
    bool playing = false;

    void setSequence(const std::string& name);
    void play();
    void pause();
    int frame() const;  // current sheet frame, 1-based
    // Moves the animation on to the given time (ms).
    void advance(double nowMs);
    void draw(DrawContext& ctx, const Affine& world, float alpha) override;

private:
    double startMs_ = -1;
    int loopsDone_ = 0;
};

// Creation. A null parent puts the object on the stage. Image sizes are in
// content units; a missing file, or one the picture loader refuses, is
// reported and gives an image without a texture. A picture is decoded (the
// user's) or kept (the game's own) no larger than it is drawn: its size at the
// screen's pixel factor times drawnScale, the largest scale it will be drawn
// at (the game's own, made at their size at scale 1, never above that).
std::shared_ptr<Group> newGroup(Group* parent = nullptr);
std::shared_ptr<Image> newImage(Group* parent, const std::string& file, float width, float height,
                                Dir dir = Dir::Resource, float drawnScale = 1);
std::shared_ptr<Image> newImage(Group* parent, const std::shared_ptr<ImageSheet>& sheet, int frame);
std::shared_ptr<Rect> newRect(Group* parent, float x, float y, float width, float height);
std::shared_ptr<Rect> newRoundedRect(Group* parent, float x, float y, float width, float height,
                                     float radius);
std::shared_ptr<Text> newText(Group* parent, const std::string& text, float x, float y,
                              const std::string& font, float size);
std::shared_ptr<Sprite> newSprite(Group* parent, const std::shared_ptr<ImageSheet>& sheet,
                                  std::vector<SpriteSequence> sequences);

// Walks the subtree, parents before children.
void forEachObject(Object& root, const std::function<void(Object&)>& fn);

}  // namespace eng
