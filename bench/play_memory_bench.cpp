// Peak memory of a headless run that plays one 24-piece puzzle at the 4x
// set over a 1540 x 1280 photo: the scene is built, every piece is placed,
// the reward runs with a few bursts, and the back arrow leaves.
#include <sys/resource.h>

#include "bench/play_bench.h"

namespace {

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // kilobytes on Linux
}

}  // namespace

int main() {
    const long atStart = peakKilobytes();
    playbench::BenchApp app(1440, 960);  // 3 device pixels per content unit: the 4x set
    app.prepareSlot(24, 1540, 1280);
    app.openPlayScene();
    const long built = peakKilobytes();
    app.finishPuzzle(24);
    for (int second = 0; second < 20; ++second) {
        for (const auto& c : app.scene().children())
            if ((c->name == "star" || c->name == "bubble") && c->visible && c->x > 110 && c->x < 470 && c->y > 10 &&
                c->y < 310) {
                app.rt().queueTouch(eng::Phase::Began, c->x, c->y);
                app.rt().queueTouch(eng::Phase::Ended, c->x, c->y);
                break;
            }
        app.rt().stepFrames(shell::config::content().fps);
    }
    app.rt().queueTouch(eng::Phase::Began, 443, 301);
    app.rt().queueTouch(eng::Phase::Ended, 443, 301);
    app.rt().stepFrames(8 + shell::config::content().fps + 1);
    const long peak = peakKilobytes();
    std::printf("peak memory of one 24-piece puzzle at the 4x set (ru_maxrss)\n");
    std::printf("  before the runtime:      %6.1f MB\n", atStart / 1024.0);
    std::printf("  after the scene's build: %6.1f MB\n", built / 1024.0);
    std::printf("  whole run:               %6.1f MB  (target 120 MB)\n", peak / 1024.0);
    return app.rt().scenes().current() == "title" ? 0 : 1;
}
