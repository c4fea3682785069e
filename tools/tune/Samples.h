#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "tools/tune/Layout.h"

// Positions from played games, each with the game's result and the evaluation split into the
// part the parameters move and the part they do not.
namespace tune {

struct GameRecord {
    std::vector<std::string> moves;  // coordinate moves from the start position
    double result = 0.5;             // for red: 1 win, 0.5 draw, 0 loss
};

// Games as the match runner writes them (PGN with a Result tag and coordinate moves); games
// without a decisive or drawn result are left out.
std::vector<GameRecord> read_games(std::istream& in);

// One piece's share of the evaluation: which cell of which tables it reads, for which side.
struct PieceCell {
    std::uint8_t kind;  // engine kind without colour: 2..7 (the general reads a fixed table)
    std::uint8_t row;   // grid row 0..9 of the table the piece reads (black's turned)
    std::uint8_t file;  // grid file 0..8
    std::int8_t sign;   // +1 red, -1 black
};

struct Sample {
    float result;           // for red
    float constant;         // evaluation for red with every parameter's share taken out
    std::uint8_t mid, end;  // phase weights (sum 66)
    std::uint8_t tr, tb;    // threat levels against black and against red (0..8)
    std::vector<PieceCell> pieces;
};

struct SampleOptions {
    int skipPlies = 12;  // the openings come from master games: their first plies are not ours
    int every = 1;       // every n-th position of a game
    int threads = 1;
};

// The quiet positions of the games (not in check, the capture search agrees with the static
// evaluation), with their shares worked out from the current tables.
std::vector<Sample> make_samples(const std::vector<GameRecord>& games, const Layout& layout,
                                 const SampleOptions& options);

// The evaluation for red that the linear model gives a sample with these parameter values.
double model_eval(const Sample& s, const Layout& layout, const std::vector<double>& values);

// Adds `weight` times the derivative of model_eval by each parameter to `gradient`.
void add_gradient(const Sample& s, const Layout& layout, double weight,
                  std::vector<double>& gradient);

}  // namespace tune
