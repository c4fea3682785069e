#pragma once

#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace match {

// One side of a match: the command that starts the engine and the go command it is given.
struct Player {
    std::string name;
    std::vector<std::string> command;
    std::string go = "go level 3";
    std::vector<std::string> setup;  // sent once after the handshake ("setoption ...")
};

struct Settings {
    Player first;
    Player second;
    int games = 200;
    int concurrency = 4;
    int maxPlies = 300;  // a longer game is a draw
    int openingMin = 8;  // plies taken from a real game to start from
    int openingMax = 12;
    int moveTimeoutMs = 120000;
    unsigned seed = 1;
    std::string openingsFile;
    std::string pgnFile = "match.pgn";
};

// Result of one game from red's point of view.
enum class Outcome { RedWins, BlackWins, Draw };

struct Game {
    int round = 0;
    bool firstIsRed = true;
    std::vector<std::string> opening;  // moves from the start position
    std::vector<std::string> moves;    // all moves, the opening included
    Outcome outcome = Outcome::Draw;
    std::string termination;
};

// The Elo difference of a score fraction, and the half width of its 95% interval.
struct EloEstimate {
    double elo = 0;
    double margin = 0;
    bool lowerBound = false;  // a clean sweep: elo is only the 95% bound, margin is 0
};
EloEstimate estimate_elo(int wins, int draws, int losses);

// Writes the games as PGN with coordinate moves; the file is replaced atomically.
bool write_pgn(const std::string& path, const Settings& settings, const std::vector<Game>& games);

// Runs the whole match and prints the tally; returns the process exit code.
int run_match(const Settings& settings);

}  // namespace match
