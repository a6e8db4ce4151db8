/*
 * Draws a dark plate with a wheel of spokes in the overlay while the app is busy, and takes it
 * away again. The free functions go through one service held by the runtime and do nothing when no
 * runtime exists. The service registers its late update once, and that update turns the wheel by
 * the runtime's clock whenever one is up.
 */
#include "engine/activity.h"

#include <cmath>
#include <string>

#include "engine/display.h"
#include "engine/runtime.h"

namespace eng {

namespace {

constexpr int kSpokes = 12;
constexpr double kTurnMs = 1000;  // one turn of the wheel, a spoke at a time

class ActivityIndicator {
public:
    ActivityIndicator() {
        // The callback keeps this object's address, which is why copying is deleted.
        rt().addLateUpdate([this] { turn(); });
    }
    ActivityIndicator(const ActivityIndicator&) = delete;
    ActivityIndicator& operator=(const ActivityIndicator&) = delete;

    bool shown() const { return static_cast<bool>(indicator_); }

    void show() {
        // A second group would overwrite the handles, and hide could then no longer reach the
        // first.
        if (shown()) return;
        auto indicator = newGroup(&rt().overlay());
        indicator->name = "activity indicator";
        indicator->x = rt().contentWidth() / 2;
        indicator->y = rt().contentHeight() / 2;
        auto plate = newRoundedRect(indicator.get(), 0, 0, 64, 64, 10);
        plate->fill = Color{0, 0, 0, 0.6f};
        auto wheel = newGroup(indicator.get());
        for (int i = 0; i < kSpokes; ++i) {
            const float degrees = 360.0f * static_cast<float>(i) / kSpokes;
            const float radians = degrees * 3.14159265f / 180.0f;
            // Sine and negated cosine put spoke 0 at the top and go clockwise: spoke 3, at 90
            // degrees, lies at (15, 0).
            auto spoke = newRoundedRect(wheel.get(), 15 * std::sin(radians), -15 * std::cos(radians), 4, 12, 2);
            spoke->rotation = degrees;
            // The leading spoke is brightest; the trail fades behind it.
            spoke->fill = Color{1, 1, 1, 0.25f + 0.75f * static_cast<float>(i + 1) / kSpokes};
        }
        indicator_ = indicator;
        wheel_ = wheel;
        turn();
    }

    void hide() {
        if (auto indicator = indicator_.get()) indicator->removeSelf();
        indicator_ = {};
        wheel_ = {};
    }

private:
    void turn() {
        auto wheel = wheel_.get();
        if (!wheel) return;
        // The angle comes from the clock, so speed does not depend on frame rate: 1300 ms leaves
        // 300, step 3, 90 degrees.
        const double step = std::floor(std::fmod(rt().nowMs(), kTurnMs) / (kTurnMs / kSpokes));
        wheel->rotation = static_cast<float>(step * 360.0 / kSpokes);
    }

    Handle<Group> indicator_, wheel_;
};

}  // namespace

void setActivityIndicator(bool shown) {
    if (!Runtime::exists()) return;
    auto& indicator = rt().service<ActivityIndicator>();
    if (shown) {
        indicator.show();
    } else {
        indicator.hide();
    }
}

bool activityIndicatorShown() { return Runtime::exists() && rt().service<ActivityIndicator>().shown(); }

}  // namespace eng
