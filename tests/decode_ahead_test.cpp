// Pictures and masks decoded ahead on a worker: the loaders take them as
// they would have decoded them, a file never asked for is decoded on the
// loop, what is forgotten is dropped, and a runtime may end while the worker
// still has files to decode, telling the decode under way to stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/decodeahead.h"
#include "engine/forwarding_backend.h"

#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/sdl/sdl_backend.h"
#include "headless.h"

namespace {

// 64 x 48 pixels of gradients, the right half clear.
eng::Bitmap testPicture() {
    eng::Bitmap picture(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 4), p[1] = static_cast<std::uint8_t>(y * 5), p[2] = 90;
            p[3] = static_cast<std::uint8_t>(x < 32 ? 255 : 0);
        }
    return picture;
}

class DecodeAheadTest : public ::testing::Test {
protected:
    HeadlessApp app{480, 320};
    std::filesystem::path res;
    void SetUp() override {
        res = app.root() / "res";
        std::filesystem::create_directories(res);
        eng::setDirectories(eng::defaultDirectories(res, app.root()));
        ASSERT_TRUE(eng::sdl::savePngFile(testPicture(), (res / "picture.png").string()));
        ASSERT_TRUE(eng::sdl::savePngFile(testPicture(), (res / "mask.png").string()));
    }
    static bool same(const eng::Mask& a, const eng::Mask& b) {
        return a.width == b.width && a.height == b.height && a.values == b.values && a.shown && b.shown &&
               a.shown->x0 == b.shown->x0 && a.shown->x1 == b.shown->x1;
    }
};

TEST_F(DecodeAheadTest, TheLoadersTakeWhatWasDecodedAheadAsTheyWouldHaveDecodedIt) {
    auto& rt = app.rt();
    const auto direct = eng::loadMask("mask.png");
    const auto shotOf = [&] {
        auto image = eng::newImage(nullptr, "picture.png", 32, 24);  // shown at half its pixels
        image->x = 100, image->y = 100;
        const auto shot = app.shot();
        image->removeSelf();
        return shot;
    };
    const eng::Bitmap expected = shotOf();
    rt.decodeAhead("picture.png", eng::Dir::Resource, 32, 24);
    rt.decodeMaskAhead("mask.png");
    rt.waitForDecodingAhead();
    EXPECT_EQ(rt.decodingAhead(), 0u);
    // Gone from the disk, the files still load: the worker had decoded them.
    std::filesystem::remove(res / "picture.png");
    std::filesystem::remove(res / "mask.png");
    EXPECT_EQ(shotOf().rgba, expected.rgba);
    const auto ahead = eng::loadMask("mask.png");
    ASSERT_TRUE(ahead && direct);
    EXPECT_TRUE(same(*ahead, *direct));
    // Each is taken once.
    const int errors = rt.errorCount();
    EXPECT_FALSE(eng::loadMask("mask.png"));
    EXPECT_EQ(rt.errorCount(), errors + 1);
}

TEST_F(DecodeAheadTest, WhatIsForgottenOrNeverDecodableIsDecodedOnTheLoopOrReported) {
    auto& rt = app.rt();
    rt.decodeMaskAhead("mask.png");
    rt.decodeMaskAhead("missing.png");
    rt.waitForDecodingAhead();
    rt.forgetDecodedAhead();
    EXPECT_TRUE(eng::loadMask("mask.png"));  // decoded again on the loop
    const int errors = rt.errorCount();
    EXPECT_FALSE(eng::loadMask("missing.png"));
    EXPECT_EQ(rt.errorCount(), errors + 1);
}

// Files forgotten before the worker began them leave nothing to wait for:
// waiting for the worker returns, and each loads on the loop. The wait is
// only made once nothing is said to be waiting, so a fault fails the test
// instead of hanging it.
TEST(DecodeAheadForget, FilesForgottenBeforeTheyWereBegunAreNotAwaited) {
    HeadlessApp app;
    auto& rt = app.rt();
    for (int k = 1; k <= 24; ++k) rt.decodeMaskAhead("24p" + std::to_string(k) + "@4x.png");
    rt.decodeAhead("back.jpg", eng::Dir::Resource, 1000, 600);
    rt.forgetDecodedAhead();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (rt.decodingAhead() > 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(rt.decodingAhead(), 0u) << "forgotten files are still awaited: a wait would never return";
    rt.waitForDecodingAhead();
    EXPECT_TRUE(eng::loadMask("24p24@4x.png"));
}

TEST(DecodeAheadLifetime, ARuntimeEndsWhileTheWorkerStillHasFilesToDecode) {
    for (int run = 0; run < 3; ++run) {
        HeadlessApp app;
        for (const char* file : {"puzzleback2.png", "back.jpg", "24outline.png"})
            app.rt().decodeAhead(file, eng::Dir::Resource, 1000, 600);
        for (int k = 1; k <= 24; ++k) app.rt().decodeMaskAhead("24p" + std::to_string(k) + "@4x.png");
    }
}

// The headless backend, counting the textures made.
class CountingBackend final : public eng::ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    int made = 0;
    int createTexture(const eng::Bitmap& b) override {
        ++made;
        return ForwardingBackend::createTexture(b);
    }
};

// A picture decoded ahead at its shown size is made into its texture on a
// frame with no scene change under way, and the loader takes that texture:
// it shows as the picture loaded on the loop shows, though the file is gone.
// One made ahead and forgotten is gone with the rest.
TEST(DecodeAheadTextures, APictureDecodedAheadIsMadeIntoItsTextureOnAQuietFrame) {
    ScratchFolder scratch("jigwell-textures-ahead");
    const std::filesystem::path res = scratch.path() / "res";
    std::filesystem::create_directories(res);
    eng::setDirectories(eng::defaultDirectories(res, scratch.path()));
    ASSERT_TRUE(eng::sdl::savePngFile(testPicture(), (res / "picture.png").string()));
    std::shared_ptr<CountingBackend> counting;
    auto rt = eng::sdl::makeHeadlessRuntime(480, 320, shell::config::engineContent(), [&](auto inner) {
        counting = std::make_shared<CountingBackend>(std::move(inner));
        return counting;
    });
    const auto shotOf = [&] {
        auto image = eng::newImage(nullptr, "picture.png", 32, 24);
        image->x = 100, image->y = 100;
        const auto shot = rt->screenshot();
        image->removeSelf();
        return shot;
    };
    const eng::Bitmap expected = shotOf();
    rt->scenes().registerScene("still", [](eng::Scope&) { return eng::newGroup(); });
    ASSERT_TRUE(rt->scenes().change("still"));
    rt->decodeShownAhead("picture.png", 32, 24);
    rt->waitForDecodingAhead();
    const int before = counting->made;
    rt->stepFrames(3, false);
    EXPECT_EQ(counting->made, before) << "no texture is made while scenes change";
    rt->stepFrames(static_cast<int>(eng::SceneManager::kFadeMs / rt->frameMs()) + 2, false);
    ASSERT_FALSE(rt->scenes().changing());
    EXPECT_EQ(counting->made, before + 1) << "made once the change is over";
    std::filesystem::remove(res / "picture.png");
    const int made = counting->made;
    EXPECT_EQ(shotOf().rgba, expected.rgba);
    EXPECT_EQ(counting->made, made) << "the loader took the texture made ahead";

    ASSERT_TRUE(eng::sdl::savePngFile(eng::Bitmap(64, 48), (res / "other.png").string()));
    rt->decodeShownAhead("other.png", 32, 24);
    rt->waitForDecodingAhead();
    rt->stepFrames(1, false);
    std::filesystem::remove(res / "other.png");
    rt->forgetDecodedAhead();
    const int errors = rt->errorCount();
    EXPECT_FALSE(eng::newImage(nullptr, "other.png", 32, 24)->texture);
    EXPECT_EQ(rt->errorCount(), errors + 1);
}

// A photo of the user's decoded ahead for a sheet is the picture the sheet
// decodes on the loop, whatever size it is shown at.
TEST_F(DecodeAheadTest, AUserSheetDecodedAheadIsTheSheetDecodedOnTheLoop) {
    eng::Bitmap photo(200, 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 200; ++x) {
            std::uint8_t* p = photo.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y + x / 3), p[2] = 60, p[3] = 255;
        }
    const std::string path = eng::pathFor("photo.jpg", eng::Dir::Documents).string();
    std::filesystem::create_directories(eng::dirPath(eng::Dir::Documents));
    eng::ImageSheetData data;
    data.frames.push_back({0, 0, 100, 80});
    data.sheetContentWidth = 200, data.sheetContentHeight = 160;
    for (const float shownAt : {0.0f, 0.45f, 0.8f, 1.5f}) {
        ASSERT_TRUE(eng::sdl::saveJpegFile(photo, path, 90));
        const auto direct = eng::newImageSheet("photo.jpg", eng::Dir::Documents, data, shownAt);
        eng::decodeImageSheetAhead("photo.jpg", eng::Dir::Documents, data, shownAt);
        app.rt().waitForDecodingAhead();
        std::filesystem::remove(path);
        const auto ahead = eng::newImageSheet("photo.jpg", eng::Dir::Documents, data, shownAt);
        ASSERT_TRUE(direct && direct->pixels && ahead && ahead->pixels) << "shown at " << shownAt;
        EXPECT_EQ(ahead->pixels->width, direct->pixels->width) << "shown at " << shownAt;
        EXPECT_EQ(ahead->pixels->height, direct->pixels->height) << "shown at " << shownAt;
        EXPECT_EQ(ahead->pixels->rgba, direct->pixels->rgba) << "shown at " << shownAt;
    }
}

// A decode that runs until it is told to stop, or for ten seconds.
class StoppableDecode final : public eng::ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    std::atomic<bool> began{false}, toldToStop{false};
    std::optional<eng::Bitmap> decodeImage(const std::string&, const eng::PictureRequest& request,
                                           std::string*) override {
        began = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(request.stop && *request.stop) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        toldToStop = request.stop && *request.stop;
        return std::nullopt;
    }
};

TEST(DecodeAheadLifetime, TheDecodeUnderWayIsToldToStopWhenTheWorkerEnds) {
    HeadlessApp app;
    StoppableDecode backend(std::shared_ptr<eng::Backend>(&app.rt().backend(), [](eng::Backend*) {}));
    {
        eng::DecodeAhead ahead(backend);
        ahead.picture("large.png", 100, 100);
        for (int i = 0; i < 10000 && !backend.began; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(backend.began);
    }
    EXPECT_TRUE(backend.toldToStop);
}

}  // namespace
