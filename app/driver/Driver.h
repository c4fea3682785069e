#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/Layout.h"
#include "app/driver/Script.h"

namespace platform {
class Director;
class Scene;
}  // namespace platform

namespace app {
class AppContext;
class SceneBase;
}  // namespace app

namespace app::driver {

// Runs a script against the app without a person: it taps, presses keys and checks what the
// screen shows through the same touch and key paths a person uses, and reaches into no
// scene's members. Time is the director's virtual time, stepped frame by frame as fast as
// the machine allows; while the app waits on the outside world (a network answer, the host,
// an engine search) it holds still, so a script reads the same on a slow machine.
class Driver {
  public:
    struct Options {
        // Where "shot" writes, and a failed line's screen as fail-<line>.png; empty: shots fail.
        std::filesystem::path shots;
        bool timings = false;  // add each command's real time to its line
        // Where "hook" reads its answers: the test running the script (standard input).
        std::istream* hookAnswers = nullptr;
    };

    Driver(AppContext& ctx, std::ostream& out, Options options);

    // Runs every line; prints "ok N: line" or "FAIL N: line: why" for each, then the tally.
    // 0 when every line passed. A script with a line that is not a command runs nothing.
    int run(const std::vector<ScriptLine>& script);

    // --- what commands use ------------------------------------------------------------------
    AppContext& ctx() { return ctx_; }
    platform::Director& director();
    std::ostream& out() { return out_; }
    const Options& options() const { return options_; }
    SceneBase* scene();
    VisibleArea visible();
    bool appEnded();

    // One frame of the app; virtual time holds while it waits on the outside world.
    void frame();
    // Lets `seconds` of virtual time pass.
    void pass(double seconds);
    // Frames until `done` holds (true) or `seconds` of virtual time have passed (false).
    bool waitUntil(const std::function<bool()>& done, double seconds);
    // A finger down and up at a point of the design space.
    void tapAt(platform::Vec2 point);
    // A finger put down at `from`, moved evenly to `to` over `seconds` and lifted there.
    void dragAlong(platform::Vec2 from, platform::Vec2 to, double seconds);
    void pressKey(int keyCode);
    // The running scene and its texts, for failure messages.
    std::string describeScreen();

  private:
    std::string shotOfFailure(int line);

    AppContext& ctx_;
    std::ostream& out_;
    Options options_;
    // When the app began to wait on the outside world without time passing, or none.
    std::chrono::steady_clock::time_point holdingSince_{};
    bool holding_ = false;
};

// One command of the script language.
struct Command {
    std::string_view name;   // one or two words: "wait", "tap tag"
    std::string_view usage;  // its arguments, for messages and the README
    int minArgs = 0;
    int maxArgs = 0;
    std::string_view does;
    // Empty when it passed, else why it failed.
    std::string (*run)(Driver& driver, const std::vector<std::string>& args) = nullptr;
};

// Every command, in the order the README lists them. Add a command here.
const std::vector<Command>& commands();
// The command a line names and how many of its words that takes, or null.
const Command* findCommand(const std::vector<std::string>& words, std::size_t* nameWords);

}  // namespace app::driver
