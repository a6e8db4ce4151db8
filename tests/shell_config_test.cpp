// The content configuration and the engine that carries it out agree.
#include "shell/config.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <array>
#include <string>

#include "engine/fit.h"
#include "engine/runtime.h"
#include "headless.h"
#include "shell/fonts.h"

namespace {

using shell::config::content;

TEST(ContentConfiguration, TheRunningEngineTakesTheLandscapeAreaAndFrameRate) {
    // Portrait figures, turned for the landscape app.
    EXPECT_EQ(content().width, 320);
    // The configured 320 by 480 becomes 480 by 320 in the engine. On a 960 by 640 screen both 960
    // / 480 and 640 / 320 give the factor 2.
    EXPECT_EQ(content().height, 480);
    EXPECT_EQ(content().fps, 30);
    HeadlessApp app(960, 640);
    EXPECT_FLOAT_EQ(app.rt().contentWidth(), 480);
    EXPECT_FLOAT_EQ(app.rt().contentHeight(), 320);
    EXPECT_FLOAT_EQ(app.rt().fit().factor, 2);
    // 30 frames make one second of game time; a timer of a second fires on the 30th.
    bool fired = false;
    app.rt().performWithDelay(1000, [&] { fired = true; });
    // 29 frames come to about 967 ms, just short of the timer's 1000.
    app.frames(29);
    EXPECT_FALSE(fired);
    app.frames(1);
    EXPECT_TRUE(fired);
    // A thirtieth of a second has no exact binary value, so the sum of the steps is compared with
    // a small tolerance.
    EXPECT_NEAR(app.rt().nowMs(), 1000, 1e-6);
}

TEST(ContentConfiguration, TextsAreDrawnWithTheGamesFontTable) {
    HeadlessApp app;
    for (const char* language : {"en", "ja", "ar"}) {
        app.rt().setLanguage(language);
        const eng::FontChoice choice = app.rt().fontFor("PrintBold");
        EXPECT_EQ(choice.file, shell::fonts::fileFor("PrintBold", language)) << language;
        // Of the three languages only Arabic needs a right-to-left script tag; for the others it
        // must be empty.
        EXPECT_EQ(choice.rtlScript, std::string(language) == "ar" ? "Arab" : "") << language;
    }
}

TEST(ContentConfiguration, LetterboxFitsTheWholeContentAreaCentred) {
    // Asserted, because the sums below hold only for this way of scaling.
    ASSERT_EQ(content().scale, "letterbox");
    HeadlessApp app;
    const std::array<std::array<int, 2>, 5> screens = {{{480, 320}, {1024, 768}, {2340, 1080}, {800, 800}, {7, 3}}};
    for (const auto& [w, h] : screens) {
        const eng::Fit fit = eng::fitContent(w, h, app.rt().contentWidth(), app.rt().contentHeight());
        // Height and width change places because the configured figures are portrait. The smaller
        // ratio wins: 1024 by 768 gives min(2.133, 2.4) = 2.133, which fills the width and leaves
        // about 42.7 above and below.
        const float factor = std::min(w / static_cast<float>(content().height), h / static_cast<float>(content().width));
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        EXPECT_FLOAT_EQ(fit.factor, factor);
        // Twice the offset plus the scaled content must give the whole screen, so the margins are
        // equal: at 7 by 3 the factor is 0.009375, the content 4.5 wide and the offset 1.25.
        EXPECT_NEAR(fit.offsetX * 2 + 480 * factor, static_cast<float>(w), 1e-3);
        EXPECT_NEAR(fit.offsetY * 2 + 320 * factor, static_cast<float>(h), 1e-3);
    }
}

// The file the configuration asks for at a factor: the last variant whose threshold it reaches.
std::string configuredVariant(float factor) {
    std::string suffix;
    for (const auto& variant : content().imageSuffix)
        if (factor >= variant.fromFactor) suffix = variant.suffix;
    return "a" + suffix + ".png";
}

TEST(ContentConfiguration, ImageVariantsStartWhereTheEngineStartsThem) {
    EXPECT_EQ(content().imageSuffix[0].suffix, "@2x");
    EXPECT_FLOAT_EQ(content().imageSuffix[0].fromFactor, 1.5f);
    EXPECT_EQ(content().imageSuffix[1].suffix, "@4x");
    EXPECT_FLOAT_EQ(content().imageSuffix[1].fromFactor, 3.0f);
    const eng::ContentConfig engine = shell::config::engineContent();
    // The factors lie on and just below each threshold, where a strict comparison in place of an
    // inclusive one would show.
    for (float factor : {0.5f, 1.0f, 1.49f, 1.5f, 2.0f, 2.9f, 2.999f, 3.0f, 4.5f}) {
        const auto names = eng::variantNames("a.png", factor, engine.imageVariants);
        // An empty list stands for the plain file; otherwise the first name is the preferred one.
        EXPECT_EQ(names.empty() ? "a.png" : names.front(), configuredVariant(factor)) << factor;
    }
}

TEST(ContentConfiguration, ProgramReportsTheConfiguredVersion) {
    FILE* out = popen((std::string(JIGWELL_BINARY) + " --version").c_str(), "r");
    ASSERT_NE(out, nullptr);
    char line[128] = {};
    const bool read = fgets(line, sizeof line, out) != nullptr;
    // Closed before the assertion, which would leave the test with the pipe still open.
    pclose(out);
    ASSERT_TRUE(read);
    // fgets keeps the line end, so it is part of the expected text.
    EXPECT_EQ(std::string(line), "jigwell " + std::string(shell::config::build().version) + "\n");
    EXPECT_EQ(shell::config::build().name, "Jigwell");
    EXPECT_EQ(shell::config::build().mode, "release");
}

}  // namespace
