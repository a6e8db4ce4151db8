#pragma once
// The SDL2 backends: a resizable window with an accelerated renderer and
// SDL_mixer sound, or a headless software renderer with no window and no
// sound device. Both draw the same pixels from the same commands.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend.h"
#include "engine/content.h"
#include "engine/picture.h"

namespace eng {
class Runtime;
}

namespace eng::sdl {

struct BackendOptions {
    bool headless = false;
    int width = 960, height = 640;
    bool fullscreen = false;
    std::string title = "Jigwell";
};

// Throws std::runtime_error with a readable reason when SDL cannot start
// (for example no display for a window).
std::shared_ptr<Backend> makeBackend(const BackendOptions& options);

// A headless runtime over a software screen of the given size, as tests and
// benchmarks use it; wrap, when given, stands between it and the backend.
std::unique_ptr<Runtime> makeHeadlessRuntime(
    int width, int height, const ContentConfig& content,
    const std::function<std::shared_ptr<Backend>(std::shared_ptr<Backend>)>& wrap = {});

// A runtime over a real, resizable window of the given size in points; throws
// as makeBackend does when there is no display.
std::unique_ptr<Runtime> makeWindowedRuntime(int width, int height, const ContentConfig& content);

// The SDL id of the backend's window, which SDL events name it by; 0 for a
// headless backend or one that is not SDL's.
std::uint32_t windowId(const Backend& backend);

// Hands the events waiting in the window's queue to the runtime, which acts
// on them at its next frame.
void pollInput(Runtime& rt);

// The one picture decoder (engine/picture.h), also without a renderer, for
// tools and tests: nothing when the file is refused, and refusal (when
// given) then says why.
std::optional<Bitmap> decodeImageFile(const std::string& path, const PictureRequest& request = {},
                                      std::string* refusal = nullptr);
// A line of text as runs of one direction each, in the order they are shown
// left to right; each run's text in its reading order. For right-to-left scripts.
struct BidiRun {
    std::string utf8;
    bool rtl;
};
std::vector<BidiRun> bidiRuns(const std::string& text);

// Encoding without a renderer.
bool savePngFile(const Bitmap& bitmap, const std::string& path);
bool saveJpegFile(const Bitmap& bitmap, const std::string& path, int quality);

}  // namespace eng::sdl
