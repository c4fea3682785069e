// Figures of the computer game, on its real scene drawn frame by frame in real time (a hidden
// window on the software renderer):
//  - the time from the user's move to the engine's move on screen, at each level 2..7 (the
//    search, then the 0.8 s pause that lets the user see it come);
//  - the main thread's frame times while the engine thinks at level 7: the scene must keep
//    drawing, every frame under 16 ms.
// The user's moves are random legal moves, so the engine searches from its first reply.
//   engine_game_figures [--moves N] [--size WxH] [--assets DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/AppScenes.h"
#include "app/AppShell.h"
#include "app/core/NodePath.h"
#include "app/core/SceneNames.h"
#include "app/driver/Screen.h"
#include "bench/support/Figures.h"
#include "bench/support/Figures.h"
#include "board/PositionText.h"
#include "board/Rules.h"
#include "match/MatchScenes.h"
#include "match/RobotGame.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Director.h"
#include "platform/http/HttpClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

using tavlon_bench::NoHost;

struct Options {
    int moves = 8;
    int warmup = 2;  // moves played first and not counted
    int width = 540;
    int height = 960;
    std::string assets = TAVLON_ASSET_DIR;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(at, v.size() - 1)];
}

// The app with the computer game on screen, stepped in real time.
class Bench {
  public:
    explicit Bench(const Options& o) {
        platform::DirectorOptions view;
        view.frameWidth = o.width;
        view.frameHeight = o.height;
        view.hiddenWindow = true;
        view.gl = app::AppShell::beforeView(store_);
        director_ = platform::Director::create(view);
        if (!director_) return;
        sound_ = std::make_unique<platform::SoundPlayer>(o.assets);
        shell_ = std::make_unique<app::AppShell>(
            app::AppContext::Parts{*director_, store_, {}, *sound_, host_}, o.assets,
            [](app::Navigator& n) {
                app::registerScenes(n);
                match::registerScenes(n);
            });
        shell_->applicationDidFinishLaunching();
        shell_->context().go(app::scenes::kRobotGame);
        frame();
        last_ = Clock::now();
    }
    ~Bench() {
        shell_.reset();
        platform::HttpClient::destroyInstance();
    }
    bool ok() const { return game() != nullptr; }

    match::RobotGame* game() const {
        return shell_ ? dynamic_cast<match::RobotGame*>(shell_->context().runningScene()) : nullptr;
    }

    // One frame of the time since the last, then a sleep to the next 1/60 s; its work time.
    double frame() {
        const auto began = Clock::now();
        const double dt = std::chrono::duration<double>(began - last_).count();
        last_ = began;
        director_->stepFrame(static_cast<float>(std::min(dt, 0.1)));
        const auto ended = Clock::now();
        const double ms = Ms(ended - began).count();
        std::this_thread::sleep_until(began + std::chrono::microseconds(16667));
        return ms;
    }

    void tapAt(platform::Vec2 point) {
        const platform::Vec2 px = director_->view().designToFrame(point);
        director_->touchBegan(0, px);
        frame();
        director_->touchEnded(0, px);
        frame();
    }
    bool tapTag(int tag) {
        platform::Node* node = app::driver::topmost(
            *game(), app::VisibleArea::of(*director_),
            [tag](platform::Node& n) { return n.tag() == tag && app::driver::isTouchable(n); });
        if (node == nullptr) return false;
        tapAt(app::driver::worldCentre(*node));
        return true;
    }

    // A new game at `level` through the settings dialog, the user playing red.
    bool newGame(int level) {
        for (int i = 0; i < 3 && game()->game().state() != match::GameState::Playing; ++i)
            tapTag(match::RobotGame::kResultOkTag);
        int index = 0;
        while (match::RobotGame::kLevels[index].level != level) ++index;
        return tapTag(match::RobotGame::kNewTag) && tapTag(match::RobotGame::kLevelRowTag) &&
               tapTag(match::RobotGame::kFirstLevelTag + index) &&
               tapTag(match::RobotGame::kSettingsOkTag);
    }

    // The user's move: a random legal one (out of the book at once, so the engine searches),
    // tapped.
    bool userMoves() {
        const app::BoardProbe* board = game()->boardProbe();
        const auto moves = board::legalMoves(board->gridOnShow(), board->sideOnShow());
        if (moves.empty()) return false;
        const board::Move m = moves[random_() % moves.size()];
        tapAt(board->cellCenterInWorld(m.fromCol, m.fromRow));
        tapAt(board->cellCenterInWorld(m.toCol, m.toRow));
        return board->sideOnShow() == board::kBlack;
    }

  private:
    platform::MemoryStore store_;
    NoHost host_;
    std::unique_ptr<platform::SoundPlayer> sound_;
    std::unique_ptr<platform::Director> director_;
    std::unique_ptr<app::AppShell> shell_;
    Clock::time_point last_;
    std::mt19937 random_{2024};
};

struct LevelFigures {
    std::vector<double> moveToDrawn;  // ms from the user's second tap to the reply drawn
    std::vector<double> search;       // ms the worker searched
    std::vector<double> thinkingFrames;
    std::vector<double> waitingFrames;  // the pause before a reply shows: no search runs
};

LevelFigures measure(Bench& b, int level, int moves, int warmup) {
    LevelFigures f;
    if (!b.newGame(level)) {
        std::fprintf(stderr, "could not start a game at level %d\n", level);
        return f;
    }
    for (int m = 0; m < warmup + moves; ++m) {
        const match::MatchController& game = b.game()->game();
        if (game.result() && !b.newGame(level)) break;
        const auto tapped = Clock::now();
        if (!b.userMoves()) break;
        Clock::time_point searchFrom{}, searchTo{};
        // Until the engine's reply is on screen (or the game ended with the user's move).
        while (b.game()->boardProbe()->sideOnShow() == board::kBlack && !game.result()) {
            const bool busy = b.game()->isBusy();
            const double ms = b.frame();
            if (!busy) f.waitingFrames.push_back(ms);
            if (busy) {
                f.thinkingFrames.push_back(ms);
                if (searchFrom == Clock::time_point{}) searchFrom = Clock::now();
            } else if (searchFrom != Clock::time_point{} && searchTo == Clock::time_point{}) {
                searchTo = Clock::now();
            }
        }
        if (game.result() && game.history().size() % 2 == 1) continue;  // the user's move ended it
        if (m < warmup) {
            f.thinkingFrames.clear();
            f.waitingFrames.clear();
            continue;
        }
        f.moveToDrawn.push_back(Ms(Clock::now() - tapped).count());
        if (searchTo != Clock::time_point{}) f.search.push_back(Ms(searchTo - searchFrom).count());
        for (int i = 0; i < 3; ++i) b.frame();
    }
    return f;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--moves" && i + 1 < argc) {
            o.moves = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--size" && i + 1 < argc &&
                   std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) == 2) {
        } else if (a == "--assets" && i + 1 < argc) {
            o.assets = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: engine_game_figures [--moves N] [--size WxH] [--assets DIR]\n");
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) return 2;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Bench bench(o);
    if (!bench.ok()) {
        std::fprintf(stderr, "the computer game did not open\n");
        return 1;
    }
    std::printf(
        "computer game at %dx%d, %d moves per level after %d, real time, software renderer\n",
        o.width, o.height, o.moves, o.warmup);
    std::printf("level  moves  move to reply drawn: median  max (ms)  search: median  max (ms)\n");
    LevelFigures level7;
    for (const auto& choice : match::RobotGame::kLevels) {
        const LevelFigures f = measure(bench, choice.level, o.moves, o.warmup);
        std::printf("%5d  %5zu  %27.0f  %4.0f  %15.0f  %4.0f\n", choice.level, f.moveToDrawn.size(),
                    percentile(f.moveToDrawn, 0.5), percentile(f.moveToDrawn, 1),
                    percentile(f.search, 0.5), percentile(f.search, 1));
        if (choice.level == 7) level7 = f;
    }
    std::printf("(search: the frames the worker was busy, so 0 is under one frame)\n");
    const auto report = [](const char* what, const std::vector<double>& frames) {
        const auto over =
            std::count_if(frames.begin(), frames.end(), [](double ms) { return ms >= 16; });
        std::printf(
            "frames %s: %zu, median %.2f ms, p99 %.2f ms, max %.2f ms, %ld at 16 ms or more\n",
            what, frames.size(), percentile(frames, 0.5), percentile(frames, 0.99),
            percentile(frames, 1), static_cast<long>(over));
        return over;
    };
    const auto over = report("while level 7 thinks", level7.thinkingFrames);
    report("while no search runs (for comparison)", level7.waitingFrames);
    return over == 0 ? 0 : 1;
}
