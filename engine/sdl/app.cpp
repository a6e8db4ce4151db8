#include "engine/app.h"

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>

#include "engine/files.h"
#include "engine/runtime.h"
#include "engine/script.h"
#include "engine/sdl/sdl_backend.h"

#ifndef JIGWELL_VERSION
#define JIGWELL_VERSION "2.15"
#endif
#ifndef JIGWELL_RESOURCE_DIR
#define JIGWELL_RESOURCE_DIR "resources"
#endif

namespace eng {

namespace {

const char* kUsage =
    "usage: jigwell [--data-dir DIR] [--window WxH] [--fullscreen] [--locale LOCALE]\n"
    "               [--camera FILE|DIR] [--pictures DIR]\n"
    "       jigwell --headless --window WxH --frames N [--script FILE] [--clock SECONDS] ...\n"
    "\n"
    "  --headless        run without a window for N frames of virtual time, then exit\n"
    "  --window WxH      window (or headless screen) size in pixels, default 960x640\n"
    "  --frames N        frames to run headless, at the game's frame rate\n"
    "  --script FILE     headless input: wait, press, move, release, cancel, key,\n"
    "                    click, dismiss, shot, dump, one command a line\n"
    "  --clock SECONDS   headless start time in seconds since the epoch\n"
    "  --data-dir DIR    keep saved puzzles and settings under DIR\n"
    "  --locale LOCALE   interface locale, e.g. fr_FR, zh_TW.UTF-8 or zh-Hant\n"
    "                    (default: from LC_ALL, LC_MESSAGES or LANG)\n"
    "  --camera FILE|DIR picture(s) the camera takes\n"
    "  --pictures DIR    the photo library folder\n"
    "  --help, --version\n";

bool parseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    try {
        std::size_t a = 0, b = 0;
        w = std::stoi(s.substr(0, x), &a);
        h = std::stoi(s.substr(x + 1), &b);
        // Both numbers must use up their whole part: in "960x640" the x is at 3, so a must be 3
        // and b must be 7 - 3 - 1 = 3. That turns away "960x640px". The outputs may have been
        // overwritten even when this returns false.
        return a == x && b == s.size() - x - 1 && w >= 16 && h >= 16 && w <= 16384 && h <= 16384;
    } catch (const std::exception&) {
        return false;
    }
}

// Where the art, sounds and fonts are: next to the program, else the build's folder.
std::filesystem::path resourceDir() {
    namespace fs = std::filesystem;
    // The environment variable wins outright, without a check that the folder exists.
    if (const char* env = std::getenv("JIGWELL_RESOURCES")) return env;
    if (char* base = SDL_GetBasePath()) {
        fs::path p = fs::path(base) / "resources";
        // SDL allocates the base path and leaves it to the caller to free; p already holds a copy.
        SDL_free(base);
        // With an error code, is_directory reports trouble as false instead of throwing.
        std::error_code ec;
        if (fs::is_directory(p, ec)) return p;
    }
    return JIGWELL_RESOURCE_DIR;
}

// Returns 1 for failures at run time; the command line parser uses the comma operator to discard
// that and return 2 for wrong usage.
int fail(const std::string& message) {
    std::fprintf(stderr, "jigwell: %s\n", message.c_str());
    return 1;
}

// A benchmark aid (bench/startup_bench): with JIGWELL_QUIT_AFTER_FIRST_FRAME
// set, the windowed game leaves as soon as its first frame is shown.
bool quitsAfterFirstFrame() {
    const char* value = std::getenv("JIGWELL_QUIT_AFTER_FIRST_FRAME");
    return value && *value && std::string(value) != "0";
}

}  // namespace

// Fixed steps of the game's frame time; a frame is drawn and shown only when
// something drawn changed, and between frames the loop sleeps until the next
// one is due.
void runWindowed(Runtime& rt, const FrameObserver& afterFrame) {
    const bool quitAfterFirstFrame = quitsAfterFirstFrame();
    Uint64 last = SDL_GetTicks64();
    // The first frame is due at once, not one frame's time after start-up.
    double pending = rt.frameMs();
    while (!rt.exitRequested()) {
        const Uint64 busyFrom = SDL_GetPerformanceCounter();
        sdl::pollInput(rt);
        const Uint64 now = SDL_GetTicks64();
        pending += static_cast<double>(now - last);
        last = now;
        // After a stall, catch up a little only.
        const double frameMs = rt.frameMs();
        if (pending > 5 * frameMs) pending = 5 * frameMs;
        bool stepped = false;
        while (pending >= frameMs) {
            rt.step(false);
            pending -= frameMs;
            stepped = true;
        }
        const bool shown = stepped && rt.renderIfChanged();
        if (stepped && afterFrame)
            afterFrame(static_cast<double>(SDL_GetPerformanceCounter() - busyFrom) * 1000.0 /
                           static_cast<double>(SDL_GetPerformanceFrequency()),
                       shown);
        if (shown && quitAfterFirstFrame) break;
        if (rt.exitRequested()) break;
        const double wait = frameMs - pending - static_cast<double>(SDL_GetTicks64() - last);
        if (wait > 0) SDL_Delay(static_cast<Uint32>(std::ceil(wait)));
    }
}

std::optional<int> parseCommandLine(int argc, char** argv, AppOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("jigwell %s\n", JIGWELL_VERSION);
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--window") {
            if (!value(v) || !parseSize(v, o.width, o.height)) return fail("--window needs WxH, e.g. 960x640"), 2;
        } else if (a == "--frames") {
            try {
                if (!value(v)) throw std::invalid_argument("");
                std::size_t used = 0;
                o.frames = std::stoi(v, &used);
                if (used != v.size() || o.frames < 0) throw std::invalid_argument("");
            } catch (const std::exception&) {
                return fail("--frames needs a number of frames"), 2;
            }
        } else if (a == "--clock") {
            try {
                if (!value(v)) throw std::invalid_argument("");
                std::size_t used = 0;
                o.clock = std::stod(v, &used);
                // Up to the end of year 9999: every later use of the clock fits a 64-bit count.
                if (used != v.size() || !(*o.clock >= 0 && *o.clock <= 253402300799.0))
                    throw std::invalid_argument("");
            } catch (const std::exception&) {
                return fail("--clock needs seconds since the epoch"), 2;
            }
        } else if (a == "--script" || a == "--data-dir" || a == "--locale" || a == "--camera" || a == "--pictures") {
            if (!value(v)) return fail(a + " needs a value"), 2;
            if (a == "--script") o.script = v;
            if (a == "--data-dir") o.dataDir = v;
            if (a == "--locale") o.locale = v;
            if (a == "--camera") o.camera = v;
            if (a == "--pictures") o.pictures = v;
        } else {
            std::fprintf(stderr, "jigwell: unknown option '%s'\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    if (o.headless && o.frames <= 0) return fail("--headless needs --frames N"), 2;
    if (!o.headless && o.script) return fail("--script runs only with --headless"), 2;
    return std::nullopt;
}

namespace {

// Pictures are large and come and go with scenes. glibc raises the size
// from which it maps memory of its own each time such a block is freed, and
// then keeps freed pictures in its heaps (one per thread that decodes); a
// fixed size makes every picture's memory go back to the system when freed.
void returnFreedPicturesToTheSystem() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace

int runApp(int argc, char** argv, const ContentConfig& content, const std::function<void(Runtime&)>& start) {
    returnFreedPicturesToTheSystem();
    AppOptions o;
    // Tests whether there is a code, not whether it is nonzero, so the 0 from --help ends the run
    // too.
    if (auto code = parseCommandLine(argc, argv, o)) return *code;
    setAppOptions(o);

    std::vector<ScriptCommand> script;
    if (o.script) {
        auto text = readFile(*o.script);
        if (!text) return fail("cannot read script '" + *o.script + "'");
        try {
            // Parsed before a window or runtime exists, so a typing error in the script is
            // reported without starting the game.
            script = parseScript(*text);
        } catch (const ScriptError& e) {
            return fail(*o.script + ": " + e.what());
        }
    }

    std::optional<std::filesystem::path> dataDir;
    if (o.dataDir) dataDir = *o.dataDir;
    setDirectories(defaultDirectories(resourceDir(), dataDir));
    // What a run killed part way through a save left behind.
    for (Dir dir : {Dir::Documents, Dir::Temporary}) removeLeftoverTemporaries(dirPath(dir));

    try {
        sdl::BackendOptions bo;
        bo.headless = o.headless;
        bo.width = o.width;
        bo.height = o.height;
        bo.fullscreen = o.fullscreen;
        auto backend = sdl::makeBackend(bo);
        RuntimeOptions ro;
        // The size the backend really gives, which need not be the one asked for.
        ro.width = backend->outputWidth();
        ro.height = backend->outputHeight();
        ro.headless = o.headless;
        ro.content = content;
        // A headless run without --clock keeps the default start time instead of the real one, so
        // its result does not depend on when it is run.
        if (o.clock) ro.clockSeconds = *o.clock;
        else if (!o.headless) ro.clockSeconds = static_cast<double>(std::time(nullptr));
        Runtime rt(backend, ro);
        start(rt);
        if (o.headless) {
            runHeadless(rt, std::move(script), o.frames);
            // A headless run fails if the runtime counted any errors, even though it ran to the
            // end, so a calling script can rely on the exit code.
            return rt.errorCount() > 0 ? 1 : 0;
        }
        runWindowed(rt);
        return 0;
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

}  // namespace eng
