/*
 * Plays a match between two engine programs and reports the score and Elo difference. run_match
 * assigns openings to games, then starts worker threads that each own a pair of engine processes
 * and take game numbers from a shared atomic counter. In play, the side to move gets the whole
 * move list, its reply is checked against the board rules, and the referee is asked for a ruling
 * before the next move. Results go into a tally, a list of finished games and the PGN file, shared
 * by the workers under one mutex.
 */
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "bench/match/Match.h"
#include "bench/match/Referee.h"
#include "board/PositionText.h"
#include "board/Rules.h"
#include "tools/engine/ChildProcess.h"
#include "tools/engine/Openings.h"

namespace match {

namespace {

// Applies to each handshake wait separately, so an engine that misses ucci, answers uci late and
// then has setup commands can take about 30 seconds to become ready.
constexpr int kHandshakeMs = 10000;

// One engine process, spoken to in UCCI or, if it does not answer that, in UCI.
class Engine {
  public:
    explicit Engine(const Player& player) : player_(player), process_(player.command) {
        std::string line;
        if (!process_.running()) return;
        process_.send("ucci");
        ready_ = process_.waitFor("ucciok", line, kHandshakeMs);
        if (!ready_) {
            process_.send("uci");
            ready_ = process_.waitFor("uciok", line, kHandshakeMs);
        }
        // Without setup commands the handshake answer alone makes the engine ready. With them,
        // readyok must also arrive before any position is sent.
        if (!ready_ || player.setup.empty()) return;
        for (const std::string& command : player.setup) process_.send(command);
        process_.send("isready");
        ready_ = process_.waitFor("readyok", line, kHandshakeMs);
    }
    ~Engine() {
        process_.send("quit");
        process_.close(2000);
    }

    bool ready() const { return ready_; }

    // The engine's move after `moves` from the start, or empty when it gave none in time.
    std::string move(const std::vector<std::string>& moves, int timeoutMs) {
        std::string position = "position startpos";
        if (!moves.empty()) position += " moves";
        for (const std::string& m : moves) position += " " + m;
        std::string line;
        if (!process_.send(position) || !process_.send(player_.go)) return {};
        // A usable reply has at least 13 characters: "bestmove " takes 9 and the move 4, so
        // "bestmove h2e2 ponder h9g7" yields "h2e2". A shorter line, a timeout or a failed send
        // gives an empty string, which play scores as a loss.
        if (!process_.waitFor("bestmove", line, timeoutMs) || line.size() < 13) return {};
        return line.substr(9, 4);
    }

  private:
    const Player& player_;
    tools::ChildProcess process_;
    bool ready_ = false;
};

bool apply(board::Rules& rules, const std::string& text) {
    const auto move = board::parseMove(text);
    return move && rules.move(move->fromCol, move->fromRow, move->toCol, move->toRow);
}

Game play(Game game, Engine& first, Engine& second, Referee& referee, const Settings& settings) {
    auto start = board::parseFen("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w");
    board::BoardGrid grid = start->grid;
    int turn = start->turn;
    board::Rules rules(grid, turn);
    for (const std::string& m : game.opening) apply(rules, m);
    game.moves = game.opening;
    for (;;) {
        // The ruling comes before the cap, so a game decided on its last allowed ply keeps its
        // real result. The cap counts opening plies too, since moves starts as a copy of the
        // opening.
        if (auto ruling = referee.judge(game.moves)) {
            game.outcome = ruling->first;
            game.termination = ruling->second;
            return game;
        }
        if (static_cast<int>(game.moves.size()) >= settings.maxPlies) {
            game.outcome = Outcome::Draw;
            game.termination = "move cap";
            return game;
        }
        const bool redToMove = game.moves.size() % 2 == 0;
        // Red moves at even ply counts. With 8 plies played and firstIsRed false, redToMove is
        // true, the two differ, and second moves.
        Engine& mover = (redToMove == game.firstIsRed) ? first : second;
        const std::string m = mover.move(game.moves, settings.moveTimeoutMs);
        if (m.empty() || !apply(rules, m)) {
            game.outcome = redToMove ? Outcome::BlackWins : Outcome::RedWins;
            game.termination = m.empty() ? "no move in time" : "illegal move " + m;
            return game;
        }
        game.moves.push_back(m);
    }
}

// +1 when the first player won, -1 when it lost, 0 for a draw.
int first_score(const Game& game) {
    if (game.outcome == Outcome::Draw) return 0;
    const bool redWon = game.outcome == Outcome::RedWins;
    return redWon == game.firstIsRed ? 1 : -1;
}

}  // namespace

int run_match(const Settings& settings) {
    // Two games share an opening, rounded up: 5 games ask for 3. If fewer come back, the modulo
    // below reuses them from the start.
    const auto openings =
        tools::read_openings(settings.openingsFile, (settings.games + 1) / 2, settings.openingMin,
                             settings.openingMax, settings.seed);
    if (openings.empty()) {
        std::fprintf(stderr, "match: no openings read from %s\n", settings.openingsFile.c_str());
        return 2;
    }
    // Each opening is played twice, once with each colour, so that neither side gets the
    // better opening more often.
    std::vector<Game> games(static_cast<std::size_t>(settings.games));
    for (int i = 0; i < settings.games; ++i) {
        games[i].round = i + 1;
        games[i].firstIsRed = i % 2 == 0;
        games[i].opening = openings[static_cast<std::size_t>(i / 2) % openings.size()];
    }
    Referee referee;
    std::atomic<int> next{0};
    std::atomic<bool> broken{false};
    std::mutex printMutex;
    int tally[3] = {0, 0, 0};  // wins, draws, losses of the first player
    std::vector<Game> finished;
    auto worker = [&] {
        Engine first(settings.first);
        Engine second(settings.second);
        if (!first.ready() || !second.ready()) {
            broken = true;
            return;
        }
        // next++ gives an index to one worker only, so games[i] needs no lock; the vector is not
        // resized while the threads run.
        for (int i; (i = next++) < settings.games;) {
            games[i] = play(games[i], first, second, referee, settings);
            const int score = first_score(games[i]);
            // Held to the end of the loop body, so that tally, finished and the temporary PGN file
            // are touched by one worker at a time. finished grows in order of completion, not of
            // round.
            std::lock_guard lock(printMutex);
            ++tally[score == 1 ? 0 : score == 0 ? 1 : 2];
            finished.push_back(games[i]);
            const char* verdict = score == 1 ? "first wins" : score == 0 ? "draw" : "second wins";
            const EloEstimate elo = estimate_elo(tally[0], tally[1], tally[2]);
            std::fprintf(
                stderr,
                "game %d (%s red): %s, %s after %zu plies; +%d =%d -%d, Elo %s%+.0f +/- %.0f\n",
                games[i].round, games[i].firstIsRed ? "first" : "second", verdict,
                games[i].termination.c_str(), games[i].moves.size(), tally[0], tally[1], tally[2],
                elo.lowerBound ? "beyond " : "", elo.elo, elo.margin);
            // The file always holds every finished game, so a match cut short keeps them.
            write_pgn(settings.pgnFile, settings, finished);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < settings.concurrency; ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();
    if (broken) {
        std::fprintf(stderr, "match: an engine did not start or answer the handshake\n");
        return 2;
    }
    const EloEstimate elo = estimate_elo(tally[0], tally[1], tally[2]);
    std::printf("%s vs %s: %d games, +%d =%d -%d, score %.1f%%, Elo %s%+.0f +/- %.0f\n",
                settings.first.name.c_str(), settings.second.name.c_str(), settings.games, tally[0],
                tally[1], tally[2], 100.0 * (tally[0] + 0.5 * tally[1]) / settings.games,
                elo.lowerBound ? "beyond " : "", elo.elo, elo.margin);
    if (!write_pgn(settings.pgnFile, settings, finished)) {
        std::fprintf(stderr, "match: could not write %s\n", settings.pgnFile.c_str());
        return 1;
    }
    return 0;
}

}  // namespace match
