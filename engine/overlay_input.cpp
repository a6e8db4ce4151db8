#include "engine/overlay_input.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace eng {

namespace {

class OverlayInputs {
public:
    OverlayInputs() {
        // Hooks set before these screens came are kept and asked last.
        Runtime& r = rt();
        add(OverlayInput{std::numeric_limits<int>::min(), r.overlayTouch, r.overlayKey});
        r.overlayTouch = [this](const TouchEvent& e) { return offer(e, &OverlayInput::touch); };
        r.overlayKey = [this](const KeyEvent& k) { return offer(k, &OverlayInput::key); };
    }
    OverlayInputs(const OverlayInputs&) = delete;
    OverlayInputs& operator=(const OverlayInputs&) = delete;

    void add(OverlayInput input) {
        auto at = std::find_if(inputs_.begin(), inputs_.end(),
                               [&](const OverlayInput& i) { return i.rank < input.rank; });
        inputs_.insert(at, std::move(input));
    }

private:
    // A copy is asked, so a screen may register another while one answers.
    template <class Event, class Hook>
    bool offer(const Event& event, Hook hook) const {
        const std::vector<OverlayInput> inputs = inputs_;
        for (const auto& input : inputs)
            if (const auto& fn = input.*hook; fn && fn(event)) return true;
        return false;
    }

    std::vector<OverlayInput> inputs_;
};

}  // namespace

void addOverlayInput(OverlayInput input) { rt().service<OverlayInputs>().add(std::move(input)); }

}  // namespace eng
