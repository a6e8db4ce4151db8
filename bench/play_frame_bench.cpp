// One frame of play on the headless software renderer, 24 pieces, at
// 960 x 640 (2x set) and 1440 x 960 (4x set): the update (input, timers,
// tweens, per-frame step, particles) and the render of every frame, while
// pieces wait in the tray, while one is dragged, and after completion with 20
// reward items, for each reward style, without bursts and with a burst tapped
// every second. Each phase's 95th percentile frame stands beside the time of
// one full-window copy of an opaque picture on the same renderer, measured in
// the same run; the target is at most 10 copies.
#include "bench/play_bench.h"
#include "engine/particles.h"

namespace {

using playbench::Clock;
using playbench::median;
using playbench::msSince;

constexpr int kPieces = 24;
constexpr int kFrames = 120;
constexpr double kTargetCopies = 10;  // p95 of every phase

double percentile(std::vector<double> v, double share) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(share * static_cast<double>(v.size())))];
}

// The time of drawing one opaque picture over the whole window, median of many.
double fullWindowCopyMs(eng::Runtime& rt) {
    const int w = rt.backend().outputWidth(), h = rt.backend().outputHeight();
    eng::Bitmap picture = playbench::benchPhoto(w, h);
    const auto texture = rt.makeTexture(picture);
    eng::DrawCommand copy;
    copy.srcW = copy.dstW = static_cast<float>(w);
    copy.srcH = copy.dstH = static_cast<float>(h);
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        const auto t = Clock::now();
        rt.backend().draw(texture->id(), copy);
        times.push_back(msSince(t));
    }
    return median(times);
}

struct FrameTimes {
    std::vector<double> update, frame;
};

FrameTimes timeFrames(eng::Runtime& rt, int frames, const std::function<void(int)>& beforeFrame = {}) {
    FrameTimes times;
    for (int i = 0; i < frames; ++i) {
        if (beforeFrame) beforeFrame(i);
        const auto start = Clock::now();
        rt.step(false);
        times.update.push_back(msSince(start));
        rt.render();
        times.frame.push_back(msSince(start));
    }
    return times;
}

void print(const std::string& what, const FrameTimes& t, double copyMs) {
    const double p95 = percentile(t.frame, 0.95);
    std::printf("%-48s update %6.2f  frame median %6.2f  max %6.2f  p95 %6.2f ms = %5.1f copies (target %.0f)%s\n",
                what.c_str(), median(t.update), median(t.frame), percentile(t.frame, 1.0), p95, p95 / copyMs,
                kTargetCopies, p95 / copyMs > kTargetCopies ? "  OVER" : "");
}

bool bubbles() { return eng::particles().typeProperties("SmallSplats") != nullptr; }

void leave(playbench::BenchApp& app) {
    app.rt().queueTouch(eng::Phase::Began, 443, 301);
    app.rt().queueTouch(eng::Phase::Ended, 443, 301);
    app.rt().stepFrames(8 + shell::config::content().fps + 1, false);
}

// Leaves by the back arrow and comes back, a second later each time, until
// the visit has drawn the wanted reward style.
void visitWithStyle(playbench::BenchApp& app, bool wantBubbles) {
    app.openPlayScene();
    while (bubbles() != wantBubbles) {
        leave(app);
        app.openPlayScene();
    }
}

// Taps the first reward item over the board every `every` frames.
void tapRewardItem(playbench::BenchApp& app, int frame, int every) {
    if (frame % every == 1) app.rt().queueTouch(eng::Phase::Ended, 0, 0);
    if (frame % every) return;
    for (const auto& c : app.scene().children()) {
        if ((c->name != "star" && c->name != "bubble") || !c->visible) continue;
        if (c->x < 110 || c->x > 470 || c->y < 10 || c->y > 310) continue;
        app.rt().queueTouch(eng::Phase::Began, c->x, c->y);
        return;
    }
}

void benchAt(int width, int height, int photoWidth, int photoHeight) {
    playbench::BenchApp app(width, height);
    app.prepareSlot(kPieces, photoWidth, photoHeight);
    const double copyMs = fullWindowCopyMs(app.rt());
    app.openPlayScene();
    std::printf("play scene frames at %d x %d, 24 pieces, %s set, over %d frames; one full-window copy %.2f ms\n",
                width, height, app.rt().contentScale() <= 0.35 ? "4x" : "2x", kFrames, copyMs);
    print("pieces waiting in the tray", timeFrames(app.rt(), kFrames), copyMs);

    const auto loose = app.loosePieces();
    const auto at = app.touchPointOn(*loose.front());
    app.rt().queueTouch(eng::Phase::Began, at->first, at->second);
    print("one piece dragged over the board", timeFrames(app.rt(), kFrames, [&](int i) {
              app.rt().queueTouch(eng::Phase::Moved, 200.0f + static_cast<float>(i % 60), 160);
          }), copyMs);
    app.rt().queueTouch(eng::Phase::Ended, 40, 160);
    app.rt().stepFrames(30);

    for (bool wantBubbles : {false, true}) {
        leave(app);
        visitWithStyle(app, wantBubbles);
        FrameTimes placing;
        app.finishPuzzle(kPieces, [&](double ms) { placing.frame.push_back(ms); });
        print("placing every piece", placing, copyMs);
        app.rt().stepFrames(200, false);  // the items come out: 1 in 10 or 1 in 7 a frame, 20 in all
        const std::string style = wantBubbles ? "bubbles" : "stars";
        print("complete, " + style + ", reward items, no burst", timeFrames(app.rt(), kFrames), copyMs);
        print("complete, " + style + ", a burst every second", timeFrames(app.rt(), 4 * kFrames, [&](int i) {
                  tapRewardItem(app, i, shell::config::content().fps);
              }), copyMs);
    }
}

}  // namespace

int main() {
    benchAt(960, 640, 770, 640);
    benchAt(1440, 960, 1540, 1280);
    return 0;
}
