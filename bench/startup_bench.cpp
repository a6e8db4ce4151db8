// Start-up: from process start to exit, the game showing its first frame in
// a real window and quitting at once (JIGWELL_QUIT_AFTER_FIRST_FRAME), against
// a plain SDL2 program that opens the same window and renderer, shows one
// texture and quits (bench/minimal_sdl.cpp). The two run in turn, A B A B,
// on one X server, at 960x640 and 1440x960, on the renderer SDL picks (GL
// where there is one) and on the software renderer. Prints both median times
// and the median of the pairs' ratios beside the 1.5x target.
//
//   scripts/with-xvfb.sh build/bench/startup_bench [RUNS]   (default 11 pairs)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/play_bench.h"
#include "tests/scratch.h"

extern char** environ;

namespace {

using playbench::Clock;
using playbench::median;
using playbench::msSince;

constexpr double kTargetRatio = 1.5;
// A run that has not ended by then did not quit after its first frame.
constexpr auto kMostRunTime = std::chrono::seconds(20);

struct Program {
    std::vector<std::string> args;
    std::vector<std::string> environment;  // NAME=value, over this process's own
    std::string log;                       // where its output goes
};

std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra) replaced = replaced || x.substr(0, x.find('=')) == name;
        if (!replaced) out.push_back(entry);
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Wall time from the spawn to the reaped exit, in ms; nullopt when the
// program failed or did not end in time.
std::optional<double> timedRun(const Program& program) {
    std::vector<std::string> args = program.args;
    std::vector<std::string> environment = environmentWith(program.environment);
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, program.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (Clock::now() - start > kMostRunTime) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double ms = msSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return ms;
}

void printLog(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) std::fprintf(stderr, "  %s\n", line.c_str());
}

struct Outcome {
    double gameMs = 0, minimalMs = 0, ratio = 0;
};

// One warm-up pair, then runs pairs, game first.
std::optional<Outcome> measure(const Program& game, const Program& minimal, int runs) {
    std::vector<double> gameMs, minimalMs, ratios;
    for (int i = 0; i <= runs; ++i) {
        for (const Program* p : {&game, &minimal}) {
            const auto ms = timedRun(*p);
            if (!ms) {
                std::fprintf(stderr, "startup_bench: %s failed or did not quit; its output:\n", p->args[0].c_str());
                printLog(p->log);
                return std::nullopt;
            }
            if (i > 0) (p == &game ? gameMs : minimalMs).push_back(*ms);
        }
        if (i > 0) ratios.push_back(gameMs.back() / minimalMs.back());
    }
    return Outcome{median(gameMs), median(minimalMs), median(ratios)};
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 11;
    if (runs <= 0) {
        std::fprintf(stderr, "usage: startup_bench [RUNS]\n");
        return 2;
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "startup_bench: no X display; run it as scripts/with-xvfb.sh %s\n", argv[0]);
        return 1;
    }
    ScratchFolder scratch("jigwell-startup-bench");
    const std::string data = (scratch.path() / "data").string();
    const std::string log = (scratch.path() / "output.txt").string();
    struct Renderer {
        const char* label;
        std::vector<std::string> environment;
    };
    const Renderer renderers[] = {{"default renderer", {}}, {"software renderer", {"SDL_RENDER_DRIVER=software"}}};
    const char* sizes[] = {"960x640", "1440x960"};
    std::printf("start-up to the first frame and out, game / plain SDL2 program, median of %d pairs:\n", runs);
    bool ran = true;
    for (const char* size : sizes) {
        for (const Renderer& renderer : renderers) {
            Program game{{JIGWELL_BINARY, "--window", size, "--data-dir", data}, renderer.environment, log};
            game.environment.push_back("JIGWELL_QUIT_AFTER_FIRST_FRAME=1");
            Program minimal{{MINIMAL_SDL_BINARY, size}, renderer.environment, log};
            const auto outcome = measure(game, minimal, runs);
            if (!outcome) {
                ran = false;
                continue;
            }
            const bool ok = outcome->ratio <= kTargetRatio;
            std::printf("  %-8s %-17s game %6.1f ms, SDL2 %6.1f ms: %.2fx (target at most %.1fx): %s\n", size,
                        renderer.label, outcome->gameMs, outcome->minimalMs, outcome->ratio, kTargetRatio,
                        ok ? "met" : "NOT met");
            std::fflush(stdout);
        }
    }
    return ran ? 0 : 1;
}
