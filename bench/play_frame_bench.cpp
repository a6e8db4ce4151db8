// One frame of play at 960 x 640 on the headless software renderer, 24
// pieces: the median time of the update (input, timers, tweens, per-frame
// step, particles) and of the render, while pieces wait in the tray, while
// one is dragged, and after completion with 20 reward items, for each
// reward style, without bursts and with a burst tapped every second.
#include "bench/play_bench.h"
#include "engine/particles.h"

namespace {

using playbench::Clock;
using playbench::median;
using playbench::msSince;

constexpr int kPieces = 24;
constexpr int kFrames = 120;

struct FrameTimes {
    double update, render;
};

FrameTimes timeFrames(eng::Runtime& rt, int frames, const std::function<void(int)>& beforeFrame = {}) {
    std::vector<double> update, render;
    for (int i = 0; i < frames; ++i) {
        if (beforeFrame) beforeFrame(i);
        auto t = Clock::now();
        rt.step(false);
        update.push_back(msSince(t));
        t = Clock::now();
        rt.render();
        render.push_back(msSince(t));
    }
    return {median(update), median(render)};
}

void print(const std::string& what, const FrameTimes& t) {
    std::printf("%-52s update %6.3f ms  render %6.3f ms  frame %6.3f ms (target 8)\n", what.c_str(), t.update,
                t.render, t.update + t.render);
}

bool bubbles() { return eng::particles().typeProperties("SmallSplats") != nullptr; }

// Leaves by the back arrow and comes back, a second later each time, until
// the visit has drawn the wanted reward style.
void visitWithStyle(playbench::BenchApp& app, bool wantBubbles) {
    app.openPlayScene();
    while (bubbles() != wantBubbles) {
        app.rt().queueTouch(eng::Phase::Began, 443, 301);
        app.rt().queueTouch(eng::Phase::Ended, 443, 301);
        app.rt().stepFrames(8 + shell::config::content().fps + 1, false);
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

}  // namespace

int main() {
    playbench::BenchApp app(960, 640);
    app.prepareSlot(kPieces, 770, 640);
    app.openPlayScene();
    std::printf("play scene frames at 960 x 640, 24 pieces, 2x set, medians over %d frames\n", kFrames);
    print("pieces waiting in the tray", timeFrames(app.rt(), kFrames));

    const auto loose = app.loosePieces();
    const auto at = app.touchPointOn(*loose.front());
    app.rt().queueTouch(eng::Phase::Began, at->first, at->second);
    print("one piece dragged over the board", timeFrames(app.rt(), kFrames, [&](int i) {
              app.rt().queueTouch(eng::Phase::Moved, 200.0f + static_cast<float>(i % 60), 160);
          }));
    app.rt().queueTouch(eng::Phase::Ended, 40, 160);
    app.rt().stepFrames(30);

    for (bool wantBubbles : {false, true}) {
        app.rt().queueTouch(eng::Phase::Began, 443, 301);
        app.rt().queueTouch(eng::Phase::Ended, 443, 301);
        app.rt().stepFrames(8 + shell::config::content().fps + 1, false);
        visitWithStyle(app, wantBubbles);
        app.finishPuzzle(kPieces);
        app.rt().stepFrames(200, false);  // the items come out: 1 in 10 or 1 in 7 a frame, 20 in all
        const std::string style = wantBubbles ? "bubbles" : "stars";
        print("complete, " + style + ", reward items, no burst", timeFrames(app.rt(), kFrames));
        print("complete, " + style + ", an item burst every second", timeFrames(app.rt(), 4 * kFrames, [&](int i) {
                  tapRewardItem(app, i, shell::config::content().fps);
              }));
        std::printf("  (%zu particles alive at the end)\n", eng::particles().particleCount());
    }
    return 0;
}
