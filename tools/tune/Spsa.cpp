/*
 * Tunes a short list of shape parameters by self-play. Worker threads share one parameter vector:
 * each takes a pair number and two perturbed copies under the lock, plays two games without it,
 * then takes it again to step the shared values. shaped_grids turns a parameter vector into whole
 * tables, always starting from the engine's current ones. Entry i of such a vector belongs to
 * entry i of shapes().
 */
#include "tools/tune/Spsa.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>
#include <thread>

#include "tools/tune/Play.h"

namespace tune {

namespace {

// Grid rows 0..4 lie across the river (0 is the enemy's back rank), 5..9 at home.
double all(int, int) {
    return 1;
}
double crossed(int row, int) {
    return row <= 4 ? 1 : 0;
}
double at_home(int row, int) {
    return row >= 5 ? 1 : 0;
}
// +1 on the enemy's back rank down to -1 on one's own.
double advance(int row, int) {
    // Row 0 gives 1, row 4 about 0.11 and row 9 gives -1, so the weights cancel over a full file
    // and the shape tilts a table without shifting its mean.
    return (4.5 - row) / 4.5;
}
// -1 on the edge files up to +1 on the central file.
double centre(int, int file) {
    // Files 0, 2 and 4 give -1, 0 and 1.
    return (file - 2) / 2.0;
}
double centre_crossed(int row, int file) {
    return row <= 4 ? centre(row, file) : 0;
}
// The defenders' points: the bishop's (wing, centre and river bank) and the advisor's front
// corners.
double bishop_points(int row, int file) {
    // Only one wing is named, because shaped_grids copies each cell to its mirror file.
    return (row == 7 && (file == 0 || file == 4)) || (row == 5 && file == 2) ? 1 : 0;
}
double advisor_points(int row, int file) {
    return row == 7 && file == 3 ? 1 : 0;
}

}  // namespace

// The order is part of the interface: printed values are read back by position, so adding or
// moving an entry changes what an older list of values means. The list is built once and the
// workers keep references to it.
const std::vector<Shape>& shapes() {
    static const std::vector<Shape> list = {
        {"pawn mid attacking, crossed", PAWN_MID_ATTACKING, crossed, 5},
        {"pawn mid attacking, home", PAWN_MID_ATTACKING, at_home, 4},
        {"pawn mid attacking, centre", PAWN_MID_ATTACKING, centre_crossed, 4},
        {"pawn end attacking, crossed", PAWN_END_ATTACKING, crossed, 5},
        {"pawn end attacking, home", PAWN_END_ATTACKING, at_home, 4},
        {"pawn end attacking, centre", PAWN_END_ATTACKING, centre_crossed, 4},
        {"pawn mid attackless, crossed", PAWN_MID_ATTACKLESS, crossed, 5},
        {"pawn mid attackless, home", PAWN_MID_ATTACKLESS, at_home, 4},
        {"pawn mid attackless, centre", PAWN_MID_ATTACKLESS, centre_crossed, 4},
        {"pawn end attackless, crossed", PAWN_END_ATTACKLESS, crossed, 5},
        {"pawn end attackless, home", PAWN_END_ATTACKLESS, at_home, 4},
        {"pawn end attackless, centre", PAWN_END_ATTACKLESS, centre_crossed, 4},
        {"bishop points", DEFENDER_THREATENED, bishop_points, 4},
        {"advisor front corners", DEFENDER_THREATENED, advisor_points, 4},
        {"knight mid, value", KNIGHT_MID, all, 5},
        {"knight mid, advance", KNIGHT_MID, advance, 4},
        {"knight mid, centre", KNIGHT_MID, centre, 4},
        {"knight end, value", KNIGHT_END, all, 2},
        {"rook mid, value", ROOK_MID, all, 6},
        {"rook mid, advance", ROOK_MID, advance, 4},
        {"rook mid, centre", ROOK_MID, centre, 4},
        {"rook end, value", ROOK_END, all, 6},
        {"rook end, advance", ROOK_END, advance, 4},
        {"cannon mid, value", CANNON_MID, all, 5},
        {"cannon mid, advance", CANNON_MID, advance, 4},
        {"cannon mid, centre", CANNON_MID, centre, 4},
        {"cannon end, value", CANNON_END, all, 1},
    };
    return list;
}

// Needs one theta entry per shape. The shapes of a table add up on a cell: knight value +3,
// advance -1 and centre +2 raise its cell at row 0, file 4 by 3 - 1 + 2 = 4.
std::array<Grid, TABLE_COUNT> shaped_grids(const Layout& layout, const std::vector<double>& theta) {
    std::array<Grid, TABLE_COUNT> grids;
    for (int t = 0; t < TABLE_COUNT; ++t) grids[t] = current_grid(static_cast<TableId>(t));
    const std::vector<Shape>& list = shapes();
    for (const Param& p : layout.params) {
        double v = grids[p.table][p.row][p.file];
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].table == p.table) v += theta[i] * list[i].weight(p.row, p.file);
        // The clamp acts on the finished sum. Only the cell is held, so theta can run on past the
        // point where a bound stops the cell from moving.
        const int cell = static_cast<int>(std::lround(std::clamp(v, p.low, p.high)));
        grids[p.table][p.row][p.file] = grids[p.table][p.row][8 - p.file] = cell;
    }
    return grids;
}

// openings must not be empty, since its size is used as a divisor below. With several threads the
// order of the updates depends on timing, so the same seed need not give the same result.
std::vector<double> run_spsa(const Layout& layout,
                             const std::vector<std::vector<std::string>>& openings,
                             const SpsaOptions& options,
                             const std::function<void(const SpsaReport&)>& report) {
    const std::vector<Shape>& list = shapes();
    const std::size_t n = list.size();
    std::vector<double> theta(n, 0.0);
    const double N = options.iterations;
    // Added to the pair number in the step size, so that the first steps are not far larger than
    // the rest.
    const double A = 0.1 * N;
    std::mutex mutex;
    // The mutex guards theta, this counter and the interval sums; the games run outside it.
    int next = 0;
    double intervalScore = 0;
    int intervalPairs = 0;

    auto worker = [&](unsigned seed) {
        std::mt19937 random(seed);
        GamePlayer player(options.nodes, options.maxPlies);
        for (;;) {
            std::vector<double> plus(n), minus(n), delta(n), c(n);
            int k;
            {
                std::lock_guard lock(mutex);
                if (next >= options.iterations) return;
                // Counting from 1 keeps N / k finite.
                k = ++next;
                for (std::size_t i = 0; i < n; ++i) {
                    // The perturbation shrinks to c_end at the last pair. With 10000 iterations,
                    // gamma 0.101 and c_end 5 it starts near 12.7.
                    c[i] = list[i].c_end * std::pow(N / k, options.gamma);
                    delta[i] = (random() & 1) != 0 ? 1.0 : -1.0;
                    plus[i] = theta[i] + c[i] * delta[i];
                    minus[i] = theta[i] - c[i] * delta[i];
                }
            }
            const engine::PieceSquareTables plusTables = tables_from(shaped_grids(layout, plus));
            const engine::PieceSquareTables minusTables = tables_from(shaped_grids(layout, minus));
            const std::vector<std::string>& opening =
                openings[static_cast<std::size_t>(k) % openings.size()];
            const double first = player.play(plusTables, minusTables, opening);
            // With the sets swapped, red's score belongs to the minus side, so it is turned round.
            // A plus win in both games gives a result of 1; a win and a loss give 0 and leave
            // theta alone.
            const double second = 1.0 - player.play(minusTables, plusTables, opening);
            const double result = first + second - 1.0;  // -1..1 for the plus side
            std::lock_guard lock(mutex);
            for (std::size_t i = 0; i < n; ++i) {
                // At the last pair the powers cancel: with r_end 0.002 and c_end 5, a is 0.05 and
                // a won pair moves the parameter by 0.05 / 5 = 0.01. theta may have moved while
                // the games ran; the step is added to its present value.
                const double a = options.r_end * list[i].c_end * list[i].c_end *
                                 std::pow(A + N, options.alpha) / std::pow(A + k, options.alpha);
                theta[i] += a * result * delta[i] / c[i];
            }
            intervalScore += (first + second) / 2;
            if (++intervalPairs == options.reportEvery || k == options.iterations) {
                // Called under the lock, so reports never overlap, and a slow one holds up the
                // other workers.
                report({k, theta, intervalScore / intervalPairs});
                intervalScore = 0;
                intervalPairs = 0;
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < std::max(1, options.threads); ++t)
        pool.emplace_back(worker, options.seed * 7919u + static_cast<unsigned>(t));
    for (std::thread& t : pool) t.join();
    return theta;
}

}  // namespace tune
