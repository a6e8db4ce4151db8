// What the player waits for at the hand-overs, in a real window at 1440 x 960
// (the 4x set) on an X display (scripts/with-xvfb.sh gives one): the game
// started as the program starts it, from the splash through the home screen
// to a dealt 24-piece puzzle over a real photograph, in the game's own loop.
// Each frame's busy time is timed: input, the frame's steps (a scene's
// build, its textures), drawing and showing it. The tap on the slot is a real
// SDL mouse press and release in the window's queue. Prints the worst frame
// of each phase beside the target of two frames (67 ms), for the GL renderer
// and for SDL's software one, each run in a process of its own.
//
//   handover_bench [RUNS]   runs per renderer (default 3)
#include <SDL.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>

#include "bench/play_bench.h"
#include "engine/app.h"
#include "engine/bitmap.h"
#include "engine/box.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "engine/scenes.h"
#include "engine/sdl/sdl_backend.h"
#include "home/homescene.h"
#include "shell/composition.h"
#include "shell/config.h"
#include "tests/scratch.h"

namespace {

constexpr int kWidth = 1440, kHeight = 960;
constexpr int kPieces = 24;
constexpr double kTargetMs = 2 * 1000.0 / 30;
// Slot 1's centre on the strip as a fresh home screen shows it, content units.
constexpr float kSlotX = 100, kSlotY = title::stripY;
// The home screen idles this long after its fade before the tap, so that the
// worker has decoded the play scene's art, as when a child looks first.
constexpr double kIdleMs = 3000;
constexpr double kDealtMs = 1000;
constexpr double kGiveUpMs = 30000;

enum Phase { Splash, HandOver, HomeFade, HomeIdle, Tap, PlayFade, Dealt, kPhases };
constexpr std::array<const char*, kPhases> kPhaseNames{
    "splash",
    "splash -> home: the frame that builds the home",
    "home fading in",
    "home idle",
    "tap -> play: the press to the frame that builds play",
    "play fading in",
    "the puzzle dealt, after its fade",
};

struct Figures {
    std::array<double, kPhases> worst{};
    std::array<int, kPhases> frames{};
    std::array<int, kPhases> worstAt{};  // the worst frame's number within its phase
    int dealt = 0;
    std::string renderer;
    int width = 0, height = 0;
};

void pushMouse(Uint32 windowId, Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = windowId;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

std::string rendererName(Uint32 windowId) {
    SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(windowId));
    SDL_RendererInfo info{};
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "?";
}

int dealtPieces(eng::Runtime& rt) {
    int n = 0;
    if (auto scene = rt.scenes().currentGroup())
        for (const auto& c : scene->children())
            if (c->name.rfind("piece", 0) == 0 && c->visible && c->hasTouchListener()) ++n;
    return n;
}

// One run of the game in a window, from the splash to the dealt puzzle.
Figures runOnce() {
    ScratchFolder scratch("jigwell-handover");
    eng::setDirectories(eng::defaultDirectories(JIGWELL_RESOURCE_DIR, scratch.path()));
    playbench::writeSlotFromPhotograph(kPieces, 4);
    auto rt = eng::sdl::makeWindowedRuntime(kWidth, kHeight, shell::config::engineContent());
    const Uint32 window = eng::sdl::windowId(rt->backend());
    Figures figures;
    figures.renderer = rendererName(window);
    figures.width = rt->backend().outputWidth();
    figures.height = rt->backend().outputHeight();
    shell::startGame(*rt);

    Phase phase = Splash;
    double phaseStart = 0;  // game ms
    int tapFrame = -1;
    bool failed = false;
    auto enter = [&](Phase next) {
        phase = next;
        phaseStart = rt->nowMs();
    };
    eng::runWindowed(*rt, [&](double busyMs, bool) {
        const auto& scenes = rt->scenes();
        const double now = rt->nowMs();
        // The frame that began the home scene's change built it.
        if (phase == Splash && scenes.current() == "title") phase = HandOver;
        if (busyMs > figures.worst[phase]) figures.worst[phase] = busyMs, figures.worstAt[phase] = figures.frames[phase];
        ++figures.frames[phase];
        switch (phase) {
            case Splash: break;
            case HandOver: enter(HomeFade); break;
            case HomeFade:
                if (!scenes.changing()) enter(HomeIdle);
                break;
            case HomeIdle:
                if (now - phaseStart >= kIdleMs && rt->decodingAhead() == 0) {
                    const eng::Fit& fit = rt->fit();
                    const int x = static_cast<int>(fit.offsetX + kSlotX * fit.factor);
                    const int y = static_cast<int>(fit.offsetY + kSlotY * fit.factor);
                    pushMouse(window, SDL_MOUSEBUTTONDOWN, x, y);
                    pushMouse(window, SDL_MOUSEBUTTONUP, x, y);
                    tapFrame = rt->frame();
                    enter(Tap);
                }
                break;
            case Tap:
                if (scenes.current() == "puzzle1") enter(PlayFade);
                break;
            case PlayFade:
                if (!scenes.changing()) enter(Dealt);
                break;
            case Dealt:
                if (now - phaseStart >= kDealtMs) {
                    figures.dealt = dealtPieces(*rt);
                    rt->requestExit();
                }
                break;
            case kPhases: break;
        }
        if (now > kGiveUpMs && !rt->exitRequested()) {
            std::fprintf(stderr, "handover_bench: stuck in phase '%s' (tap at frame %d)\n", kPhaseNames[phase],
                         tapFrame);
            failed = true;
            rt->requestExit();
        }
    });
    if (failed) figures.dealt = -1;
    return figures;
}

// A run in a child process with the renderer driver given (empty: SDL's
// choice), its figures written back through a pipe.
bool runInChild(const char* driver, Figures& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (driver)
            setenv("SDL_RENDER_DRIVER", driver, 1);
        else
            unsetenv("SDL_RENDER_DRIVER");
        int code = 1;
        try {
            const Figures f = runOnce();
            std::string line = f.renderer + " " + std::to_string(f.width) + " " + std::to_string(f.height) + " " +
                               std::to_string(f.dealt);
            for (int p = 0; p < kPhases; ++p)
                line += " " + std::to_string(f.worst[p]) + " " + std::to_string(f.frames[p]) + " " +
                        std::to_string(f.worstAt[p]);
            line += "\n";
            code = write(fds[1], line.data(), line.size()) == static_cast<ssize_t>(line.size()) && f.dealt >= 0 ? 0 : 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "handover_bench: %s\n", e.what());
        }
        close(fds[1]);
        _exit(code);
    }
    close(fds[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    std::istringstream in(text);
    in >> out.renderer >> out.width >> out.height >> out.dealt;
    for (int p = 0; p < kPhases; ++p) in >> out.worst[p] >> out.frames[p] >> out.worstAt[p];
    return static_cast<bool>(in);
}

bool benchRenderer(const char* label, const char* driver, int runs) {
    std::vector<Figures> all;
    for (int i = 0; i < runs; ++i) {
        Figures f;
        if (!runInChild(driver, f)) {
            std::printf("%s: the run failed\n", label);
            return false;
        }
        all.push_back(f);
    }
    const Figures& first = all.front();
    std::printf("\n%s (SDL renderer \"%s\"), window %d x %d, %d runs; %d pieces dealt to the tray\n", label,
                first.renderer.c_str(), first.width, first.height, runs, first.dealt);
    std::printf("  %-56s %s\n", "worst frame of each phase, busy ms", "each run (which frame of the phase)");
    bool met = true;
    for (int p = 0; p < kPhases; ++p) {
        std::string runsText;
        double worst = 0;
        for (const Figures& f : all) {
            char cell[32];
            std::snprintf(cell, sizeof cell, "%7.1f (%2d)", f.worst[p], f.worstAt[p] + 1);
            runsText += cell;
            worst = std::max(worst, f.worst[p]);
        }
        const bool over = worst > kTargetMs;
        met = met && !over;
        std::printf("  %-56s %s   (target %.0f ms)%s\n", kPhaseNames[p], runsText.c_str(), kTargetMs,
                    over ? "  OVER" : "");
    }
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("handover_bench needs an X display: run it under scripts/with-xvfb.sh\n");
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::printf("hand-overs in a window, %d x %d, splash -> home -> a dealt %d-piece puzzle\n", kWidth, kHeight,
                kPieces);
    bool ok = true;
    ok = benchRenderer("GL renderer", nullptr, runs) && ok;
    ok = benchRenderer("software renderer", "software", runs) && ok;
    return ok ? 0 : 1;
}
