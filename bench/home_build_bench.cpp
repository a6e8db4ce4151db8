// Building the home scene with all 20 slots filled, their photos as the crop
// view writes them at the 2x and the 4x set (770 x 640 and 1540 x 1280).
// Prints the median build time beside the target of two frames, and the
// peak memory beside that of the screen's art alone (no photo).
// Each set runs in a child process, so each peak is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "bench/play_bench.h"
#include "home/title.h"
#include "shell/game.h"
#include "shell/main.h"
#include "shell/translations.h"

namespace {

using playbench::Clock;
using playbench::median;
using playbench::msSince;

constexpr int kRuns = 9;
constexpr double kTargetMs = 2 * 1000.0 / 30;

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

struct Set {
    const char* name;
    int windowWidth, windowHeight;
    int photoWidth, photoHeight;
};

// One process's run: the home scene built kRuns times over filled or empty slots.
int measure(const Set& set, bool filled) {
    ScratchFolder scratch("jigwell-bench");
    eng::setDirectories(eng::defaultDirectories(JIGWELL_RESOURCE_DIR, scratch.path()));
    auto runtime = eng::sdl::makeHeadlessRuntime(set.windowWidth, set.windowHeight, shell::config::engineContent());
    shell::Globals globals;
    globals.translations = &shell::translations();
    globals.googleapp = true;
    shell::setGlobals(globals);
    auto box = eng::Box::open("settings");
    shell::storeSettingsDefaults(*box);
    box->store("filmnotice", true);
    if (filled) {
        const eng::Bitmap photo = playbench::benchPhoto(set.photoWidth, set.photoHeight);
        for (int slot = 1; slot <= shell::puzzleSlots; ++slot) {
            const auto path = eng::pathFor(shell::slotPhotoName(slot), eng::Dir::Documents).string();
            if (!runtime->backend().saveJpeg(photo, path, 90)) return 1;
            box->store("puzzleactive" + std::to_string(slot), true);
        }
    }
    box->save();
    runtime->scenes().registerScene("title", title::new_);
    std::vector<double> builds;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        if (!runtime->scenes().change("title")) return 1;
        builds.push_back(msSince(start));
        runtime->stepFrames(31, run == 0);
    }
    std::printf("  %s, %s: median build %6.1f ms (target %.0f ms), first %6.1f ms, peak %6.1f MB\n", set.name,
                filled ? "20 photos" : "art only ", median(builds), kTargetMs, builds.front(), peakMegabytes());
    return 0;
}

int inChild(const Set& set, bool filled) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int code = measure(set, filled);
        std::fflush(stdout);
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main() {
    const Set sets[] = {
        {"2x set, 960 x 640", 960, 640, 770, 640},
        {"4x set, 1440 x 960", 1440, 960, 1540, 1280},
    };
    std::printf("building the home scene\n");
    int failures = 0;
    for (const Set& set : sets)
        for (bool filled : {false, true}) failures += inChild(set, filled);
    return failures == 0 ? 0 : 1;
}
