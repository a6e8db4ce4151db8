// The delete scene: the 20 slots in two rows that scroll sideways, a tap on
// a filled slot that asks before it clears the slot and saves the box, and
// the back arrow, the one way out. Slot photos stay in the documents
// directory; a later photo for the slot overwrites its file.
#include "parents/deleteit.h"

#include <array>
#include <memory>
#include <string>

#include "engine/alerts.h"
#include "engine/box.h"
#include "engine/runtime.h"
#include "engine/scenes.h"
#include "shell/pushbutton.h"
#include "shell/textfit.h"
#include "shell/game.h"
#include "shell/hitbox.h"
#include "shell/placing.h"

namespace deleteit {

namespace {

// Slot 1's x stays strictly between these; a step that would leave them is dropped whole.
constexpr float leftLimit = -1060, rightLimit = 100;
constexpr double homeChangeDelayMs = 200;
constexpr double placeholderFadeMs = 600;
constexpr int yesButton = 1;

// The slot photo's own shape, which is also a thumbnail's hit box.
constexpr float photoWidth = shell::slotPhotoWidth, photoHeight = shell::slotPhotoHeight;
constexpr float cornerRadius = 10;
constexpr float shadowScale = 0.39f, shadowAlpha = 0.6f;
constexpr float frameScale = 0.38f;
constexpr eng::Color frameColour = shell::slotFrameColour;
constexpr float thumbnailScale = 0.35f;
constexpr float emptyWidth = 182, emptyHeight = 148, emptyScale = 0.75f;
constexpr float titleClearance = 4;

// Two slots a column: odd slots in the top row, even ones below.
float columnX(int slot) { return 80.0f + 160.0f * static_cast<float>((slot - 1) / 2); }
float rowY(int slot) { return slot % 2 == 1 ? 105.0f : 240.0f; }

struct Slot {
    int choice = 0;      // the slot number
    bool taken = false;  // filled at entry: fixed for the visit
    bool active = false;
    std::shared_ptr<eng::Rect> shadow, frame;
    std::shared_ptr<eng::Image> placeholder;  // filled slots only
    std::shared_ptr<eng::Image> thumbnail;
};

struct DeleteScene {
    explicit DeleteScene(eng::Scope& scope) : scope(scope) {}
    eng::Scope& scope;
    eng::GroupPtr group;
    std::shared_ptr<eng::Box> settings;
    std::string language;
    int clickSound = 0;

    std::array<Slot, shell::puzzleSlots> slots;
    std::shared_ptr<eng::Image> backdrop, backArrow;
    std::shared_ptr<eng::Text> title;
    shell::PushButton backPush{{.releaseOverActs = true, .actStaysDimmed = true}};

    // Scroll and tap state.
    float dragAnchor = 0;
    float step = 0;
    float pressX = 0;
    bool dragging = false;  // the drag flag

    eng::GroupPtr build() {
        group = eng::newGroup();
        group->name = "deleteit";
        language = shell::globals().language;
        settings = eng::Box::open("settings");
        clickSound = scope.loadSound("button.wav");
        for (int n = 1; n <= shell::puzzleSlots; ++n) {
            Slot& slot = slotNumbered(n);
            slot.choice = n;
            slot.taken = shell::flagOr(*settings, "puzzleactive" + std::to_string(n), false);
        }
        for (Slot& slot : slots) buildSlot(slot);
        buildFrame();
        stack();
        attachListeners();
        return group;
    }

    Slot& slotNumbered(int n) { return slots[static_cast<std::size_t>(n - 1)]; }

    // A filled slot whose photo cannot be read shows the empty-slot picture
    // and can still be cleared.
    void buildSlot(Slot& slot) {
        const float x = columnX(slot.choice), y = rowY(slot.choice);
        const std::string n = std::to_string(slot.choice);
        if (slot.taken) {
            slot.thumbnail = shell::placedImage(*group, shell::slotPhotoName(slot.choice), photoWidth, photoHeight, x,
                                                y, thumbnailScale, "thumbnail" + n, eng::Dir::Documents);
            if (!slot.thumbnail->texture) {
                slot.thumbnail->removeSelf();
                slot.thumbnail = emptyPicture(x, y, "thumbnail" + n);
            }
            slot.placeholder = emptyPicture(x, y, "placeholder" + n);
            slot.placeholder->alpha = 0;
        } else {
            slot.thumbnail = emptyPicture(x, y, "thumbnail" + n);
        }
        slot.frame = roundedRect(x, y, frameScale, "frame" + n);
        slot.frame->fill = frameColour;
        slot.shadow = roundedRect(x, y, shadowScale, "shadow" + n);
        slot.shadow->fill = {0, 0, 0, 1};
        slot.shadow->alpha = shadowAlpha;
    }

    std::shared_ptr<eng::Image> emptyPicture(float x, float y, const std::string& name) {
        return shell::placedImage(*group, "puz2.jpg", emptyWidth, emptyHeight, x, y, emptyScale, name);
    }

    std::shared_ptr<eng::Rect> roundedRect(float x, float y, float scale, const std::string& name) {
        auto rect = eng::newRoundedRect(group.get(), x, y, photoWidth, photoHeight, cornerRadius);
        rect->xScale = rect->yScale = scale;
        rect->name = name;
        return rect;
    }

    void buildFrame() {
        backdrop = shell::placedImage(*group, "woodall.jpg", 568, 360, -44, -20, 1, "backdrop");
        backdrop->anchorX = backdrop->anchorY = 0;
        backArrow = shell::placedImage(*group, "arrowwhite.png", 63, 64, 460, 20, 0.6f, "backarrow");
        title = eng::newText(group.get(), shell::translate("Delete A Puzzle", language), 240, 20,
                             "CoolveticaRg-Regular", 38);
        title->color = shell::headingColour;
        title->name = "title";
        // Clear of the back arrow, and as far from the other edge.
        const float arrowLeft = backArrow->x - backArrow->width * backArrow->xScale / 2 - titleClearance;
        shell::fitBetween(*title, 2 * title->x - arrowLeft, arrowLeft);
        // A tall face's letters would reach above the screen: only then the title comes down.
        shell::moveInside(*title, 2 * title->x - arrowLeft, titleClearance, arrowLeft, eng::rt().contentHeight());
    }

    // Back to front: the backdrop, slot by slot its shadow, frame,
    // placeholder and thumbnail, then the title and the back arrow.
    void stack() {
        group->insert(backdrop);
        for (const Slot& slot : slots) {
            group->insert(slot.shadow);
            group->insert(slot.frame);
            if (slot.placeholder) group->insert(slot.placeholder);
            group->insert(slot.thumbnail);
        }
        group->insert(title);
        group->insert(backArrow);
    }

    void attachListeners() {
        for (Slot& slot : slots)
            if (slot.taken)
                scope.setTouchListener(*slot.thumbnail,
                                       [this, &slot](const eng::TouchEvent& e) { return onThumbnailTouch(slot, e); });
        scope.setTouchListener(*backArrow, [this](const eng::TouchEvent& e) {
            return backPush.touch(*backArrow, clickSound, e, [this] { leave(); });
        });
        scope.setTouchListener(*backdrop, [this](const eng::TouchEvent& e) { return onBackdropTouch(e); });
    }

    // ---- scrolling ----

    void scroll(float dx) {
        const float first = slots.front().thumbnail->x + dx;
        if (!(first > leftLimit && first < rightLimit)) return;
        for (Slot& slot : slots)
            for (eng::Object* part : {static_cast<eng::Object*>(slot.thumbnail.get()),
                                      static_cast<eng::Object*>(slot.frame.get()),
                                      static_cast<eng::Object*>(slot.shadow.get()),
                                      static_cast<eng::Object*>(slot.placeholder.get())})
                if (part) part->x += dx;
    }

    void anchorAt(float x) {
        step = 0;
        dragAnchor = x;
        dragging = true;
    }

    void dragTo(float x) {
        step = x - dragAnchor;
        dragAnchor = x;
        scroll(step);
    }

    // The backdrop takes no focus: its drag goes on wherever the finger goes.
    bool onBackdropTouch(const eng::TouchEvent& e) {
        switch (e.phase) {
            case eng::Phase::Began: anchorAt(e.x); break;
            case eng::Phase::Moved:
                if (!dragging) anchorAt(e.x);
                dragTo(e.x);
                break;
            case eng::Phase::Ended:
            case eng::Phase::Cancelled: dragging = false; break;
        }
        return true;
    }

    // ---- thumbnails ----

    // A tap, not a push button: no click. Events of other touches (a
    // backdrop drag passing over) go on to the backdrop.
    bool onThumbnailTouch(Slot& slot, const eng::TouchEvent& e) {
        eng::Image& thumbnail = *slot.thumbnail;
        const bool inside = shell::withinBox(thumbnail.x, thumbnail.y, photoWidth, photoHeight, e.x, e.y);
        switch (e.phase) {
            case eng::Phase::Began:
                thumbnail.alpha = shell::dimmedAlpha;
                slot.active = true;
                eng::rt().setFocus(&thumbnail);
                anchorAt(e.x);
                pressX = e.x;
                return true;
            case eng::Phase::Moved:
                if (!slot.active) return false;
                // Off the hit box the anchor stays, so the first move back scrolls the whole way.
                thumbnail.alpha = inside ? shell::dimmedAlpha : 1.0f;
                if (inside) dragTo(e.x);
                return true;
            case eng::Phase::Ended:
                if (!slot.active) return false;
                eng::rt().setFocus(nullptr);
                dragging = false;
                slot.active = false;
                thumbnail.alpha = 1;
                if (inside && shell::isTap(pressX, e.x)) confirmDelete(slot);
                return true;
            case eng::Phase::Cancelled:
                if (!slot.active) return false;
                eng::rt().setFocus(nullptr);
                return true;
        }
        return false;
    }

    void confirmDelete(Slot& slot) {
        eng::showAlert(shell::translate("Delete A Puzzle", language), shell::translate("Delete this puzzle?", language),
                       {shell::translate("Yes", language), shell::translate("No, Thanks", language)},
                       scope.guard([this, &slot](int button) {
                           if (button == yesButton) clear(slot);
                       }));
    }

    // Saved at once, so that the delete holds however the game is left (the
    // back key, the window closed). The slot then looks like any empty slot.
    void clear(Slot& slot) {
        const std::string n = std::to_string(slot.choice);
        settings->store("puzzleactive" + n, false);
        settings->store("puzzlerotate" + n, false);
        settings->save();
        slot.thumbnail->visible = false;
        eng::TweenSpec spec;
        spec.alpha = 1;
        spec.time = placeholderFadeMs;
        scope.tween(slot.placeholder, spec);
    }

    // ---- leaving ----

    void leave() {
        eng::rt().setFocus(nullptr);
        eng::rt().stopAllSounds();
        scope.releaseSound(clickSound);
        clickSound = 0;
        for (Slot& slot : slots) slot.thumbnail->clearTouchListener();
        backdrop->clearTouchListener();
        backArrow->clearTouchListener();
        settings->save();
        scope.performWithDelay(homeChangeDelayMs, [] { eng::rt().scenes().change("title"); });
    }
};

}  // namespace

eng::GroupPtr new_(eng::Scope& scope) { return scope.keep(std::make_shared<DeleteScene>(scope))->build(); }

}  // namespace deleteit
