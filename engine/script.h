#pragma once
// The script runner: drives a run with one command a line (wait, press, move,
// release, cancel, key, click, dismiss, shot, dump), the same way a person would.
#include <stdexcept>
#include <string>
#include <vector>

namespace eng {

class Runtime;

struct ScriptCommand {
    enum class Type { Wait, Press, Move, Release, Cancel, Key, Click, Dismiss, Shot, Dump };
    Type type = Type::Wait;
    int line = 0;
    int frames = 0;     // wait N
    double ms = -1;     // wait Nms, turned into frames by the running game's frame time
    // The frames a wait advances at the given frame time.
    int waitFrames(double frameMs) const;
    float x = 0, y = 0;  // touches
    int button = 0;     // click
    std::string text;   // key name or output file
};

struct ScriptError : std::runtime_error {
    ScriptError(int line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line) + ": " + what), line(line) {}
    int line;
};

// Throws ScriptError naming the line that cannot be parsed.
std::vector<ScriptCommand> parseScript(const std::string& text);

class ScriptRunner {
public:
    ScriptRunner(Runtime& runtime, std::vector<ScriptCommand> commands)
        : rt_(runtime), commands_(std::move(commands)) {}
    // Runs the commands due before the next frame; returns the frames to wait
    // before calling again (0 when the script has ended).
    int runUntilWait();
    bool finished() const { return next_ >= commands_.size(); }

private:
    void run(const ScriptCommand& c);
    Runtime& rt_;
    std::vector<ScriptCommand> commands_;
    std::size_t next_ = 0;
};

// Runs the script for at most maxFrames frames, then the rest of the frames
// without input. Throws std::runtime_error when a shot or dump cannot be written.
void runHeadless(Runtime& runtime, std::vector<ScriptCommand> commands, int maxFrames);

}  // namespace eng
