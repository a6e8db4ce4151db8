#include "engine/alerts.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/display.h"
#include "engine/content.h"
#include "engine/overlay_input.h"
#include "engine/runtime.h"

namespace eng {

namespace {

// Box layout, in content units.
constexpr float kBoxWidth = 300;
constexpr float kWideBoxWidth = 360;  // three buttons need the room
constexpr float kPadding = 14;
constexpr float kTitleSize = 16;
constexpr float kMessageSize = 13;
constexpr float kButtonSize = 13;
constexpr float kButtonHeight = 32;
constexpr float kButtonGap = 8;
constexpr float kButtonInset = 6;  // the least room between a label and its button's ends
constexpr float kScreenMargin = 8;
constexpr float kDimmedAlpha = 0.5f;

const Color kInk{0.12f, 0.12f, 0.14f, 1};
const Color kButtonInk{0.10f, 0.36f, 0.80f, 1};
const Color kButtonFill{0.90f, 0.93f, 0.98f, 1};

// Measures with a text that has no parent, in the same font and size newLine draws with, so
// wrapping agrees with what appears.
float textWidth(const std::string& text, float size) {
    Text probe;
    probe.text = text;
    probe.font = kSystemFont;
    probe.size = size;
    probe.measure();
    return probe.width;
}

// The text's characters, each as its UTF-8 bytes.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (unsigned char c : text) {
        // Bytes of the form 10xxxxxx continue a character and any other byte starts one. The empty
        // test keeps back() valid when the text begins with a continuation byte.
        if ((c & 0xC0) != 0x80 || out.empty()) out.emplace_back();
        out.back() += static_cast<char>(c);
    }
    return out;
}

// The marks that close a phrase in Chinese and Japanese, which must not begin a line.
bool closesPhrase(const std::string& ch) {
    static const std::vector<std::string> marks = {"、", "。", "，", "．", "！", "？", "：", "；", "）", "」",
                                                   "』", "】", "〕", "〉", "》", "ー", "…", "・"};
    return std::find(marks.begin(), marks.end(), ch) != marks.end();
}

// Breaks a paragraph into lines no wider than maxWidth: at spaces where the
// words fit, between characters where one word alone is too wide (as in
// Chinese and Japanese, which have no spaces).
void wrapParagraph(const std::string& paragraph, float size, float maxWidth, std::vector<std::string>& lines) {
    std::vector<std::string> words;
    std::string word;
    // The added space flushes the last word. Runs of spaces give no empty words, so they shrink to
    // one space.
    for (char c : paragraph + ' ') {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    std::string line;
    for (const auto& w : words) {
        const std::string joined = line.empty() ? w : line + " " + w;
        if (textWidth(joined, size) <= maxWidth) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        if (textWidth(w, size) <= maxWidth) {
            line = w;
            continue;
        }
        // The current line was pushed and cleared above, so the split word starts on a line of its
        // own. Its last part stays in line, and the next word may still join it.
        for (const auto& ch : characters(w)) {
            if (line.empty() || textWidth(line + ch, size) <= maxWidth) {
                line += ch;
            } else if (closesPhrase(ch) && characters(line).size() > 1) {
                // A closing mark never starts a line: the character before it goes down with it.
                const std::string last = characters(line).back();
                lines.push_back(line.substr(0, line.size() - last.size()));
                line = last + ch;
            } else {
                lines.push_back(line);
                line = ch;
            }
        }
    }
    // A paragraph without words still gives one empty line, so blank lines in a message are kept.
    if (!line.empty() || words.empty()) lines.push_back(line);
}

std::vector<std::string> wrapText(const std::string& text, float size, float maxWidth) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        // At the last paragraph end is npos, and substr cuts the huge length down to what is left.
        wrapParagraph(text.substr(start, end - start), size, maxWidth, lines);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

std::shared_ptr<Text> newLine(Group& parent, const std::string& text, float y, float size, Color color) {
    auto t = newText(&parent, text, 0, y, kSystemFont, size);
    t->color = color;
    // Anchored at the top, so y is the line's upper edge and adding its height gives the next
    // line's y.
    t->anchorY = 0;
    t->measure();
    return t;
}

// Where one button stands: its centre's x, its top below the buttons' first
// row, and its width.
struct ButtonPlace {
    float x, top, width;
};

// The buttons side by side, sharing the row, when every label fits its share
// at the one button size; otherwise one full-width button a row, in order
// from the top. Side by side, the first button stands on the left, or on the
// right in a right-to-left language.
std::vector<ButtonPlace> placeButtons(const std::vector<std::string>& labels, float inner) {
    const std::size_t count = labels.size();
    const float n = static_cast<float>(count);
    const float share = (inner - kButtonGap * (n - 1)) / n;
    bool fit = true;
    for (const auto& label : labels) fit = fit && textWidth(label, kButtonSize) <= share - kButtonInset;
    std::vector<ButtonPlace> places;
    const bool rightToLeft = !rt().fontFor(kSystemFont).rtlScript.empty();
    for (std::size_t i = 0; i < count; ++i) {
        const float k = static_cast<float>(i);
        if (!fit) {
            places.push_back({0, k * (kButtonHeight + kButtonGap), inner});
            continue;
        }
        const float column = rightToLeft ? n - 1 - k : k;
        places.push_back({-inner / 2 + share / 2 + column * (share + kButtonGap), 0, share});
    }
    return places;
}

struct OpenAlert {
    int id;
    AlertInfo info;
    AlertCallback onClose;
};

struct DrawnButton {
    Handle<Group> face;
    Handle<Rect> area;
};

// The open alerts of one runtime and their drawing in the overlay.
class AlertService {
public:
    AlertService() {
        // Both handlers and the late update capture this object, so it must stay at one address
        // and cannot be copied.
        rt().addOverlayInput({kAlertInputRank, [this](const TouchEvent& e) { return onTouch(e); },
                              [this](const KeyEvent& k) { return onKey(k); }});
        rt().addLateUpdate([this] { keepLaidOut(); });
    }
    AlertService(const AlertService&) = delete;
    AlertService& operator=(const AlertService&) = delete;

    int show(AlertInfo info, AlertCallback onClose) {
        const int id = nextId_++;
        alerts_.push_back(OpenAlert{id, std::move(info), std::move(onClose)});
        redraw();
        return id;
    }

    const std::vector<OpenAlert>& alerts() const { return alerts_; }

    bool closeTop(int index) {
        if (alerts_.empty()) return false;
        // The alert is moved out and the layer redrawn before the callback runs, so the callback
        // may open another alert or close the next one without disturbing this one.
        OpenAlert top = std::move(alerts_.back());
        alerts_.pop_back();
        redraw();
        if (top.onClose) top.onClose(index);
        return true;
    }

private:
    bool onTouch(const TouchEvent& e) {
        if (e.phase == Phase::Began) {
            // Ownership is settled when the touch begins and lasts until it ends. If the alert
            // closes in between, the rest of the touch is still swallowed and does not reach the
            // scene.
            touchOwned_ = !alerts_.empty();
            if (!touchOwned_) return false;
            pressed_ = buttonAt(e.x, e.y);
            dim(pressed_, true);
            return true;
        }
        if (!touchOwned_) {
            // This touch began with no alert open, and one has opened since. It is taken over with
            // no pressed button, so letting go over a button does not click it.
            if (alerts_.empty()) return false;
            cancelSceneTouch(e);
            touchOwned_ = true;
            pressed_ = 0;
        }
        switch (e.phase) {
            // Sliding off the pressed button brightens it and sliding back dims it again. With
            // pressed_ at 0, dim does nothing.
            case Phase::Moved: dim(pressed_, buttonAt(e.x, e.y) == pressed_); break;
            case Phase::Ended: {
                // The touch state is cleared before closeTop, because the callback may open alerts
                // and change this service again. A click counts only when the touch ends on the
                // button it began on.
                const int button = pressed_;
                touchOwned_ = false;
                pressed_ = 0;
                if (button > 0 && buttonAt(e.x, e.y) == button) closeTop(button);
                break;
            }
            default:
                dim(pressed_, false);
                touchOwned_ = false;
                pressed_ = 0;
                break;
        }
        return true;
    }

    // A touch under way when an alert opens is cancelled for whatever held
    // it, so nothing stays grabbed beneath the alert.
    static void cancelSceneTouch(const TouchEvent& e) {
        Runtime& r = rt();
        if (Object* holder = r.focus(); holder && holder->hasTouchListener()) {
            TouchEvent cancel = e;
            cancel.phase = Phase::Cancelled;
            cancel.target = holder;
            // A copy of the listener is called, so it stays alive even if the call replaces or
            // removes the holder's own.
            auto listener = holder->touchListener();
            listener(cancel);
        }
        r.setFocus(nullptr);
    }

    bool onKey(const KeyEvent& k) {
        if (k.keyName == "back" && k.down && !alerts_.empty()) {
            // Remembers the press so that its release is swallowed too. By then no alert may be
            // open, and the release would otherwise go on to the scene.
            backTaken_ = true;
            closeTop(0);
            return true;
        }
        if (k.keyName == "back" && !k.down && backTaken_) {
            backTaken_ = false;
            return true;
        }
        // Other keys are held back from the scene as long as an alert is open.
        return !alerts_.empty();
    }

    // 1-based button of the topmost alert under the point, 0 for none.
    int buttonAt(float x, float y) const {
        for (std::size_t i = 0; i < buttons_.size(); ++i)
            if (auto area = buttons_[i].area.get(); area && area->contains(x, y)) return static_cast<int>(i) + 1;
        return 0;
    }

    void dim(int button, bool dimmed) {
        // Button 0 means none, and a number beyond the current list is ignored.
        if (button < 1 || button > static_cast<int>(buttons_.size())) return;
        if (auto face = buttons_[static_cast<std::size_t>(button - 1)].face.get())
            face->alpha = dimmed ? kDimmedAlpha : 1;
    }

    void keepLaidOut() {
        auto layer = layer_.get();
        if (!layer) return;
        const Fit& fit = rt().fit();
        // The layout depends on the visible size and the scale, so a change in any of these needs
        // a full redraw.
        if (fit.factor != laidOutFor_.factor || fit.visibleWidth != laidOutFor_.visibleWidth ||
            fit.visibleHeight != laidOutFor_.visibleHeight) {
            redraw();
            return;
        }
        Group& overlay = rt().overlay();
        // Anything added to the overlay later, such as the activity indicator, would otherwise
        // cover the alerts.
        if (overlay.children().back() != layer) layer->toFront();
    }

    // Older alerts, then the dimmed backdrop, then the newest alert on top.
    void redraw() {
        if (auto old = layer_.get()) old->removeSelf();
        buttons_.clear();
        // The old button numbers mean nothing after a rebuild. A redraw in the middle of a press,
        // as on a resize, therefore drops that click.
        pressed_ = 0;
        if (alerts_.empty()) return;
        Runtime& r = rt();
        laidOutFor_ = r.fit();
        auto layer = newGroup(&r.overlay());
        layer->name = "alerts";
        layer_ = layer;
        // Older alerts pass no button list, so their buttons are drawn but cannot be hit.
        for (std::size_t i = 0; i + 1 < alerts_.size(); ++i) drawAlert(*layer, alerts_[i].info, nullptr);
        drawBackdrop(*layer);
        drawAlert(*layer, alerts_.back().info, &buttons_);
    }

    void drawBackdrop(Group& layer) const {
        const Fit& fit = rt().fit();
        // The offsets are divided by the factor to get content units, so the backdrop also covers
        // the margins around the content: an offset of 40 at factor 2 starts it at -20.
        auto dim = newRect(&layer, -fit.offsetX / fit.factor, -fit.offsetY / fit.factor, fit.visibleWidth,
                           fit.visibleHeight);
        dim->anchorX = dim->anchorY = 0;
        dim->fill = Color{0, 0, 0, 0.45f};
    }

    static void drawAlert(Group& layer, const AlertInfo& info, std::vector<DrawnButton>* buttons) {
        const Fit& fit = rt().fit();
        const std::size_t count = info.buttons.size();
        const float boxWidth =
            std::min(count >= 3 ? kWideBoxWidth : kBoxWidth, std::max(fit.visibleWidth - 2 * kScreenMargin, 120.0f));
        const float inner = boxWidth - 2 * kPadding;

        auto alert = newGroup(&layer);
        alert->name = "alert";
        alert->x = rt().contentWidth() / 2;
        alert->y = rt().contentHeight() / 2;
        auto box = newRoundedRect(alert.get(), 0, 0, boxWidth, 0, 12);
        box->fill = Color{1, 1, 1, 1};
        box->stroke = Color{0.75f, 0.75f, 0.78f, 1};
        box->strokeWidth = 1;

        // Lines are laid out from y 0 down, then the whole column is centred.
        float y = kPadding;
        std::vector<std::shared_ptr<Object>> column;
        const float bold = std::max(1.0f / fit.factor, kTitleSize / 20);
        for (const auto& line : wrapText(info.title, kTitleSize, inner - bold)) {
            auto shadow = newLine(*alert, line, y, kTitleSize, kInk);
            shadow->x = bold;  // drawn twice, a hair apart: the system font has no bold face
            auto t = newLine(*alert, line, y, kTitleSize, kInk);
            column.push_back(shadow);
            column.push_back(t);
            y += t->height;
        }
        if (!info.title.empty() && !info.message.empty()) y += 6;
        for (const auto& line : wrapText(info.message, kMessageSize, inner)) {
            auto t = newLine(*alert, line, y, kMessageSize, kInk);
            column.push_back(t);
            y += t->height;
        }
        if (count > 0) {
            y += kPadding;
            const std::vector<ButtonPlace> places = placeButtons(info.buttons, inner);
            for (std::size_t i = 0; i < count; ++i) {
                const ButtonPlace& place = places[i];
                auto face = newGroup(alert.get());
                face->name = "alert button " + std::to_string(i + 1);
                face->x = place.x;
                face->y = y + place.top + kButtonHeight / 2;
                auto area = newRoundedRect(face.get(), 0, 0, place.width, kButtonHeight, 8);
                area->fill = kButtonFill;
                auto label = newText(face.get(), info.buttons[i], 0, 0, kSystemFont, kButtonSize);
                label->color = kButtonInk;
                label->measure();
                // Only a label too long for a whole row is narrowed, to the row.
                if (label->width > place.width - kButtonInset && label->width > 0)
                    label->xScale = (place.width - kButtonInset) / label->width;
                column.push_back(face);
                if (buttons) buttons->push_back(DrawnButton{face, area});
            }
            y += places.back().top + kButtonHeight;
        }
        const float height = y + kPadding;
        box->height = height;
        for (auto& o : column) o->y -= height / 2;

        // A box taller than the screen is shrunk to fit, so its buttons stay reachable.
        const float room = fit.visibleHeight - 2 * kScreenMargin;
        if (height > room && room > 0) alert->xScale = alert->yScale = room / height;
    }

    std::vector<OpenAlert> alerts_;
    // Ids start at 1, which leaves 0 for showAlert to return when there is no runtime.
    int nextId_ = 1;
    Handle<Group> layer_;
    // The fit at the last redraw, which keepLaidOut compares with the current one.
    Fit laidOutFor_;
    std::vector<DrawnButton> buttons_;  // the topmost alert's
    int pressed_ = 0;                   // button the touch went down on
    bool touchOwned_ = false;           // the touch under way belongs to the alerts
    bool backTaken_ = false;            // the back key's press closed an alert
};

AlertService* service() { return Runtime::exists() ? &rt().service<AlertService>() : nullptr; }

}  // namespace

int showAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
              AlertCallback onClose) {
    AlertService* alerts = service();
    if (!alerts) return 0;
    return alerts->show(AlertInfo{title, message, buttons}, std::move(onClose));
}

std::vector<AlertInfo> openAlerts() {
    std::vector<AlertInfo> out;
    if (AlertService* alerts = service())
        for (const auto& a : alerts->alerts()) out.push_back(a.info);
    return out;
}

bool clickAlert(int button) {
    AlertService* alerts = service();
    if (!alerts || alerts->alerts().empty()) return false;
    // closeTop hands the index to the callback unchecked, so numbers outside the alert's own
    // buttons are refused here.
    if (button < 1 || button > static_cast<int>(alerts->alerts().back().info.buttons.size())) return false;
    return alerts->closeTop(button);
}

bool dismissAlert() {
    AlertService* alerts = service();
    return alerts && alerts->closeTop(0);
}

}  // namespace eng
