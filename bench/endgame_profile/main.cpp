// endgame_profile [--db FILE] [--jobs N] [--plies N] [--level N] [--pid P] [--limit N]
//                 [--shortest N]
// The difficulty profile of the puzzle collections: the engine, at the level the play scene
// uses for its side, plays every puzzle for the user from the puzzle's position, through the
// same match controller the scene owns (the same rulings, the same engine for the other side),
// and the outcome is held against what the book says (a win where it must be won, a draw or
// better where a draw is enough). Prints a line per collection, the shortest wins of each
// (puzzles a journey can solve in a few moves), and the time taken. Asserts nothing.
//
// The engine's state is process-wide, so puzzles are shared out over --jobs processes.
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/PositionText.h"
#include "endgame/Outcome.h"
#include "engine/AIModel.h"
#include "match/AIModelEngine.h"
#include "match/MatchController.h"

namespace {

struct Options {
    std::string db = TAVLON_JOURNEY_DB;
    int jobs = 4;
    int plies = 160;  // a game not over by then counts as not won
    int level = 6;    // the play scene's level
    int pid = 0;      // 0: every collection
    int limit = 0;    // puzzles per collection; 0 = all
    int shortest = 5;
};

struct Level {
    int id = 0;
    int pid = 0;
    int level = 0;
    int target = 0;
    std::string name;
    std::string fen;
};

enum class Result { Won, Drawn, Lost, Open, Refused };

struct Played {
    int id = 0;
    Result result = Result::Open;
    int plies = 0;
    double seconds = 0;
};

std::vector<Level> readLevels(const Options& o) {
    std::vector<Level> levels;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(o.db.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", o.db.c_str());
        sqlite3_close(db);
        return levels;
    }
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "SELECT id, pid, level, target, name, fen FROM endgame_levels "
        "WHERE (?1 = 0 OR pid = ?1) AND (?2 = 0 OR level <= ?2) ORDER BY pid, level";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int(st, 1, o.pid);
        sqlite3_bind_int(st, 2, o.limit);
        while (sqlite3_step(st) == SQLITE_ROW) {
            Level l;
            l.id = sqlite3_column_int(st, 0);
            l.pid = sqlite3_column_int(st, 1);
            l.level = sqlite3_column_int(st, 2);
            l.target = sqlite3_column_int(st, 3);
            l.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
            l.fen = reinterpret_cast<const char*>(sqlite3_column_text(st, 5));
            levels.push_back(std::move(l));
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return levels;
}

// A view that shows nothing and remembers the end.
class Quiet final : public match::MatchView {
  public:
    void showPosition(const board::BoardGrid&, int) override {}
    void showMarkers(const match::Markers&) override {}
    void showTurn(int) override {}
    void showThinking(bool) override {}
    void playSound(match::MoveSound) override {}
    void showResult(const match::GameEnd&) override {}
    void showEngineTrouble(std::string_view) override { trouble = true; }
    bool trouble = false;
};

// One puzzle: the user's moves are the engine's own choices at the level, tapped into the
// controller as the scripted driver taps them; the controller answers with its own engine.
Played play(const Level& l, const Options& o, engine::AIModel& user) {
    const auto started = std::chrono::steady_clock::now();
    Played out;
    out.id = l.id;
    const auto position = board::parseFen(l.fen);
    if (!position) {
        out.result = Result::Refused;
        return out;
    }
    Quiet view;
    match::MatchController game(std::make_unique<match::AIModelEngine>(), view);
    game.setMuted(true);
    game.NewRound({position->grid, position->turn, position->turn, o.level});
    user.setMyLevel(o.level);
    const int side = position->turn;
    while (!game.result() && !view.trouble && static_cast<int>(game.history().size()) < o.plies) {
        if (game.sideToMove() != side) {
            // The controller's own search and its pause before the answer shows.
            while (game.isSearching()) std::this_thread::sleep_for(std::chrono::microseconds(200));
            game.advance(1.0);
            continue;
        }
        if (user.position(game.GetFen()) != 1) break;
        const engine::Move90 m = user.golevel();
        if (m <= 0) break;
        const int from = m / 256, to = m % 256;
        game.tapCell(from % 9, from / 9);
        if (game.tapCell(to % 9, to / 9) <= 0) break;
    }
    out.plies = static_cast<int>(game.history().size());
    if (const auto& end = game.result()) {
        out.result = !end->winner           ? Result::Drawn
                     : *end->winner == side ? Result::Won
                                            : Result::Lost;
    }
    game.leave();
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return out;
}

// The worker processes: job k plays puzzles k, k + jobs, ... and writes a line per puzzle.
std::vector<Played> playAll(const std::vector<Level>& levels, const Options& o) {
    struct Job {
        pid_t pid;
        int from;
        std::string pending;  // what came after the last whole line
    };
    std::vector<Job> jobs;
    for (int k = 0; k < o.jobs; ++k) {
        int fds[2];
        if (pipe(fds) != 0) break;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            // The search's progress lines go to standard output; nobody reads them here.
            if (std::freopen("/dev/null", "w", stdout) == nullptr) std::_Exit(1);
            FILE* to = fdopen(fds[1], "w");
            auto user = engine::AIModel::initAIModel();
            for (std::size_t i = static_cast<std::size_t>(k); i < levels.size();
                 i += static_cast<std::size_t>(o.jobs)) {
                const Played p = play(levels[i], o, *user);
                std::fprintf(to, "%d %d %d %.3f\n", p.id, static_cast<int>(p.result), p.plies,
                             p.seconds);
                std::fflush(to);
            }
            std::fclose(to);
            std::_Exit(0);
        }
        close(fds[1]);
        jobs.push_back({child, fds[0], {}});
    }
    // Lines are read from whichever job has one, so progress shows as it is made.
    std::vector<Played> played;
    std::vector<pollfd> fds;
    for (const Job& j : jobs) fds.push_back({j.from, POLLIN, 0});
    std::size_t open = jobs.size();
    while (open > 0 && poll(fds.data(), fds.size(), -1) > 0) {
        for (std::size_t k = 0; k < jobs.size(); ++k) {
            if (fds[k].fd < 0 || (fds[k].revents & (POLLIN | POLLHUP)) == 0) continue;
            char chunk[4096];
            const ssize_t n = read(fds[k].fd, chunk, sizeof chunk);
            if (n <= 0) {
                close(fds[k].fd);
                waitpid(jobs[k].pid, nullptr, 0);
                fds[k].fd = -1;
                --open;
                continue;
            }
            std::string& text = jobs[k].pending;
            text.append(chunk, static_cast<std::size_t>(n));
            for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n')) {
                Played p;
                int result = 0;
                if (std::sscanf(text.c_str(), "%d %d %d %lf", &p.id, &result, &p.plies,
                                &p.seconds) == 4) {
                    p.result = static_cast<Result>(result);
                    played.push_back(p);
                    if (played.size() % 50 == 0)
                        std::fprintf(stderr, "%zu of %zu puzzles\n", played.size(), levels.size());
                }
                text.erase(0, end + 1);
            }
        }
    }
    return played;
}

bool asTheBookSays(const Level& l, Result r) {
    const endgame::Goal goal = l.target == 1 ? endgame::Goal::Win : endgame::Goal::Draw;
    return r == Result::Won || (goal == endgame::Goal::Draw && r == Result::Drawn);
}

void report(const std::vector<Level>& levels, const std::vector<Played>& played, const Options& o,
            double wall) {
    std::map<int, Played> byId;
    for (const Played& p : played) byId[p.id] = p;
    const std::map<int, const char*> names = {{1, "适情雅趣"}, {2, "实用残局"}, {3, "车马专题"},
                                              {4, "残局江湖"}, {5, "残局宝典"}, {6, "精妙残局"}};
    std::printf("level %d for both sides, at most %d plies, %zu puzzles, %d jobs, %.0f s\n",
                o.level, o.plies, levels.size(), o.jobs, wall);
    std::printf("%-4s %-10s %6s %7s %6s %6s %6s %6s %6s %9s %9s\n", "pid", "collection", "levels",
                "as-book", "won", "drawn", "lost", "open", "bad", "win-plies", "s/level");
    struct Tally {
        int n = 0, book = 0, won = 0, drawn = 0, lost = 0, open = 0, bad = 0, winPlies = 0;
        double seconds = 0;
        int mustWin = 0, mustWinWon = 0, drawEnough = 0, drawEnoughMet = 0;
        std::vector<std::pair<int, const Level*>> wins;
    };
    std::map<int, Tally> tallies;
    Tally all;
    for (const Level& l : levels) {
        const auto it = byId.find(l.id);
        if (it == byId.end()) continue;
        const Played& p = it->second;
        for (Tally* t : {&tallies[l.pid], &all}) {
            ++t->n;
            t->seconds += p.seconds;
            const bool book = asTheBookSays(l, p.result);
            t->book += book ? 1 : 0;
            (l.target == 1 ? t->mustWin : t->drawEnough) += 1;
            (l.target == 1 ? t->mustWinWon : t->drawEnoughMet) += book ? 1 : 0;
            switch (p.result) {
                case Result::Won:
                    ++t->won;
                    t->winPlies += p.plies;
                    t->wins.push_back({p.plies, &l});
                    break;
                case Result::Drawn:
                    ++t->drawn;
                    break;
                case Result::Lost:
                    ++t->lost;
                    break;
                case Result::Open:
                    ++t->open;
                    break;
                case Result::Refused:
                    ++t->bad;
                    break;
            }
        }
    }
    const auto line = [](const char* pid, const char* name, const Tally& t) {
        std::printf("%-4s %-10s %6d %7d %6d %6d %6d %6d %6d %9.1f %9.2f\n", pid, name, t.n, t.book,
                    t.won, t.drawn, t.lost, t.open, t.bad,
                    t.won > 0 ? static_cast<double>(t.winPlies) / t.won : 0.0,
                    t.n > 0 ? t.seconds / t.n : 0.0);
    };
    for (auto& [pid, t] : tallies) {
        const auto name = names.find(pid);
        line(std::to_string(pid).c_str(), name != names.end() ? name->second : "?", t);
    }
    line("all", "", all);
    std::printf("must be won: %d of %d won; a draw is enough: %d of %d drawn or won\n",
                all.mustWinWon, all.mustWin, all.drawEnoughMet, all.drawEnough);
    for (auto& [pid, t] : tallies) {
        std::sort(t.wins.begin(), t.wins.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second->level < b.second->level;
        });
        std::printf("shortest wins in %d:", pid);
        for (int i = 0; i < o.shortest && i < static_cast<int>(t.wins.size()); ++i)
            std::printf(" level %d (id %d, %d plies)", t.wins[i].second->level,
                        t.wins[i].second->id, t.wins[i].first);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const char* v = argv[i + 1];
        if (a == "--db")
            o.db = v;
        else if (a == "--jobs")
            o.jobs = std::max(1, std::atoi(v));
        else if (a == "--plies")
            o.plies = std::max(1, std::atoi(v));
        else if (a == "--level")
            o.level = std::clamp(std::atoi(v), engine::MIN_LEVEL, engine::MAX_LEVEL);
        else if (a == "--pid")
            o.pid = std::atoi(v);
        else if (a == "--limit")
            o.limit = std::atoi(v);
        else if (a == "--shortest")
            o.shortest = std::atoi(v);
        else {
            std::fprintf(stderr,
                         "usage: endgame_profile [--db FILE] [--jobs N] [--plies N] [--level N] "
                         "[--pid P] [--limit N] [--shortest N]\n");
            return 2;
        }
    }
    const std::vector<Level> levels = readLevels(o);
    if (levels.empty()) {
        std::fprintf(stderr, "no puzzles in %s (build the journeys' seed library, or pass --db)\n",
                     o.db.c_str());
        return 1;
    }
    const auto started = std::chrono::steady_clock::now();
    const std::vector<Played> played = playAll(levels, o);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    report(levels, played, o, wall);
    return played.size() == levels.size() ? 0 : 1;
}
