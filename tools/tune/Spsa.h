#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/tune/Layout.h"

// Tuning by play (simultaneous perturbation stochastic approximation): every step moves all
// parameters at once a random +c or -c, plays a pair of games (same opening, each side once)
// between the two perturbed sets, and steps the parameters towards the set that scored more.
// The parameters are a few explainable shapes laid over the tables: a piece's value, how
// much it gains as it advances, how much it prefers the central files.
namespace tune {

struct Shape {
    std::string name;
    TableId table;
    // Weight of the shape on a cell (grid row 0..9 from the top, file class 0..4 towards the
    // centre): the cell changes by the parameter times the weight.
    double (*weight)(int row, int file);
    double c_end;  // perturbation at the end of the run, in points
};

// The shapes the tuner moves.
const std::vector<Shape>& shapes();

// The tables with each shape's parameter added over its table's free cells, rounded and
// kept within the cells' bounds.
std::array<Grid, TABLE_COUNT> shaped_grids(const Layout& layout, const std::vector<double>& theta);

struct SpsaOptions {
    int iterations = 10000;  // game pairs
    int threads = 1;
    long long nodes = 40000;
    double r_end = 0.002;  // step size at the end, relative to c_end squared
    double alpha = 0.602;
    double gamma = 0.101;
    int maxPlies = 300;
    unsigned seed = 1;
    int reportEvery = 200;  // pairs between reports
};

struct SpsaReport {
    int iteration;
    std::vector<double> theta;
    double pairScore;  // mean score of the plus side over the last report interval
};

// Runs the tuner from theta = 0 (the current tables) and returns the final parameters.
std::vector<double> run_spsa(const Layout& layout,
                             const std::vector<std::vector<std::string>>& openings,
                             const SpsaOptions& options,
                             const std::function<void(const SpsaReport&)>& report);

}  // namespace tune
