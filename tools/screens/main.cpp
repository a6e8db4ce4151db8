// Writes one review sheet per language with every screen of the game: the
// built game is run headless along the ways a person takes (the journeys'
// moves), shooting each screen as it shows, and the shots are laid out on a
// sheet with their names. For a person to look at: cut-off, overlapping or
// untranslated texts show there.
// Usage: screensheets JIGWELL_BINARY OUTPUT_DIR [LANGUAGE...]   (default: every language)
// Exits 1 when a run fails or a screen every edition shows did not come.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/bitmap.h"
#include "engine/sdl/sdl_backend.h"
#include "shell/language.h"
#include "tests/journey_scripts.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace journey;

namespace {

// The game's screen in the runs, and its half on the sheet.
constexpr int kShotWidth = 960, kShotHeight = 640;
constexpr int kTileWidth = kShotWidth / 2, kTileHeight = kShotHeight / 2;
constexpr int kColumns = 4, kGap = 16, kLabelHeight = 30, kHeaderHeight = 60;

std::mutex sayLock;
void say(const std::string& line) {
    std::lock_guard<std::mutex> hold(sayLock);
    std::fprintf(stderr, "%s\n", line.c_str());
}

struct Tile {
    std::string label;
    fs::path shot;
    bool everyEdition = true;  // false: a screen only some editions show
};

// The photographs the camera and the photo library hold: the middle of real
// photographs, one wide and one tall.
struct Photos {
    fs::path landscape, portrait, library;
};

bool cutPhotograph(const fs::path& from, int w, int h, const fs::path& to) {
    const auto whole = eng::sdl::decodeImageFile(from.string());
    if (!whole || whole->width < w || whole->height < h) return false;
    return eng::sdl::saveJpegFile(eng::middleOf(*whole, w, h), to.string(), 92);
}

std::optional<Photos> makePhotos(const fs::path& dir) {
    const fs::path photographs = "/usr/share/backgrounds/mate/nature";
    Photos p{dir / "camera-wide.jpg", dir / "camera-tall.jpg", dir / "library"};
    fs::create_directories(p.library);
    if (!cutPhotograph(photographs / "FreshFlower.jpg", 1600, 1200, p.landscape) ||
        !cutPhotograph(photographs / "LadyBird.jpg", 1200, 1600, p.portrait))
        return std::nullopt;
    fs::copy_file(p.landscape, p.library / "flower.jpg", fs::copy_options::overwrite_existing);
    fs::copy_file(p.portrait, p.library / "ladybird.jpg", fs::copy_options::overwrite_existing);
    return p;
}

// The game run again and again in one language, in a folder of its own.
class Session {
public:
    Session(fs::path binary, fs::path dir, std::string language)
        : binary_(std::move(binary)), dir_(std::move(dir)), language_(std::move(language)) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    // A first launch: no data at all.
    void freshData() { fs::remove_all(data()); }
    // A returning user: the one-time notice seen, the rating prompt answered
    // (or, with "2", due at this launch).
    void returningData(bool photoaccess, const std::string& rating = "10", nlohmann::json box = nlohmann::json::object()) {
        fs::remove_all(data());
        fs::create_directories(data() / "documents");
        box["filmnotice"] = true;
        box["photoaccess"] = photoaccess;
        std::ofstream(data() / "documents" / "settings.box.json") << box.dump();
        std::ofstream(data() / "documents" / "rating.data") << rating;
    }

    // A script line that shoots the screen, and its place on the sheet.
    std::string shot(const std::string& label, bool everyEdition = true) {
        const fs::path file = dir_ / (std::to_string(tiles_.size() + 1) + ".png");
        tiles_.push_back({label, file, everyEdition});
        return journey::shot(file.string());
    }
    std::string dump(const std::string& name) const { return journey::dump((dir_ / name).string()); }
    nlohmann::json readDump(const std::string& name) const {
        std::ifstream in(dir_ / name);
        return nlohmann::json::parse(in, nullptr, false);
    }

    // One launch through the script; false when the game did not end well.
    bool run(const std::string& script, const std::vector<std::string>& extra = {}) {
        const fs::path scriptFile = dir_ / ("run" + std::to_string(++runs_) + ".txt");
        std::ofstream(scriptFile) << script;
        std::vector<std::string> args = {binary_.string(), "--headless", "--window",
                                         std::to_string(kShotWidth) + "x" + std::to_string(kShotHeight),
                                         "--frames", std::to_string(framesOf(script)), "--script",
                                         scriptFile.string(), "--data-dir", data().string(), "--locale", language_};
        args.insert(args.end(), extra.begin(), extra.end());
        const fs::path log = dir_ / ("run" + std::to_string(runs_) + ".log");
        const int status = spawnAndWait(args, log);
        if (status != 0) say(language_ + ": run " + scriptFile.string() + " ended with " + std::to_string(status) +
                             "; its output is in " + log.string());
        return status == 0;
    }

    const std::vector<Tile>& tiles() const { return tiles_; }
    const std::string& language() const { return language_; }

private:
    fs::path data() const { return dir_ / "data"; }

    static int spawnAndWait(const std::vector<std::string>& args, const fs::path& log) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed) return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    fs::path binary_, dir_;
    std::string language_;
    std::vector<Tile> tiles_;
    int runs_ = 0;
};

// The walks below write their scripts a step at a time: each shot takes the
// next place on the sheet, so the steps must be made in order.

// A first launch: the splash, the one-time notice, the home screen, the
// settings panel, and an empty slot tapped with no camera.
bool firstLaunch(Session& s) {
    s.freshData();
    std::string script = wait(60) + s.shot("splash");
    script += wait(110) + s.shot("one-time notice", false);
    script += "click 1\n" + wait(2) + s.shot("home");
    script += openSettings + s.shot("settings panel");
    script += saveSettings + tapFirstPlace + wait(3) + s.shot("alert: no camera");
    return s.run(script);
}

// A hold gate pressed until its hint shows, short of the hold's end, then let go.
std::string heldUntilItsHintShows(Session& s, float x, float y, const std::string& label) {
    return "press " + at(x, y) + wait(40) + s.shot(label) + "release " + at(x, y) + wait(30);
}

// With the advert banner removed, the bottom row stands elsewhere.
bool withoutTheAdvert(Session& s) {
    s.returningData(false, "10", {{"adsactive3", false}});
    std::string script = pastTheSplash + s.shot("home, no advert");
    script += heldUntilItsHintShows(s, 185, 278, "parents' gate held, no advert");
    script += tap(320, 270) + wait(20) + s.shot("settings panel, no advert");
    return s.run(script);
}

// The three hold gates' hints, and the settings panel with its options off at 24 pieces.
bool heldGatesAndOptionsOff(Session& s) {
    s.returningData(false, "10", {{"backhelp", false}, {"outline", false}, {"numberofpieces", 24}});
    std::string script = pastTheSplash;
    if (advertAtFirst) {
        script += heldUntilItsHintShows(s, 253, 275, "advert picture held");
        script += heldUntilItsHintShows(s, 80, 247, "advert close held");
    }
    script += heldUntilItsHintShows(s, parentsButtonX, 278, "parents' gate held");
    script += openSettings + s.shot("settings panel, options off, 24 pieces");
    return s.run(script);
}

// A landscape from the camera framed, accepted and played to the end: the
// first run finds where the tray dealt the pieces, a second plays them there.
bool cameraLandscape(Session& s, const Photos& photos) {
    const std::vector<std::string> camera = {"--camera", photos.landscape.string()};
    const std::string toCrop = pastTheSplash + tapFirstPlace + wait(20);
    const std::string toPlay = slideAndAccept(false) + tapFirstPlace + wait(40);
    s.returningData(false);
    if (!s.run(toCrop + toPlay + s.dump("dealt.json"), camera)) return false;
    const auto drags = dragsToTheTargets(s.readDump("dealt.json")["stage"], 9);
    if (!drags) return say(s.language() + ": the dealt puzzle is not in its dump"), false;
    s.returningData(false);
    std::string script = toCrop + s.shot("crop view");
    script += slideAndAccept(false) + s.shot("home, a puzzle made");
    script += tapFirstPlace + wait(40) + s.shot("play, dealt");
    script += *drags + wait(10) + s.shot("play, finished");
    script += wait(90) + s.shot("play, finished, later");
    return s.run(script, camera);
}

// A portrait from the camera: the sideways crop view and the sideways play.
bool cameraPortrait(Session& s, const Photos& photos) {
    s.returningData(false);
    std::string script = pastTheSplash + tapFirstPlace + wait(20) + s.shot("crop view, sideways");
    script += slideAndAccept(true) + s.shot("home, a sideways puzzle");
    script += tapFirstPlace + wait(40) + s.shot("play, sideways, dealt");
    return s.run(script, {"--camera", photos.portrait.string()});
}

// The parents' section and the delete scene, with a puzzle to delete.
bool parents(Session& s, const Photos& photos) {
    s.returningData(false);
    std::string script = opening(false) + throughTheGate + s.shot("parents' section");
    script += photoAccessSwitch + wait(3) + s.shot("alert: stored pictures");
    script += "click 1\n" + wait(2) + toTheDeleteScene + s.shot("delete scene");
    script += tap(80, 240) + wait(3) + s.shot("alert: delete");
    script += "click 1\n" + wait(25) + s.shot("delete scene, deleted");
    return s.run(script, {"--camera", photos.landscape.string()});
}

// With stored pictures allowed: the source chooser and the photo picker.
bool pictureSources(Session& s, const Photos& photos) {
    s.returningData(true);
    std::string script = pastTheSplash + tapFirstPlace + wait(18) + s.shot("source chooser");
    script += filmRoll + wait(10) + s.shot("photo picker");
    return s.run(script, {"--pictures", photos.library.string()});
}

// The third launch asks for a rating; the back key asks before leaving in
// the editions that ask.
bool prompts(Session& s) {
    s.returningData(false, "2");
    const bool ok = s.run(wait(140) + s.shot("alert: rating"));
    s.returningData(false);
    // Where the back key leaves at once, the run ends early: that is no fault.
    s.run(pastTheSplash + "key back\n" + wait(3) + s.shot("alert: leaving", false));
    return ok;
}

// The sheet: a header, then the shots at half size in rows, each named.
bool writeSheet(const Session& s, const std::string& edition, const fs::path& out) {
    const auto& tiles = s.tiles();
    const int rows = (static_cast<int>(tiles.size()) + kColumns - 1) / kColumns;
    const int width = kGap + kColumns * (kTileWidth + kGap);
    const int height = kHeaderHeight + rows * (kTileHeight + kLabelHeight + kGap);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_set_font_size(cr, 28);
    cairo_move_to(cr, kGap, 40);
    cairo_show_text(cr, ("Jigwell screens: language \"" + s.language() + "\", " + edition + " edition").c_str());
    bool complete = true;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const int x = kGap + static_cast<int>(i % kColumns) * (kTileWidth + kGap);
        const int y = kHeaderHeight + static_cast<int>(i / kColumns) * (kTileHeight + kLabelHeight + kGap);
        std::string label = tiles[i].label;
        cairo_surface_t* shot = fs::exists(tiles[i].shot)
                                    ? cairo_image_surface_create_from_png(tiles[i].shot.c_str())
                                    : nullptr;
        if (shot && cairo_surface_status(shot) == CAIRO_STATUS_SUCCESS) {
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, static_cast<double>(kTileWidth) / cairo_image_surface_get_width(shot),
                        static_cast<double>(kTileHeight) / cairo_image_surface_get_height(shot));
            cairo_set_source_surface(cr, shot, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
        } else {
            cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
            cairo_rectangle(cr, x, y, kTileWidth, kTileHeight);
            cairo_fill(cr);
            label += tiles[i].everyEdition ? "  (MISSING)" : "  (not in this edition)";
            if (tiles[i].everyEdition) {
                complete = false;
                say(s.language() + ": no screen \"" + tiles[i].label + "\"");
            }
        }
        if (shot) cairo_surface_destroy(shot);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_set_font_size(cr, 18);
        cairo_move_to(cr, x, y + kTileHeight + 22);
        cairo_show_text(cr, label.c_str());
    }
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(sheet, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    if (!written) say("cannot write " + out.string());
    return written && complete;
}

bool reviewLanguage(const fs::path& binary, const fs::path& outDir, const Photos& photos,
                    const std::string& language) {
    Session s(binary, outDir / "runs" / language, language);
    bool ok = firstLaunch(s);
    ok = withoutTheAdvert(s) && ok;
    ok = heldGatesAndOptionsOff(s) && ok;
    ok = cameraLandscape(s, photos) && ok;
    ok = cameraPortrait(s, photos) && ok;
    ok = parents(s, photos) && ok;
    ok = pictureSources(s, photos) && ok;
    ok = prompts(s) && ok;
    return writeSheet(s, JIGWELL_EDITION_NAME, outDir / ("screens-" + language + ".png")) && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: screensheets JIGWELL_BINARY OUTPUT_DIR [LANGUAGE...]\n");
        return 2;
    }
    const fs::path binary = fs::absolute(argv[1]), outDir = fs::absolute(argv[2]);
    std::vector<std::string> languages(argv + 3, argv + argc);
    if (languages.empty())
        for (std::string_view code : shell::languageCodes) languages.emplace_back(code);
    // The runs are headless: no display, a silent sound device.
    unsetenv("DISPLAY");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::create_directories(outDir);
    const auto photos = makePhotos(outDir / "runs");
    if (!photos) {
        std::fprintf(stderr, "screensheets: cannot read the photographs in /usr/share/backgrounds/mate/nature "
                             "(package mate-backgrounds)\n");
        return 1;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> workers;
    const unsigned count = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u);
    for (unsigned w = 0; w < count; ++w)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < languages.size();) {
                if (!reviewLanguage(binary, outDir, *photos, languages[i])) ok = false;
                else say("wrote " + (outDir / ("screens-" + languages[i] + ".png")).string());
            }
        });
    for (auto& w : workers) w.join();
    // The sheets' font caches go with the tool, so a leak check sees only real leaks.
    cairo_debug_reset_static_data();
    FcFini();
    return ok ? 0 : 1;
}
