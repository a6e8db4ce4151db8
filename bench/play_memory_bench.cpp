// Peak memory of the real game binary playing one 24-piece puzzle at the 4x
// set, 1440 x 960, over a real photograph: start-up and splash, the home
// screen, a tap on the slot, every piece placed, the reward with taps for
// twenty seconds, and the back arrow. The run is headless and deterministic,
// so the script that places the pieces is found by running it again with one
// more placement each time and reading the display list it dumps.
//
//   play_memory_bench [WxH PIECES SHOTS]  another window and piece count, and
//                                         screenshots of the play into folder SHOTS
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "bench/play_bench.h"
#include "engine/sdl/sdl_backend.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

int kPieces = 24;
int kFactor = 4;
std::string kWindow = "1440x960";
constexpr double kTargetMb = 110;

// The slot photo as the crop saves it, and the settings a child left.
void writeSlot(const fs::path& dataDir) {
    eng::setDirectories(eng::defaultDirectories(JIGWELL_RESOURCE_DIR, dataDir));
    playbench::writeSlotFromPhotograph(kPieces, kFactor);
}

struct Run {
    long peakKb = 0;
    json dump;
};

// Runs the binary headless with the script; its peak resident memory and last dump.
Run runGame(const fs::path& dataDir, const fs::path& folder, const std::string& script, int frames) {
    const fs::path scriptFile = folder / "script.txt", dumpFile = folder / "dump.json";
    std::ofstream(scriptFile) << script << "dump " << dumpFile.string() << "\n";
    fs::remove(dumpFile);
    const std::string window = kWindow, frameCount = std::to_string(frames);
    const pid_t child = fork();
    if (child == 0) {
        const std::string data = dataDir.string(), file = scriptFile.string();
        execl(JIGWELL_BINARY, JIGWELL_BINARY, "--headless", "--window", window.c_str(), "--frames", frameCount.c_str(),
              "--data-dir", data.c_str(), "--script", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        throw std::runtime_error("cannot run " + std::string(JIGWELL_BINARY));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the game did not run to its end (" +
                                 (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                                    : "signal " + std::to_string(WTERMSIG(status))) +
                                 ")");
    Run run;
    run.peakKb = usage.ru_maxrss;
    std::ifstream in(dumpFile);
    run.dump = json::parse(in);
    return run;
}

const json* findNamed(const json& o, const std::string& name) {
    if (o.value("name", "") == name) return &o;
    if (o.contains("children"))
        for (const auto& c : o["children"])
            if (const json* found = findNamed(c, name)) return found;
    return nullptr;
}

// The number k of a piece named "piece<k>"; nothing for any other name.
std::optional<int> pieceNumber(const std::string& name) {
    constexpr std::string_view prefix = "piece";
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 3 || name.rfind(prefix, 0) != 0)
        return std::nullopt;
    int k = 0;
    for (char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9') return std::nullopt;
        k = k * 10 + (c - '0');
    }
    return k;
}

// The pieces of the play scene, bottom to top, with their numbers.
std::vector<std::pair<const json*, int>> pieces(const json& dump) {
    std::vector<std::pair<const json*, int>> out;
    std::function<void(const json&)> walk = [&](const json& o) {
        if (const auto k = pieceNumber(o.value("name", ""))) out.emplace_back(&o, *k);
        if (o.contains("children"))
            for (const auto& c : o["children"]) walk(c);
    };
    walk(dump["stage"]);
    return out;
}

bool placed(const json& piece, int k) {
    const auto t = play::pieceTable(kPieces).piece(k).targetPoint;
    return piece["x"] == t.x && piece["y"] == t.y && piece["xScale"].get<double>() > 0.2;
}

// A content point on piece k's shape as it lies, nearest its reference point.
std::pair<float, float> pointOn(const json& piece, int k) {
    const auto mask = eng::sdl::decodeImageFile(
        (fs::path(JIGWELL_RESOURCE_DIR) /
         (std::to_string(kPieces) + "p" + std::to_string(k) + "@" + std::to_string(kFactor) + "x.png"))
            .string());
    if (!mask) throw std::runtime_error("no mask for piece " + std::to_string(k));
    const auto& row = play::pieceTable(kPieces).piece(k);
    const float w = piece["width"], h = piece["height"], scale = piece["xScale"];
    const float ax = piece["anchorX"], ay = piece["anchorY"], x = piece["x"], y = piece["y"];
    const float maskX = static_cast<float>(row.maskOffset.across * kFactor);
    const float maskY = static_cast<float>(row.maskOffset.down * kFactor);
    std::pair<float, float> best{x, y};
    float bestDistance = 1e9f;
    for (float ly = 2; ly < h - 2; ly += 2)
        for (float lx = 2; lx < w - 2; lx += 2) {
            const int mx = static_cast<int>(lx - (w / 2 + maskX) + static_cast<float>(mask->width) / 2);
            const int my = static_cast<int>(ly - (h / 2 + maskY) + static_cast<float>(mask->height) / 2);
            if (mx < 0 || my < 0 || mx >= mask->width || my >= mask->height || mask->pixel(mx, my)[0] < 250) continue;
            const float d = std::hypot(lx - ax * w, ly - ay * h);
            if (d < bestDistance) bestDistance = d, best = {x + (lx - ax * w) * scale, y + (ly - ay * h) * scale};
        }
    return best;
}

std::string drag(std::pair<float, float> from, float toX, float toY) {
    std::ostringstream s;
    s << "press " << from.first << " " << from.second << "\nwait 1\nmove " << toX << " " << toY << "\nwait 5\nrelease "
      << toX << " " << toY << "\nwait 1\n";
    return s.str();
}

std::string sceneOf(const json& dump) { return dump["scene"].is_string() ? dump["scene"].get<std::string>() : ""; }

// Prints the peak of the whole journey; false when the game did not go the journey's way.
bool measure(const std::string& shots) {
    auto shot = [&](const std::string& name) {
        return shots.empty() ? std::string() : "shot " + (fs::path(shots) / name).string() + "\n";
    };
    ScratchFolder scratch("jigwell-memory");
    const fs::path dataDir = scratch.path() / "data";
    writeSlot(dataDir);
    // Start-up and splash, then a tap on slot 1 and the change into play.
    std::string script = "wait 200\npress 100 161\nwait 1\nrelease 100 161\nwait 60\n";
    int frames = 262;
    Run run = runGame(dataDir, scratch.path(), script, frames);
    if (sceneOf(run.dump) != "puzzle1") {
        std::fprintf(stderr, "the tap on slot 1 did not open the play scene (the scene is '%s')\n",
                     sceneOf(run.dump).c_str());
        return false;
    }
    for (int tries = 0;; ++tries) {
        if (tries == 3 * kPieces) {
            std::fprintf(stderr, "the puzzle was not finished after %d drags\n", tries);
            return false;
        }
        const json* top = nullptr;
        int topK = 0, done = 0;
        for (const auto& [p, k] : pieces(run.dump)) {
            if (placed(*p, k)) ++done;
            else if ((*p)["visible"]) top = p, topK = k;
        }
        if (done == kPieces) break;
        if (!top) {
            std::fprintf(stderr, "no piece is left to place, %d of %d placed\n", done, kPieces);
            return false;
        }
        const auto from = pointOn(*top, topK);
        const auto t = play::pieceTable(kPieces).piece(topK).targetPoint;
        const float dx = from.first - (*top)["x"].get<float>(), dy = from.second - (*top)["y"].get<float>();
        script += drag(from, static_cast<float>(t.x) + dx, static_cast<float>(t.y) + dy);
        frames += 7;
        run = runGame(dataDir, scratch.path(), script, frames);
    }
    script += shot("finished.png");
    // The reward for twenty seconds, taps here and there on the board, then the back arrow.
    for (int second = 0; second < 20; ++second) {
        const int x = 140 + (second * 53) % 300, y = 60 + (second * 37) % 200;
        script += "press " + std::to_string(x) + " " + std::to_string(y) + "\nwait 1\nrelease " + std::to_string(x) +
                  " " + std::to_string(y) + "\nwait 9\n" + shot("reward" + std::to_string(second) + ".png") +
                  "wait 20\n";
        frames += 30;
    }
    script += "press 443 301\nwait 1\nrelease 443 301\nwait 45\n";
    frames += 46;
    run = runGame(dataDir, scratch.path(), script, frames);
    if (sceneOf(run.dump) != "title") {
        std::fprintf(stderr, "the back arrow did not bring the home screen back (the scene is '%s')\n",
                     sceneOf(run.dump).c_str());
        return false;
    }
    const double peakMb = static_cast<double>(run.peakKb) / 1024.0;
    std::printf("peak memory of the game binary, %d pieces at the %dx set, %s, LadyBird photo\n", kPieces, kFactor,
                kWindow.c_str());
    std::printf("  start-up to home, all placed, reward, home again: %6.1f MB (target %.0f MB)%s\n", peakMb,
                kTargetMb, peakMb > kTargetMb ? "  OVER" : "");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Caught here, so the scratch folder is removed on every way out.
    try {
        std::string shots;
        if (argc == 4) {
            kWindow = argv[1];
            kPieces = std::stoi(argv[2]);
            shots = argv[3];
            // The 4x set from about 2.86 screen pixels per content unit.
            kFactor = std::stoi(kWindow) / 480.0 > 1 / 0.35 ? 4 : 2;
        }
        return measure(shots) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "play_memory_bench: %s\n", e.what());
        return 1;
    }
}
