/*
 * Plays a parsed script against the running app and reports how each line went. run checks the
 * whole script first, then hands each line to its command, which works back through the driver to
 * tap, drag, press keys or wait. Those helpers queue input or watch a condition and let frame move
 * the app on, the one place here that steps the director. The hold state kept between frames
 * decides whether a step carries virtual time or none.
 */
#include "app/driver/Driver.h"

#include <ostream>
#include <thread>

#include "app/core/AppContext.h"
#include "app/core/SceneBase.h"
#include "app/driver/Screen.h"
#include "platform/core/Director.h"
#include "platform/core/Input.h"

namespace app::driver {
namespace {

using Clock = std::chrono::steady_clock;

// However long the outside world takes, time moves on after this (a request that never
// ends must still let the app's own time-outs and the script's waits run out).
constexpr auto kLongestHold = std::chrono::seconds(30);
// Real time slept between zero-length steps, so that a hold does not spin the processor.
constexpr auto kHoldPoll = std::chrono::milliseconds(1);

}  // namespace

Driver::Driver(AppContext& ctx, std::ostream& out, Options options)
    : ctx_(ctx), out_(out), options_(std::move(options)) {}

platform::Director& Driver::director() {
    return ctx_.director();
}

SceneBase* Driver::scene() {
    return ctx_.runningScene();
}

VisibleArea Driver::visible() {
    return VisibleArea::of(director());
}

bool Driver::appEnded() {
    return director().hasEnded();
}

// The first waiting frame notes the real time, and until kLongestHold has gone by each call steps
// by 0. After that the flag stays set, so later frames carry time although the app still waits.
// Only a frame that finds the app no longer waiting clears the flag and gives the next wait a full
// 30 seconds.
void Driver::frame() {
    if (appEnded()) {
        director().stepFrame(0);  // tears the scene down once
        return;
    }
    if (ctx_.waitingForOutside()) {
        const auto now = Clock::now();
        if (!holding_) {
            holding_ = true;
            holdingSince_ = now;
        }
        // Measured on the real clock, since virtual time stands still during a hold and could
        // never reach a limit.
        if (now - holdingSince_ < kLongestHold) {
            std::this_thread::sleep_for(kHoldPoll);
            director().stepFrame(0);  // delivers what arrived; no time passes
            return;
        }
    } else {
        holding_ = false;
    }
    director().stepFrame(static_cast<float>(director().animationInterval()));
}

void Driver::pass(double seconds) {
    // Time passes in whole frames, so the end can overshoot by part of one. The small slack below
    // keeps a sum that rounds just short of the target from costing an extra frame.
    const double until = director().virtualTime() + seconds;
    while (director().virtualTime() + 1e-9 < until && !appEnded()) frame();
}

// The condition is tested before any frame runs, so one that already holds costs no time and a
// wait of 0 seconds still gets its check.
bool Driver::waitUntil(const std::function<bool()>& done, double seconds) {
    const double until = director().virtualTime() + seconds;
    while (!done()) {
        // This asks `done` again with no frame in between, so a predicate must not count its own
        // calls.
        if (appEnded() || director().virtualTime() >= until) return done();
        frame();
    }
    return true;
}

// Down and up each get their own frame, so the app handles the press before the release. The pixel
// is worked out once, which keeps the finger in place even if the press changes the view.
void Driver::tapAt(platform::Vec2 point) {
    const platform::Vec2 pixel = director().view().designToFrame(point);
    director().touchBegan(0, pixel);
    frame();
    director().touchEnded(0, pixel);
    frame();
}

void Driver::dragAlong(platform::Vec2 from, platform::Vec2 to, double seconds) {
    const platform::View& view = director().view();
    director().touchBegan(0, view.designToFrame(from));
    frame();
    const double start = director().virtualTime();
    for (;;) {
        // Progress follows virtual time, so the finger rests while a hold lasts. With `seconds`
        // 0.5 and 0.125 passed, t is 0.25 and the finger is a quarter of the way along. A duration
        // of 0 gives t = 1, a single move straight to the end.
        const double t = seconds > 0 ? (director().virtualTime() - start) / seconds : 1;
        const float k = static_cast<float>(t < 1 ? t : 1);
        director().touchMoved(0, view.designToFrame(from + (to - from) * k));
        frame();
        // Tested after the move is sent, so a move exactly at `to` reaches the app before the
        // finger lifts.
        if (t >= 1 || appEnded()) break;
    }
    director().touchEnded(0, view.designToFrame(to));
    frame();
}

void Driver::pressKey(int keyCode) {
    director().keyPressed(keyCode);
    frame();
    director().keyReleased(keyCode);
    frame();
}

std::string Driver::describeScreen() {
    if (appEnded()) return "the app has ended";
    SceneBase* running = scene();
    std::string text = "on screen: ";
    text += running ? std::string(running->className()) : std::string("no scene");
    const auto texts = running ? textsOnScreen(*running, visible()) : std::vector<std::string>{};
    constexpr std::size_t kMostTexts = 12;
    // Counted in bytes, not characters, hence the care when cutting.
    constexpr std::size_t kLongestText = 40;
    for (std::size_t i = 0; i < texts.size() && i < kMostTexts; ++i) {
        std::string shown = texts[i];
        for (char& c : shown)
            if (c == '\n') c = ' ';
        // A UTF-8 byte of the form 10xxxxxx continues a character. If a two-byte letter fills
        // bytes 39 and 40, the cut steps back from 40 to 39 and drops the letter whole.
        if (shown.size() > kLongestText) {
            // Cut between characters, not inside one.
            std::size_t cut = kLongestText;
            while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
            shown = shown.substr(0, cut) + "…";
        }
        text += i == 0 ? " with \"" : ", \"";
        text += shown + "\"";
    }
    if (texts.size() > kMostTexts) text += ", …";
    return text;
}

std::string Driver::shotOfFailure(int line) {
    // What the screen showed when a line failed, for whoever reads the report later.
    if (options_.shots.empty() || appEnded()) return {};
    const std::string name = "fail-" + std::to_string(line) + ".png";
    // A directory that cannot be made only costs the picture: the save then fails, the suffix
    // stays empty and the line's own failure is still reported.
    std::error_code ignored;
    std::filesystem::create_directories(options_.shots, ignored);
    return director().saveScreenshot((options_.shots / name).string()) ? " (" + name + ")" : "";
}

int Driver::run(const std::vector<ScriptLine>& script) {
    // Every line must name a command with the right number of arguments before any runs.
    int bad = 0;
    for (const ScriptLine& line : script) {
        std::size_t nameWords = 0;
        const Command* command = findCommand(line.words, &nameWords);
        // A line of three words that starts with a two-word name such as "tap tag" leaves one
        // argument.
        const int args = static_cast<int>(line.words.size() - nameWords);
        std::string why;
        if (command == nullptr) {
            why = "no such command";
        } else if (args < command->minArgs || args > command->maxArgs) {
            why = "usage: " + std::string(command->name) + " " + std::string(command->usage);
        }
        if (!why.empty()) {
            ++bad;
            out_ << "FAIL " << line.number << ": " << line.text << ": " << why << "\n";
        }
    }
    // Leaving before the first frame keeps the app untouched, and the loop above has by now listed
    // every bad line, not just the first.
    if (bad > 0) {
        out_ << "script: 0 ok, " << bad << " failed (not run)\n";
        return 1;
    }

    // The first scene is on screen before the first command looks at it.
    frame();
    int passed = 0, failed = 0;
    for (const ScriptLine& line : script) {
        std::size_t nameWords = 0;
        // Not checked for null: the first pass has already turned away scripts with unknown names.
        const Command* command = findCommand(line.words, &nameWords);
        const std::vector<std::string> args(line.words.begin() + static_cast<long>(nameWords),
                                            line.words.end());
        const auto started = Clock::now();
        std::string why;
        // Once the app has ended, each remaining line fails without running, except expect-exit,
        // which has to run in that state.
        if (appEnded() && command->name != "expect-exit") {
            why = "the app has ended";
        } else {
            why = command->run(*this, args);
        }
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        // Taken before the line is printed because the picture's name goes into it, and after the
        // timing so that saving does not count.
        if (!why.empty()) why += shotOfFailure(line.number);
        out_ << (why.empty() ? "ok " : "FAIL ") << line.number << ": " << line.text;
        if (!why.empty()) out_ << ": " << why;
        if (options_.timings) out_ << " (" << ms << " ms)";
        // Flushed per line, so the results so far survive if a later command hangs or crashes.
        out_ << "\n" << std::flush;
        (why.empty() ? passed : failed) += 1;
    }
    out_ << "script: " << passed << " ok, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace app::driver
