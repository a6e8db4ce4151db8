// Peak memory of the whole process, and time, when the game loads the
// largest pictures it accepts for each of its readers (the home strip's slot,
// the play scene's sheet, a camera import), and when it opens oversized
// settings boxes. Each load runs in a process of its own, a headless runtime
// on a 960 x 640 screen, so each peak is that load's alone; it is printed
// beside the limit every accepted picture must stay under.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/box.h"
#include "engine/camera.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/statefile.h"
#include "shell/config.h"
#include "tests/picture_fixtures.h"
#include "tests/scratch.h"

namespace {

namespace fs = std::filesystem;

constexpr double kLimitMb = 200;

// Smooth colour with fine grain, so the encoder has a camera's amount of detail.
pictures::RowPainter photoRows(int width) {
    return [width](int y, std::span<std::uint8_t> row) {
        const std::size_t samples = row.size() / static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x)
            for (std::size_t c = 0; c < samples; ++c) {
                const double wave = std::sin(x / (31.0 + 7 * c) + y / (47.0 - 5 * c));
                const int grain = static_cast<int>((x * 2654435761u ^ y * 40503u) >> 27);
                row[static_cast<std::size_t>(x) * samples + c] = static_cast<std::uint8_t>(120 + 100 * wave + grain);
            }
    };
}

struct Fixture {
    std::string name;
    fs::path file;
};

std::vector<Fixture> writeFixtures(const fs::path& folder) {
    std::vector<Fixture> made;
    auto jpeg = [&](const std::string& name, int w, int h, bool progressive) {
        pictures::JpegOptions options{.width = w, .height = h, .progressive = progressive, .quality = 88};
        const fs::path file = folder / (name + ".jpg");
        if (pictures::writeJpegFile(file, options, photoRows(w))) made.push_back({name, file});
    };
    jpeg("10900 x 10900 JPEG", 10900, 10900, false);
    jpeg("8000 x 6000 JPEG", 8000, 6000, false);
    jpeg("6000 x 4000 progressive JPEG", 6000, 4000, true);
    jpeg("8000 x 6000 progressive JPEG", 8000, 6000, true);
    jpeg("20000 x 200 JPEG strip", 20000, 200, false);
    const fs::path png = folder / "8000 x 8000 PNG.png";
    if (pictures::writePngFile(png, {8000, 8000, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE}, photoRows(8000)))
        made.push_back({"8000 x 8000 PNG", png});
    return made;
}

struct Reader {
    const char* name;
    // Loads the picture as the reader does; the pixel size it got, or "refused".
    std::function<std::string(const fs::path& picture)> load;
};

std::string sizeOf(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

std::string placeAsSlotPhoto(const fs::path& picture) {
    fs::copy_file(picture, eng::pathFor("photo1.jpg", eng::Dir::Documents), fs::copy_options::overwrite_existing);
    return "photo1.jpg";
}

const Reader kReaders[] = {
    {"home slot",
     [](const fs::path& picture) -> std::string {
         auto image = eng::newImage(nullptr, placeAsSlotPhoto(picture), 385, 320, eng::Dir::Documents, 0.42f);
         return image->texture ? sizeOf(image->texture->width(), image->texture->height()) : "refused";
     }},
    {"play sheet",
     [](const fs::path& picture) -> std::string {
         eng::ImageSheetData data;
         data.frames.push_back({0, 0, 770, 640});
         data.sheetContentWidth = 770, data.sheetContentHeight = 640;
         auto sheet = eng::newImageSheet(placeAsSlotPhoto(picture), eng::Dir::Documents, data);
         return sheet ? sizeOf(sheet->texture->width(), sheet->texture->height()) : "refused";
     }},
    {"camera import",
     [](const fs::path& picture) -> std::string {
         const fs::path shot = eng::pathFor("camerashot.jpg", eng::Dir::Temporary);
         if (!eng::storePicture(picture, shot)) return "refused";
         const auto stored = eng::sdl::decodeImageFile(shot.string());
         return stored ? sizeOf(stored->width, stored->height) : "refused";
     }},
};

struct Measured {
    std::string result;
    double ms = 0;
    double peakMb = 0;
};

// Runs load in a child process over a fresh runtime; its result, time and peak.
Measured inChild(const fs::path& data, const std::function<std::string()>& load) {
    int channel[2];
    if (::pipe(channel) != 0) return {"no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        eng::setDirectories(eng::defaultDirectories(JIGWELL_RESOURCE_DIR, data));
        auto runtime = eng::sdl::makeHeadlessRuntime(960, 640, shell::config::engineContent());
        const auto start = std::chrono::steady_clock::now();
        const std::string result = load();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const std::string line = result + "\n" + std::to_string(ms) + "\n";
        if (::write(channel[1], line.data(), line.size()) < 0) _exit(2);
        _exit(0);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Measured m;
    const auto cut = text.find('\n');
    m.result = cut == std::string::npos ? "crashed" : text.substr(0, cut);
    if (cut != std::string::npos) m.ms = std::atof(text.c_str() + cut + 1);
    m.peakMb = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
    return m;
}

// Pictures the loader accepted are held to the limit; the rest are only shown.
void printRow(const std::string& what, const std::string& reader, const Measured& m, bool picture = true) {
    const bool accepted = picture && m.result != "refused" && m.result != "crashed";
    std::printf("  %-32s %-14s %-16s %8.0f ms %8.1f MB  %s\n", what.c_str(), reader.c_str(), m.result.c_str(), m.ms,
                m.peakMb, accepted ? (m.peakMb <= kLimitMb ? "within the limit" : "OVER THE LIMIT") : "");
}

// A settings box of about the given size: flat members, or arrays nested all the way.
void writeBox(const fs::path& documents, bool nested, std::size_t bytes) {
    fs::create_directories(documents);
    std::ofstream out(documents / "settings.box.json", std::ios::binary);
    if (nested) {
        out << std::string(bytes, '[');
        return;
    }
    out << "{";
    for (std::size_t i = 0, written = 1; written < bytes; ++i) {
        const std::string member = "\"key" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
        out << member;
        written += member.size();
    }
    out << "\"last\": 0}";
}

}  // namespace

int main() {
    ScratchFolder scratch("jigwell-load-bench");
    std::printf("writing the pictures...\n");
    const std::vector<Fixture> fixtures = writeFixtures(scratch.path());
    const fs::path data = scratch.path() / "data";

    std::printf("peak memory of the whole process per load (ru_maxrss), limit %.0f MB for an accepted picture\n",
                kLimitMb);
    const Measured baseline = inChild(data, [] { return std::string("-"); });
    printRow("nothing (the runtime alone)", "-", baseline, false);
    for (const Fixture& f : fixtures)
        for (const Reader& r : kReaders) printRow(f.name, r.name, inChild(data, [&] { return r.load(f.file); }));

    struct BoxCase {
        const char* name;
        bool nested;
        std::size_t bytes;
    };
    const BoxCase boxes[] = {
        {"100 MB flat box", false, 100u << 20},
        {"100 MB nested box", true, 100u << 20},
        {"nested box just under the limit", true, eng::kLargestStateFile - 1},
    };
    for (const BoxCase& b : boxes) {
        fs::remove_all(data);
        writeBox(data / "documents", b.nested, b.bytes);
        const Measured m = inChild(data, [] {
            auto box = eng::Box::open("settings");
            return std::string(box->retrieve("last") ? "read" : "set aside");
        });
        printRow(b.name, "settings box", m, false);
    }
    return 0;
}
