/*
 * Turns script text into commands and plays them against the runtime in step with its frames.
 * parseScript() checks the whole text before anything runs and throws ScriptError at the first bad
 * line. ScriptRunner then executes commands in order up to the next wait, and runHeadless()
 * alternates between that and stepping the frames the wait asks for. Touches and keys are queued
 * as input, while alert clicks, screenshots and dumps act at once.
 */
#include "engine/script.h"

#include <fstream>
#include <sstream>

#include "engine/alerts.h"
#include "engine/dump.h"
#include "engine/runtime.h"

namespace eng {

namespace {

float parseNumber(const std::string& word, int line) {
    try {
        std::size_t used = 0;
        const float v = std::stof(word, &used);
        // stof stops at the first character it cannot use, so "12abc" would pass as 12; comparing
        // the count used (2) with the length (5) rejects it. The throw lands in the handler below,
        // as do stof's own errors.
        if (used != word.size()) throw std::invalid_argument(word);
        return v;
    } catch (const std::exception&) {
        throw ScriptError(line, "not a number: '" + word + "'");
    }
}

ScriptCommand parseLine(const std::vector<std::string>& w, int line) {
    ScriptCommand c;
    c.line = line;
    const std::string& verb = w[0];
    auto need = [&](std::size_t n) {
        // The verb itself is in w, hence n + 1 words for n arguments.
        if (w.size() != n + 1) throw ScriptError(line, "'" + verb + "' takes " + std::to_string(n) + " argument(s)");
    };
    if (verb == "wait") {
        need(1);
        c.type = ScriptCommand::Type::Wait;
        std::string arg = w[1];
        // Needs something before the suffix: "500ms" becomes 500 milliseconds, while a bare "ms"
        // stays whole and fails as a number.
        const bool ms = arg.size() > 2 && arg.substr(arg.size() - 2) == "ms";
        if (ms) arg = arg.substr(0, arg.size() - 2);
        const float v = parseNumber(arg, line);
        if (v < 0) throw ScriptError(line, "wait cannot be negative");
        // Only one of the two fields is set. A negative ms, its default, is what tells
        // waitFrames() to use frames, which is why negative waits are refused above.
        if (ms)
            c.ms = v;
        else
            c.frames = static_cast<int>(v);
        return c;
    }
    static const std::pair<const char*, ScriptCommand::Type> touches[] = {
        {"press", ScriptCommand::Type::Press},
        {"move", ScriptCommand::Type::Move},
        {"release", ScriptCommand::Type::Release},
        {"cancel", ScriptCommand::Type::Cancel}};
    for (const auto& [name, type] : touches) {
        if (verb == name) {
            need(2);
            c.type = type;
            c.x = parseNumber(w[1], line);
            c.y = parseNumber(w[2], line);
            return c;
        }
    }
    if (verb == "key") {
        need(1);
        c.type = ScriptCommand::Type::Key;
        c.text = w[1];
        return c;
    }
    if (verb == "click") {
        need(1);
        c.type = ScriptCommand::Type::Click;
        // The fraction is cut off, so 1.9 means button 1 and 0.9 becomes 0 and is refused.
        c.button = static_cast<int>(parseNumber(w[1], line));
        if (c.button < 1) throw ScriptError(line, "buttons count from 1");
        return c;
    }
    if (verb == "dismiss") {
        need(0);
        c.type = ScriptCommand::Type::Dismiss;
        return c;
    }
    if (verb == "shot" || verb == "dump") {
        need(1);
        c.type = verb == "shot" ? ScriptCommand::Type::Shot : ScriptCommand::Type::Dump;
        c.text = w[1];
        return c;
    }
    throw ScriptError(line, "unknown command '" + verb + "'");
}

}  // namespace

std::vector<ScriptCommand> parseScript(const std::string& text) {
    std::vector<ScriptCommand> out;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so error messages match the line in
        // the script.
        ++line;
        // A hash starts a comment anywhere in the line, even inside a word, so file names cannot
        // contain one.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (!w.empty()) out.push_back(parseLine(w, line));
    }
    return out;
}

void ScriptRunner::run(const ScriptCommand& c) {
    using T = ScriptCommand::Type;
    switch (c.type) {
        case T::Wait: break;
        case T::Press: rt_.queueTouch(Phase::Began, c.x, c.y); break;
        case T::Move: rt_.queueTouch(Phase::Moved, c.x, c.y); break;
        case T::Release: rt_.queueTouch(Phase::Ended, c.x, c.y); break;
        case T::Cancel: rt_.queueTouch(Phase::Cancelled, c.x, c.y); break;
        // One command is a full key stroke: down and up are queued together, with no frame between
        // them.
        case T::Key: {
            InputEvent e;
            e.type = InputEvent::Type::Key;
            e.key = c.text;
            e.down = true;
            rt_.queueInput(e);
            e.down = false;
            rt_.queueInput(e);
            break;
        }
        case T::Click: clickAlert(c.button); break;
        case T::Dismiss: dismissAlert(); break;
        case T::Shot: {
            if (!rt_.backend().savePng(rt_.screenshot(), c.text))
                throw std::runtime_error("line " + std::to_string(c.line) + ": cannot write '" + c.text + "'");
            break;
        }
        case T::Dump: {
            std::ofstream f(c.text, std::ios::binary);
            f << dumpState(rt_).dump(2) << "\n";
            // Also catches a file that could not be opened, since writing to a failed stream
            // leaves it failed.
            if (!f) throw std::runtime_error("line " + std::to_string(c.line) + ": cannot write '" + c.text + "'");
            break;
        }
    }
}

int ScriptCommand::waitFrames(double frameMs) const {
    // Rounds up, but lets a hair over a whole frame pass: at 33.333 ms a frame, 50 ms is 1.5
    // frames and gives 2, while 100 ms is 3.00003 and gives 3, not 4.
    return ms >= 0 ? static_cast<int>(ms / frameMs + 0.999) : frames;
}

int ScriptRunner::runUntilWait() {
    while (next_ < commands_.size()) {
        const ScriptCommand& c = commands_[next_++];
        if (c.type == ScriptCommand::Type::Wait) {
            // A wait that comes to no frames is passed over, so a return of 0 can only mean that
            // the script has ended.
            if (const int frames = c.waitFrames(rt_.frameMs()); frames > 0) return frames;
            continue;
        }
        run(c);
    }
    return 0;
}

void runHeadless(Runtime& rt, std::vector<ScriptCommand> commands, int maxFrames) {
    ScriptRunner runner(rt, std::move(commands));
    int frames = 0;
    while (frames < maxFrames && !rt.exitRequested()) {
        // Once the script has ended, the remaining frames run in one go without input. A wait
        // longer than the frames left is cut short by the loop below.
        int wait = runner.finished() ? maxFrames - frames : runner.runUntilWait();
        if (wait == 0) wait = maxFrames - frames;
        for (int i = 0; i < wait && frames < maxFrames && !rt.exitRequested(); ++i, ++frames) rt.step(false);
    }
    // Commands right after the last frame (a closing shot or dump) still run.
    if (!runner.finished() && !rt.exitRequested()) runner.runUntilWait();
    rt.render();
}

}  // namespace eng
