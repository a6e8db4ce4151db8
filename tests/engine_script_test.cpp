// The script runner and the headless command line, as other tools use them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/display.h"
#include "engine/script.h"
#include "engine/sdl/sdl_backend.h"
#include "headless.h"

namespace {

TEST(Script, ParsesEveryCommand) {
    const auto cmds = eng::parseScript(
        "# a journey\n"
        "wait 3\n"
        "wait 500ms   # by time\n"
        "press 10 20.5\n"
        "move 11 21\n"
        "release 12 22\n"
        "cancel 1 2\n"
        "key back\n"
        "click 2\n"
        "dismiss\n"
        "shot a.png\n"
        "dump b.json\n");
    using T = eng::ScriptCommand::Type;
    ASSERT_EQ(cmds.size(), 11u);
    // A bare count is already in frames. A wait in milliseconds depends on the frame length passed
    // in: 500 ms is 15 frames at 1000/30 ms each and 30 frames at 1000/60.
    EXPECT_EQ(cmds[0].waitFrames(1000.0 / 30), 3);
    EXPECT_EQ(cmds[1].waitFrames(1000.0 / 30), 15);
    EXPECT_EQ(cmds[1].waitFrames(1000.0 / 60), 30);
    EXPECT_EQ(cmds[2].type, T::Press);
    EXPECT_FLOAT_EQ(cmds[2].y, 20.5f);
    EXPECT_EQ(cmds[2].line, 4);
    EXPECT_EQ(cmds[6].text, "back");
    EXPECT_EQ(cmds[7].button, 2);
    EXPECT_EQ(cmds[10].type, T::Dump);
}

TEST(Script, ABadLineIsReportedWithItsNumber) {
    const struct {
        const char* text;
        int line;
    } cases[] = {{"wait 1\njump 3 4\n", 2},   {"press 1\n", 1},        {"wait x\n", 1},
                 {"\n\nmove 1 2 3\n", 3},     {"click 0\n", 1},        {"wait -2\n", 1},
                 {"press 10 2y\n", 1}};
    for (const auto& c : cases) {
        try {
            eng::parseScript(c.text);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const eng::ScriptError& e) {
            EXPECT_EQ(e.line, c.line) << c.text;
        }
    }
}

TEST(Script, TouchesArriveAtTheNextFrameAndMovesWithoutWaitShareOne) {
    HeadlessApp app;
    std::vector<std::pair<std::string, int>> seen;
    // Centred on the 480x320 screen and as large, so every scripted point hits it.
    auto r = eng::newRect(nullptr, 240, 160, 480, 320);
    r->setTouchListener([&](const eng::TouchEvent& e) {
        seen.push_back({eng::phaseName(e.phase), app.rt().frame()});
        return true;
    });
    // The first wait lets frames 1 and 2 pass. The press and both moves are then queued with no
    // wait between them and all arrive in frame 3, in order; the wait of 1 puts the release in
    // frame 4. The run still goes on to frame 10 after the script ends.
    eng::runHeadless(app.rt(), eng::parseScript("wait 2\npress 10 10\nmove 20 20\nmove 30 30\nwait 1\nrelease 30 30\n"),
                     10);
    const std::vector<std::pair<std::string, int>> want{{"began", 3}, {"moved", 3}, {"moved", 3}, {"ended", 4}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(app.rt().frame(), 10);
}

// Runs the game binary; returns its exit status and what it wrote to stderr.
int runGame(const std::string& args, std::string* err = nullptr) {
    // The process id keeps test processes running at the same time from writing to one another's
    // file.
    const auto errFile = std::filesystem::temp_directory_path() / ("jigwell-err-" + std::to_string(::getpid()));
    const std::string cmd = std::string(JIGWELL_BINARY) + " " + args + " >/dev/null 2>" + errFile.string();
    const int status = std::system(cmd.c_str());
    // The file has to be read before it is removed below.
    if (err) {
        std::ifstream f(errFile);
        *err = std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::filesystem::remove(errFile);
    // A run ended by a signal gives -1, so a crash cannot pass for an expected 0 or 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HeadlessProgram, RunsAScriptWithShotAndDump) {
    HeadlessApp scratch;  // only for its scratch folder
    const auto dir = scratch.root();
    const auto script = dir / "s.txt";
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before the game reads it.
    std::ofstream(script) << "wait 30\nshot " << (dir / "a.png").string() << "\nwait 30\ndump "
                          << (dir / "d.json").string() << "\n";
    std::string err;
    // The two waits of 30 add up to the 60 frames asked for, so the dump at the script's end
    // reports frame 60.
    const int code = runGame("--headless --window 960x640 --frames 60 --script " + script.string() + " --data-dir " +
                                 (dir / "data").string(),
                             &err);
    EXPECT_EQ(code, 0) << err;
    auto shot = eng::sdl::decodeImageFile((dir / "a.png").string());
    // Stops the test here, since the lines below dereference the picture.
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 960);
    EXPECT_EQ(shot->height, 640);
    std::ifstream f(dir / "d.json");
    const auto dump = nlohmann::json::parse(f);
    EXPECT_EQ(dump["frame"], 60);
    EXPECT_TRUE(dump["alerts"].is_array());
    EXPECT_EQ(dump["stage"]["kind"], "group");
    EXPECT_TRUE(dump["stage"]["children"].is_array());
}

TEST(HeadlessProgram, CommandLineErrorsAndInformation) {
    HeadlessApp scratch;
    const auto bad = scratch.root() / "bad.txt";
    std::ofstream(bad) << "wait 1\nfly away\n";
    std::string err;
    EXPECT_EQ(runGame("--help"), 0);
    EXPECT_EQ(runGame("--version"), 0);
    EXPECT_EQ(runGame("--frobnicate"), 2);
    EXPECT_EQ(runGame("--headless"), 2);  // no frame count
    EXPECT_EQ(runGame("--headless --window 10 --frames 5"), 2);
    // A bad script need only give a non-zero status, unlike the option errors above, which give
    // exactly 2.
    EXPECT_NE(runGame("--headless --frames 5 --script " + bad.string() + " --data-dir " +
                          (scratch.root() / "d").string(),
                      &err),
              0);
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
}

// A number option takes the whole value as a number (the clock one between
// the epoch and the year 9999), or the run stops with the option's error
// before it starts.
TEST(HeadlessProgram, NumberOptionsRefuseWhatIsNotWhollyANumber) {
    HeadlessApp scratch;
    const std::string run = "--headless --window 480x320 --data-dir " + (scratch.root() / "d").string();
    struct Case {
        std::string option, value;
        bool accepted;
    };
    // For the clock, 1e999 overflows a double, while 1e300 is finite but far past the year 9999. A
    // fraction is accepted.
    const Case cases[] = {
        {"--frames", "12abc", false}, {"--frames", "-1", false},   {"--frames", "", false},
        {"--frames", "3", true},      {"--clock", "12abc", false}, {"--clock", "nan", false},
        {"--clock", "inf", false},    {"--clock", "-inf", false},  {"--clock", "1e999", false},
        {"--clock", "", false},       {"--clock", "1767225600.5", true}, {"--clock", "-5", false}, {"--clock", "1e300", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option + " '" + c.value + "'");
        std::string err;
        // A headless run needs a frame count, so the clock cases get a valid one; the frames cases
        // bring their own, leaving the tested value as the only possible error.
        const std::string frames = c.option == "--frames" ? "" : " --frames 3";
        // The quotes keep an empty value as an argument of its own when the shell splits the
        // command.
        const int code = runGame(run + frames + " " + c.option + " '" + c.value + "'", &err);
        if (c.accepted) {
            EXPECT_EQ(code, 0) << err;
        } else {
            EXPECT_EQ(code, 2);
            // Searching backwards from position 0 can match only at the start, so the option's
            // error must be the first thing on stderr.
            EXPECT_EQ(err.rfind("jigwell: " + c.option + " needs ", 0), 0u) << err;
        }
    }
}

}  // namespace
