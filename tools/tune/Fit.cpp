/*
 * Fits evaluation parameters to game results by gradient descent. `pass` does the work over the
 * samples: `loss` takes only the error from it, and `fit_scale` calls `loss` to search for k.
 * `fit` and `fit_shapes` also take the gradient and feed it to Adam, the first moving each
 * parameter, the second only one factor per shape. Both hold k fixed, so it must be chosen before
 * they run.
 */
#include "tools/tune/Fit.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace tune {

namespace {

// Turns an evaluation of any size into an expected result from 0 to 1: 0 gives 0.5, and 200 at k =
// 0.005 gives about 0.73.
double sigmoid(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

struct Pass {
    double loss = 0;
    std::vector<double> gradient;
};

// One pass over the samples, split over threads: the summed loss and, when asked, the
// summed gradient of the loss.
Pass pass(const std::vector<Sample>& samples, const Layout& layout,
          const std::vector<double>& values, double k, int threads, bool gradient) {
    const std::size_t n = samples.size();
    const std::size_t parts = static_cast<std::size_t>(std::max(1, threads));
    // Sized before the threads start, so the references into it stay valid. Each thread writes
    // only its own entry, which is why no lock is needed.
    std::vector<Pass> partial(parts);
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < parts; ++t) {
        pool.emplace_back([&, t] {
            Pass& mine = partial[t];
            if (gradient) mine.gradient.assign(values.size(), 0.0);
            // Threads take samples in turn: with 10 samples and 4 threads, thread 1 gets 1, 5 and
            // 9.
            for (std::size_t i = t; i < n; i += parts) {
                const Sample& s = samples[i];
                const double p = sigmoid(k * model_eval(s, layout, values));
                const double error = s.result - p;
                mine.loss += error * error;
                // Chain rule: the factor is the derivative of the squared error by the evaluation.
                // For result 1, p = 0.5 and k = 0.01 it is -0.0025; negative, so a descent step
                // raises the evaluation.
                if (gradient)
                    add_gradient(s, layout, -2.0 * error * p * (1 - p) * k, mine.gradient);
            }
        });
    }
    for (std::thread& t : pool) t.join();
    Pass total;
    // Left empty when no gradient was asked for, so the inner loop below does not index the
    // threads' empty vectors.
    total.gradient.assign(gradient ? values.size() : 0, 0.0);
    for (const Pass& p : partial) {
        total.loss += p.loss;
        for (std::size_t i = 0; i < total.gradient.size(); ++i) total.gradient[i] += p.gradient[i];
    }
    return total;
}

}  // namespace

double loss(const std::vector<Sample>& samples, const Layout& layout,
            const std::vector<double>& values, double k, int threads) {
    if (samples.empty()) return 0;
    return pass(samples, layout, values, k, threads, false).loss /
           static_cast<double>(samples.size());
}

double fit_scale(const std::vector<Sample>& samples, const Layout& layout,
                 const std::vector<double>& values, int threads) {
    // The loss is smooth and has one minimum in k: golden-section search.
    double a = 0.0005;
    double b = 0.05;
    // About 0.618, for which 1 - g = g * g. One old inner point therefore falls where the narrowed
    // interval needs it, and a round costs one new loss, not two. The first points are about
    // 0.0194 and 0.0311.
    const double g = (std::sqrt(5.0) - 1) / 2;
    double c = b - g * (b - a);
    double d = a + g * (b - a);
    double fc = loss(samples, layout, values, c, threads);
    double fd = loss(samples, layout, values, d, threads);
    // Each round keeps 0.618 of the interval; after 40 its width is about 2e-10.
    for (int i = 0; i < 40; ++i) {
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - g * (b - a);
            fc = loss(samples, layout, values, c, threads);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + g * (b - a);
            fd = loss(samples, layout, values, d, threads);
        }
    }
    return (a + b) / 2;
}

namespace {

// One Adam step on `values` (Adam: each value's step follows its own running mean and spread
// of gradients, so values that few positions reach move as surely as the common ones).
struct Adam {
    explicit Adam(std::size_t n) : m(n, 0.0), v(n, 0.0) {}
    void step(std::vector<double>& values, const std::vector<double>& gradient, double rate,
              int t) {
        constexpr double beta1 = 0.9;
        constexpr double beta2 = 0.999;
        constexpr double epsilon = 1e-12;
        for (std::size_t i = 0; i < values.size(); ++i) {
            m[i] = beta1 * m[i] + (1 - beta1) * gradient[i];
            v[i] = beta2 * v[i] + (1 - beta2) * gradient[i] * gradient[i];
            // The means start at 0 and are too small at first; this corrects them. At t = 1, m is
            // 0.1 of the gradient and is divided by 0.1. `t` must start at 1, as 0 would divide by
            // zero.
            const double mhat = m[i] / (1 - std::pow(beta1, t));
            const double vhat = v[i] / (1 - std::pow(beta2, t));
            // Epsilon keeps a value whose gradient has been 0 throughout from computing 0 / 0; it
            // simply stays put.
            values[i] -= rate * mhat / (std::sqrt(vhat) + epsilon);
        }
    }
    std::vector<double> m, v;
};

}  // namespace

std::vector<double> fit_shapes(const std::vector<Sample>& samples, const Layout& layout,
                               const std::vector<double>& start,
                               const std::vector<std::vector<double>>& weights, double k,
                               const FitOptions& options,
                               const std::function<void(int, double)>& progress) {
    const std::size_t shapes = weights.size();
    std::vector<double> theta(shapes, 0.0);
    Adam adam(shapes);
    const double n = static_cast<double>(std::max<std::size_t>(samples.size(), 1));
    for (int step = 1; step <= options.iterations; ++step) {
        // Rebuilt from `start` each step, so clamping a cell does not carry over into later steps.
        std::vector<double> cells = start;
        for (std::size_t s = 0; s < shapes; ++s)
            for (std::size_t i = 0; i < cells.size(); ++i) cells[i] += theta[s] * weights[s][i];
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i] = std::clamp(cells[i], layout.params[i].low, layout.params[i].high);
        const Pass p = pass(samples, layout, cells, k, options.threads, true);
        std::vector<double> gradient(shapes, 0.0);
        for (std::size_t s = 0; s < shapes; ++s) {
            // A shape moves each cell by its weight, so its gradient is the weighted sum of the
            // cells' gradients.
            for (std::size_t i = 0; i < cells.size(); ++i)
                gradient[s] += weights[s][i] * p.gradient[i] / n;
            gradient[s] += 2 * options.ridge * theta[s];
        }
        adam.step(theta, gradient, options.rate, step);
        if (step % 100 == 0 || step == options.iterations) progress(step, p.loss / n);
    }
    return theta;
}

std::vector<double> fit(const std::vector<Sample>& samples, const Layout& layout,
                        const std::vector<double>& start, double k, const FitOptions& options,
                        const std::function<void(int, double)>& progress) {
    std::vector<double> values = start;
    Adam adam(values.size());
    const double n = static_cast<double>(std::max<std::size_t>(samples.size(), 1));
    for (int step = 1; step <= options.iterations; ++step) {
        Pass p = pass(samples, layout, values, k, options.threads, true);
        // Turns the summed gradient into a mean and adds the derivative of the squared pull
        // towards `start`.
        for (std::size_t i = 0; i < values.size(); ++i)
            p.gradient[i] = p.gradient[i] / n + 2 * options.ridge * (values[i] - start[i]);
        adam.step(values, p.gradient, options.rate, step);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = std::clamp(values[i], layout.params[i].low, layout.params[i].high);
        // The loss reported is that of the values before this step's move, without the pull.
        if (step % 100 == 0 || step == options.iterations) progress(step, p.loss / n);
    }
    return values;
}

}  // namespace tune
