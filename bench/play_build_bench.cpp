// Building the play scene: 24 pieces at the 4x set over a 1540 x 1280 photo.
// Prints the time of the first build of a run, the median of later builds
// and of their parts, and beside the cut the time of a plain copy of as
// many bytes as the cut writes.
#include <cstring>
#include <thread>

#include "bench/play_bench.h"
#include "engine/display.h"
#include "engine/forwarding_backend.h"
#include "play/piecesheet.h"

namespace {

using playbench::Clock;
using playbench::median;
using playbench::msSince;

constexpr int kPieces = 24;
constexpr int kRuns = 15;
// The cut moves 9 bytes a pixel (picture, mask, cut) against a copy's 8.
constexpr double kCutTargetRatio = 1.5;

// The headless backend, with the time spent decoding pictures and making
// textures added up.
class TimedBackend final : public eng::ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    double decodeMs = 0, uploadMs = 0;

    int createTexture(const eng::Bitmap& b) override {
        const auto t = Clock::now();
        const int id = ForwardingBackend::createTexture(b);
        uploadMs += msSince(t);
        return id;
    }
    std::optional<eng::Bitmap> decodeImage(const std::string& path, const eng::PictureRequest& request,
                                           std::string* refusal) override {
        const auto t = Clock::now();
        auto b = ForwardingBackend::decodeImage(path, request, refusal);
        decodeMs += msSince(t);
        return b;
    }
};

eng::ImageSheetData sheetData() {
    const play::PieceSheet& s = play::pieceSheet(kPieces, 4);
    eng::ImageSheetData data;
    for (const auto& f : s.frames) {
        eng::SheetFrame frame;
        frame.x = static_cast<float>(f.x), frame.y = static_cast<float>(f.y);
        frame.width = static_cast<float>(f.width), frame.height = static_cast<float>(f.height);
        data.frames.push_back(frame);
    }
    data.sheetContentWidth = static_cast<float>(s.sheetContentWidth);
    data.sheetContentHeight = static_cast<float>(s.sheetContentHeight);
    return data;
}

// The scene, built and left by its back arrow, kRuns times. The first visit
// of a run decodes the scene's art and masks itself; before each later one
// the worker decodes them, as it does while the home screen shows.
void timeWholeBuild(playbench::BenchApp& app, TimedBackend& backend) {
    std::vector<double> build, decode, upload;
    double firstBuild = 0, firstDecode = 0;
    for (int i = 0; i <= kRuns; ++i) {
        if (i > 0) {
            puzzle1::decodeAhead();
            app.rt().waitForDecodingAhead();
        }
        backend.decodeMs = backend.uploadMs = 0;
        const auto t = Clock::now();
        if (!app.rt().scenes().change("puzzle1")) throw std::runtime_error("the play scene did not open");
        const double ms = msSince(t);
        if (i == 0) {
            firstBuild = ms, firstDecode = backend.decodeMs;
        } else {
            build.push_back(ms);
            decode.push_back(backend.decodeMs);
            upload.push_back(backend.uploadMs);
        }
        app.rt().stepFrames(shell::config::content().fps + 1, false);
        app.rt().queueTouch(eng::Phase::Began, 443, 301);
        app.rt().queueTouch(eng::Phase::Ended, 443, 301);
        app.rt().stepFrames(8 + shell::config::content().fps + 1, false);
        if (app.rt().scenes().current() != "title") throw std::runtime_error("the back arrow did not leave");
    }
    // An entry may stall the loop by at most two frames.
    const double target = 2 * app.rt().frameMs();
    std::printf("first build of the run, nothing decoded ahead:           %7.2f ms  (target %.0f ms), of which decoding %.2f ms\n",
                firstBuild, target, firstDecode);
    std::printf("whole build, later visits, art decoded ahead:            %7.2f ms  (target %.0f ms)\n", median(build),
                target);
    std::printf("  of which decoding the slot photo:                      %7.2f ms\n", median(decode));
    std::printf("  of which making textures:                              %7.2f ms\n", median(upload));
}

// Writes over a buffer larger than the caches, so that what is measured next
// starts from main memory, as a visit's cut does after the photo's decode.
void evictCaches() {
    static std::vector<std::uint8_t> sweep(64u << 20);
    for (std::size_t i = 0; i < sweep.size(); i += 64) sweep[i] = static_cast<std::uint8_t>(sweep[i] + 1);
}

// The cut alone: 24 masked images over the decoded photo, against a memcpy
// of the bytes the cut writes, each starting with cold caches.
void timeCut(TimedBackend& backend) {
    auto sheet = eng::newImageSheet("photo1.jpg", eng::Dir::Documents, sheetData());
    std::vector<std::shared_ptr<const eng::Mask>> masks;
    for (int k = 1; k <= kPieces; ++k) masks.push_back(eng::loadMask("24p" + std::to_string(k) + "@4x.png"));
    const auto& table = play::pieceTable(kPieces);
    std::vector<double> cut, upload, copy, warmCopy;
    std::size_t bytes = 0;
    std::vector<std::uint8_t> from, to;
    for (int i = 0; i < kRuns; ++i) {
        auto group = eng::newGroup();
        backend.uploadMs = 0;
        bytes = 0;
        evictCaches();
        const auto t = Clock::now();
        for (int k = 1; k <= kPieces; ++k) {
            auto img = eng::newImage(group.get(), sheet, k);
            const auto& row = table.piece(k);
            img->setMask(masks[static_cast<std::size_t>(k - 1)], row.maskOffset.across * 4.0f,
                         row.maskOffset.down * 4.0f);
            bytes += static_cast<std::size_t>(img->srcW * img->srcH * 4);
        }
        const double total = msSince(t);
        cut.push_back(total - backend.uploadMs);
        upload.push_back(backend.uploadMs);
        group->removeSelf();

        from.assign(bytes, 1), to.assign(bytes, 0);
        evictCaches();
        auto c = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        copy.push_back(msSince(c));
        c = Clock::now();
        std::memcpy(from.data(), to.data(), bytes);
        warmCopy.push_back(msSince(c));
        if (from[bytes / 2] != 1) throw std::runtime_error("copy lost");
    }
    const double cutMs = median(cut), copyMs = median(copy), warmMs = median(warmCopy);
    std::printf("cutting the 24 pieces (%5.1f MB written), cold caches:  %7.2f ms\n", bytes / 1e6, cutMs);
    std::printf("  plain memcpy of the same bytes, cold caches:           %7.2f ms  ratio %.2f (target %.1f)\n", copyMs,
                cutMs / copyMs, kCutTargetRatio);
    std::printf("  plain memcpy of the same bytes, warm caches:           %7.2f ms  ratio %.2f\n", warmMs,
                cutMs / warmMs);
    std::printf("  their textures, made afterwards:                       %7.2f ms\n", median(upload));
}

// The first visit of a run whose start-up asked for the play scene's art
// ahead, after a home screen shown at 30 frames a second until the worker
// was done, and a tap that had the photo decoded ahead: the build alone, the whole frame of the change as the loop runs
// it (the build, its textures, drawing the first frame of the fade), and the
// worst frame of the fade that follows.
void timeFirstBuildAfterDecodingAhead() {
    playbench::BenchApp app(1440, 960);
    app.prepareSlot(kPieces, 1540, 1280);
    const auto asked = Clock::now();
    puzzle1::decodeAhead();
    int frames = 0;
    for (; app.rt().decodingAhead() > 0; ++frames) {
        app.rt().step();
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(app.rt().frameMs()));
    }
    const double aheadMs = msSince(asked);
    // The home screen's tap tells the scene of the visit, which has the photo
    // decoded ahead, and changes 100 ms later by a timer within a frame.
    puzzle1::decodePhotoAhead();
    for (int i = 0; i < 3; ++i) {
        app.rt().step();
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(app.rt().frameMs()));
    }
    double buildMs = 0;
    app.rt().performWithDelay(0, [&] {
        const auto t = Clock::now();
        if (!app.rt().scenes().change("puzzle1")) throw std::runtime_error("the play scene did not open");
        buildMs = msSince(t);
    });
    const auto t = Clock::now();
    app.rt().step();
    const double changeFrameMs = msSince(t);
    double worstFadeMs = 0;
    while (app.rt().scenes().changing()) {
        const auto f = Clock::now();
        app.rt().step();
        worstFadeMs = std::max(worstFadeMs, msSince(f));
    }
    const double target = 2 * app.rt().frameMs();
    std::printf("first visit after decoding ahead (worker done in %.0f ms, %d frames of home screen):\n", aheadMs,
                frames);
    std::printf("  the build alone:                                       %7.2f ms  (target %.0f ms)\n", buildMs,
                target);
    std::printf("  the change's frame: build, textures, first frame drawn %7.2f ms  (target %.0f ms)\n",
                changeFrameMs, target);
    std::printf("  the worst frame of the fade, software renderer:        %7.2f ms  (target %.0f ms)\n", worstFadeMs,
                target);
}

// Builds, cuts and the first entries of runs: each with its own runtime,
// one at a time.
void timeBuildsAndCut() {
    std::shared_ptr<TimedBackend> timed;
    // 3 device pixels per content unit: the 4x set.
    playbench::BenchApp app(1440, 960, [&timed](std::shared_ptr<eng::Backend> inner) {
        timed = std::make_shared<TimedBackend>(std::move(inner));
        return timed;
    });
    app.prepareSlot(kPieces, 1540, 1280);
    std::printf("play scene build, 24 pieces, 4x set, 1540 x 1280 photo, median of %d\n", kRuns);
    timeWholeBuild(app, *timed);
    timeCut(*timed);
}

}  // namespace

int main() {
    timeBuildsAndCut();
    timeFirstBuildAfterDecodingAhead();
    return 0;
}
