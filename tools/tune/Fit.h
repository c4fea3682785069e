#pragma once

#include <functional>
#include <vector>

#include "tools/tune/Samples.h"

// Fitting the parameters to the games: the evaluation, through a logistic curve, should
// predict each position's result. The loss is the mean squared difference between result and
// prediction, plus a pull of every parameter towards where it started (so that a cell few
// positions reach keeps its hand-made value), minimised by gradient steps.
namespace tune {

struct FitOptions {
    int iterations = 2000;
    double rate = 0.5;    // step size in points
    double ridge = 1e-7;  // pull per point squared of distance from the start
    int threads = 1;
};

// The scale k of the curve 1 / (1 + exp(-k * eval)) that fits the games best with these
// values.
double fit_scale(const std::vector<Sample>& samples, const Layout& layout,
                 const std::vector<double>& values, int threads);

// Mean squared prediction error of the games under these values and this scale.
double loss(const std::vector<Sample>& samples, const Layout& layout,
            const std::vector<double>& values, double k, int threads);

// Moves the values from `start` towards the smallest loss, within the bounds; `progress` is
// called every 100 steps with the step and the loss.
std::vector<double> fit(const std::vector<Sample>& samples, const Layout& layout,
                        const std::vector<double>& start, double k, const FitOptions& options,
                        const std::function<void(int, double)>& progress);

// The same over a few shapes laid on the cells instead of the cells themselves: the cells are
// `start` plus, for each shape, its value times `weights[shape][cell]`. Returns the shapes'
// values.
std::vector<double> fit_shapes(const std::vector<Sample>& samples, const Layout& layout,
                               const std::vector<double>& start,
                               const std::vector<std::vector<double>>& weights, double k,
                               const FitOptions& options,
                               const std::function<void(int, double)>& progress);

}  // namespace tune
