#pragma once
// The program's command line and run loop, windowed or headless.
#include <functional>
#include <optional>
#include <string>

#include "engine/content.h"

namespace eng {

class Runtime;

struct AppOptions {
    bool headless = false;
    int width = 960, height = 640;
    bool fullscreen = false;
    int frames = 0;
    std::optional<std::string> script;
    std::optional<std::string> dataDir;
    std::optional<std::string> locale;
    std::optional<std::string> camera;
    std::optional<std::string> pictures;
    std::optional<double> clock;
};

// The options the program was started with (defaults in tests).
const AppOptions& appOptions();
void setAppOptions(const AppOptions& options);

// Parses the command line; on --help, --version or an error prints and
// returns the exit code to leave with.
std::optional<int> parseCommandLine(int argc, char** argv, AppOptions& out);

// The windowed loop, until the runtime is asked to exit. afterFrame, when
// given, hears after each frame how long it kept the loop busy (input, the
// frame's steps, drawing and showing it, in ms) and whether it was shown.
using FrameObserver = std::function<void(double busyMs, bool shown)>;
void runWindowed(Runtime& rt, const FrameObserver& afterFrame = {});

// Runs the game with its content configuration: start builds the first
// scene; returns the process exit code.
int runApp(int argc, char** argv, const ContentConfig& content, const std::function<void(Runtime&)>& start);

}  // namespace eng
