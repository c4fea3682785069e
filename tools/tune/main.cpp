/*
 * Reads a subcommand and its options and runs one of three ways to new tables: a fit to recorded
 * games, tuning by self-play, or shape values given by hand. All three end in write_tables, which
 * writes the grids as text and can also put them into a table source. They start from the tables
 * built into this program, so a rewritten source takes effect only after a rebuild. The exit code
 * is 0 on success, 1 when reading, sampling or writing fails and 2 for wrong arguments.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/search.h"
#include "tools/engine/Openings.h"
#include "tools/tune/Fit.h"
#include "tools/tune/Layout.h"
#include "tools/tune/Samples.h"
#include "tools/tune/Spsa.h"

// tavlon-tune: fits the piece-square tables to played games (the match runner's PGN files):
// each quiet position's evaluation, through a logistic curve, should predict the game's
// result. Prints the fit as it goes and writes the new tables as C++ grids.
namespace {

// Returns the exit code, so that a parser can leave with "return usage()".
int usage() {
    std::fputs(
        "usage: tavlon-tune spsa [--iterations 10000] [--threads N] [--nodes 40000]\n"
        "                        [--r-end 0.005] [--openings FILE] [--seed S]\n"
        "                        [--report-every 200] [--out tables.txt] [--pst FILE]\n"
        "       tavlon-tune apply --theta V1,V2,... [--out tables.txt] [--pst FILE]\n"
        "       tavlon-tune fit [--shapes] [--out tables.txt] [--pst FILE] [--threads N]\n"
        "                       [--skip-plies 12] [--every 1] [--iterations 2000] [--rate 0.5]\n"
        "                       [--ridge 1e-7]\n"
        "                       GAMES.pgn...\n"
        "spsa plays the engine against itself with perturbed tables and steps towards the\n"
        "better; apply writes the tables for shape values spsa printed; fit fits the tables\n"
        "to the results of played games (match runner PGN).\n",
        stderr);
    return 2;
}

// The whole text has to be a number: "12x", " 12", "+12" and an empty text fail, as does a value
// too large for T. On failure value may still have been changed, as "12x" stores 12 first, so
// callers must give up rather than go on with it.
template <class T>
bool read_number(std::string_view text, T& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both vectors follow the order of layout.params. A cell and its mirror are one parameter and
// count once. The mean keeps the sign while the largest does not: changes of +4 and -4 print a
// mean of 0 and a largest of 4.
void print_changes(const tune::Layout& layout, const std::vector<double>& before,
                   const std::vector<double>& after) {
    for (int t = 0; t < tune::TABLE_COUNT; ++t) {
        double largest = 0;
        double sum = 0;
        int count = 0;
        for (std::size_t i = 0; i < layout.params.size(); ++i) {
            if (layout.params[i].table != t) continue;
            const double d = after[i] - before[i];
            largest = std::max(largest, std::fabs(d));
            sum += d;
            ++count;
        }
        // A table without parameters would divide by zero below.
        if (count == 0) continue;
        std::printf("  %-20s %3d cells, mean change %+6.1f, largest %5.1f\n",
                    tune::table_name(static_cast<tune::TableId>(t)), count, sum / count, largest);
    }
}

// Replaces each grid's initializer ("constexpr Grid kName = {{...}};") in a table source, so
// that the tuned tables can be built and played at once. The file is replaced whole.
bool rewrite_source(const std::string& path,
                    const std::array<tune::Grid, tune::TABLE_COUNT>& grids) {
    std::ifstream in(path);
    if (!in) return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto replace = [&text](const std::string& name, const tune::Grid& grid) {
        // The table names have to match the constants in the source letter for letter, spacing
        // included.
        const std::string head = "constexpr Grid " + name + " = ";
        const std::size_t start = text.find(head);
        if (start == std::string::npos) return false;
        const std::size_t from = start + head.size();
        // The first "}}};" behind the head closes this grid. Its four characters go with the old
        // text, and the semicolon that grid_text does not supply is added back.
        const std::size_t end = text.find("}}};", from);
        if (end == std::string::npos) return false;
        text.replace(from, end + 4 - from, tune::grid_text(grid) + ";");
        return true;
    };
    // All replacements are made in memory first, so one missing grid leaves the file on disk
    // untouched.
    for (int t = 0; t < tune::TABLE_COUNT; ++t)
        if (!replace(tune::table_name(static_cast<tune::TableId>(t)), grids[t])) return false;
    // Not a table of its own in the enum, so the loop misses it. It is derived here to keep the
    // two defender tables in step.
    if (!replace("kDefenderThreatless", tune::threatless_of(grids[tune::DEFENDER_THREATENED])))
        return false;
    // The new text goes to a second file that is renamed over the source only when complete, so a
    // failed write does not leave a half-written source.
    const std::string temporary = path + ".tmp";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(temporary);
        out << text;
        if (!out.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Writes the grids as C++ initializers to `out_path` and, when given, into the table source
// `pst_path` in place of its grids.
bool write_tables(const std::array<tune::Grid, tune::TABLE_COUNT>& grids,
                  const std::string& out_path, const std::string& pst_path) {
    std::ofstream out(out_path);
    for (int t = 0; t < tune::TABLE_COUNT; ++t) {
        out << tune::table_name(static_cast<tune::TableId>(t)) << " = " << tune::grid_text(grids[t])
            << ";\n\n";
        // Puts the derived table straight behind the one it comes from.
        if (t == tune::DEFENDER_THREATENED)
            out << "kDefenderThreatless = " << tune::grid_text(tune::threatless_of(grids[t]))
                << ";\n\n";
    }
    // Flushing first brings out errors that would otherwise show only when the stream closes. A
    // file that could not be opened is caught here too.
    if (!out.flush()) {
        std::fprintf(stderr, "tavlon-tune: cannot write %s\n", out_path.c_str());
        return false;
    }
    std::printf("tables written to %s\n", out_path.c_str());
    if (pst_path.empty()) return true;
    // Comes last, so the grids are already saved as text if the source cannot be rewritten.
    if (!rewrite_source(pst_path, grids)) {
        std::fprintf(stderr, "tavlon-tune: cannot rewrite the grids of %s\n", pst_path.c_str());
        return false;
    }
    std::printf("grids replaced in %s\n", pst_path.c_str());
    return true;
}

// Takes the games through samples, scale and fit to rounded tables. Options and file names may be
// mixed in any order; a word that does not begin with a dash is a game file.
int fit_main(const std::vector<std::string_view>& args) {
    std::string out_path = "tables.txt";
    std::string pst_path;  // a table source to rewrite with the new grids
    bool by_shapes = false;
    tune::SampleOptions sampling;
    // hardware_concurrency may return 0 when the number is unknown.
    sampling.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    tune::FitOptions fitting;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An option that lacks its value at the end of the line matches no branch and falls
        // through to usage.
        const bool has_value = i + 1 < args.size();
        const std::string_view a = args[i];
        if (a == "--out" && has_value) {
            out_path = args[++i];
        } else if (a == "--pst" && has_value) {
            pst_path = args[++i];
        } else if (a == "--shapes") {
            by_shapes = true;
        } else if (a == "--threads" && has_value) {
            if (!read_number(args[++i], sampling.threads) || sampling.threads < 1) return usage();
        } else if (a == "--skip-plies" && has_value) {
            if (!read_number(args[++i], sampling.skipPlies)) return usage();
        } else if (a == "--every" && has_value) {
            if (!read_number(args[++i], sampling.every) || sampling.every < 1) return usage();
        } else if (a == "--iterations" && has_value) {
            if (!read_number(args[++i], fitting.iterations)) return usage();
        } else if (a == "--rate" && has_value) {
            if (!read_number(args[++i], fitting.rate)) return usage();
        } else if (a == "--ridge" && has_value) {
            if (!read_number(args[++i], fitting.ridge)) return usage();
        } else if (!a.empty() && a[0] != '-') {
            files.emplace_back(a);
        } else {
            return usage();
        }
    }
    if (files.empty()) return usage();
    // One --threads value serves both the sampling and the fit.
    fitting.threads = sampling.threads;

    const auto started = std::chrono::steady_clock::now();
    std::vector<tune::GameRecord> games;
    // One unreadable file ends the run before any table is written.
    for (const std::string& file : files) {
        std::ifstream in(file);
        if (!in) {
            std::fprintf(stderr, "tavlon-tune: cannot read %s\n", file.c_str());
            return 1;
        }
        std::vector<tune::GameRecord> read = tune::read_games(in);
        std::printf("%s: %zu games\n", file.c_str(), read.size());
        for (auto& g : read) games.push_back(std::move(g));
    }
    const tune::Layout layout = tune::make_layout();
    const std::vector<double> start = tune::current_values(layout);
    const std::vector<tune::Sample> samples = tune::make_samples(games, layout, sampling);
    std::printf("%zu games, %zu quiet positions (from ply %d, every %d), %zu parameters; %.1f s\n",
                games.size(), samples.size(), sampling.skipPlies, sampling.every,
                layout.params.size(), seconds_since(started));
    if (samples.empty()) return 1;

    // The scale is found once, at the current tables, and then held. Both losses printed use it,
    // so their difference comes from the tables alone.
    const double k = tune::fit_scale(samples, layout, start, fitting.threads);
    const double before = tune::loss(samples, layout, start, k, fitting.threads);
    // A score v gives odds of exp(k * v), so log(2) / k points double them: with k 0.005 that is
    // about 139 points.
    std::printf("scale k %.6f (%.1f points double the odds), loss %.6f\n", k, std::log(2.0) / k,
                before);
    std::fflush(stdout);
    const auto progress = [](int step, double value) {
        std::printf("step %5d loss %.6f\n", step, value);
        std::fflush(stdout);
    };
    std::vector<double> values;
    if (by_shapes) {
        // The cells move only along the tuner's shapes (a piece's value, its advance, the
        // central files), as in play.
        const auto& shapes = tune::shapes();
        // One row per shape and one column per parameter. Cells of other tables keep weight 0, so
        // a shape cannot move them.
        std::vector<std::vector<double>> weights(shapes.size(),
                                                 std::vector<double>(layout.params.size(), 0.0));
        for (std::size_t s = 0; s < shapes.size(); ++s)
            for (std::size_t i = 0; i < layout.params.size(); ++i)
                if (layout.params[i].table == shapes[s].table)
                    weights[s][i] = shapes[s].weight(layout.params[i].row, layout.params[i].file);
        const std::vector<double> theta =
            tune::fit_shapes(samples, layout, start, weights, k, fitting, progress);
        for (std::size_t s = 0; s < shapes.size(); ++s)
            std::printf("  %-30s %+7.2f\n", shapes[s].name.c_str(), theta[s]);
        // Builds the cell values from the shape values as start plus the sum of theta times
        // weight.
        values = start;
        for (std::size_t s = 0; s < shapes.size(); ++s)
            for (std::size_t i = 0; i < values.size(); ++i) values[i] += theta[s] * weights[s][i];
        // Clamped only after all shapes are added, because the bounds hold for the sum: +8 from
        // one shape and -5 from another move a cell by 3.
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = std::clamp(values[i], layout.params[i].low, layout.params[i].high);
    } else {
        values = tune::fit(samples, layout, start, k, fitting, progress);
    }
    std::vector<double> rounded;
    // The engine's grids hold whole numbers, so the final loss is measured on the values that are
    // written, not on the finer ones the fit found.
    for (const double v : values) rounded.push_back(std::round(v));
    const double after = tune::loss(samples, layout, rounded, k, fitting.threads);
    std::printf("loss %.6f -> %.6f (rounded tables); %.1f s in all\n", before, after,
                seconds_since(started));
    print_changes(layout, start, rounded);

    if (!write_tables(tune::grids_with(layout, rounded), out_path, pst_path)) return 1;
    return 0;
}

// Sets up the engine for self-play, runs the tuner and writes the final tables. The engine's
// global settings are changed before run_spsa starts its threads.
int spsa_main(const std::vector<std::string_view>& args) {
    tune::SpsaOptions options;
    options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string openings_path = std::string(TAVLON_DATA_DIR) + "/games/ccpd_master_iccs.txt";
    std::string out_path = "tables.txt";
    std::string pst_path;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Every option here takes a value, so words are read in pairs and a single one left over
        // is an error.
        if (i + 1 >= args.size()) return usage();
        const std::string_view a = args[i];
        const std::string_view v = args[++i];
        bool ok = true;
        if (a == "--iterations")
            ok = read_number(v, options.iterations) && options.iterations > 0;
        else if (a == "--threads")
            ok = read_number(v, options.threads) && options.threads > 0;
        else if (a == "--nodes")
            ok = read_number(v, options.nodes) && options.nodes > 0;
        else if (a == "--r-end")
            ok = read_number(v, options.r_end);
        else if (a == "--seed")
            ok = read_number(v, options.seed);
        else if (a == "--report-every")
            ok = read_number(v, options.reportEvery) && options.reportEvery > 0;
        else if (a == "--openings")
            openings_path = v;
        else if (a == "--out")
            out_path = v;
        else if (a == "--pst")
            pst_path = v;
        else
            ok = false;
        if (!ok) return usage();
    }
    // The tuner's games: no book (the openings come from master games) and no root noise
    // (each pair plays one opening from both sides, so that the pair's difference is the
    // tables').
    engine::_openbook = 0;
    engine::_random = 0;
    // The writer does nothing, which drops the info of the many searches.
    engine::set_info_writer([](const engine::SearchInfo&, void*) {});
    const auto started = std::chrono::steady_clock::now();
    const auto openings =
        tools::read_openings(openings_path, options.iterations, 8, 12, options.seed);
    // run_spsa picks openings by a remainder, so it must not get an empty list.
    if (openings.empty()) {
        std::fprintf(stderr, "tavlon-tune: no openings read from %s\n", openings_path.c_str());
        return 1;
    }
    const tune::Layout layout = tune::make_layout();
    const auto& shapes = tune::shapes();
    std::printf(
        "spsa: %zu shapes, %d game pairs at %lld nodes a move on %d threads, r_end %g; "
        "%zu openings from %s\n",
        shapes.size(), options.iterations, options.nodes, options.threads, options.r_end,
        openings.size(), openings_path.c_str());
    std::fflush(stdout);
    // Prints in the order of shapes(), which is the order apply expects. Two decimals are kept, so
    // tables made from the printed values can differ by a point: 2.4996 rounds to 2, but is
    // printed as +2.50 and then rounds a cell of 100 up to 103.
    const auto print_theta = [&shapes](const std::vector<double>& theta) {
        for (std::size_t i = 0; i < shapes.size(); ++i)
            std::printf("  %-30s %+7.2f\n", shapes[i].name.c_str(), theta[i]);
    };
    // The report runs on the worker threads, one at a time. Its references to locals stay valid
    // because run_spsa joins its threads before it returns.
    const std::vector<double> theta =
        tune::run_spsa(layout, openings, options, [&](const tune::SpsaReport& r) {
            std::printf("pair %6d  %.0f s  plus side scored %.3f\n", r.iteration,
                        seconds_since(started), r.pairScore);
            print_theta(r.theta);
            std::fflush(stdout);
        });
    std::printf("final parameters after %.0f s:\n", seconds_since(started));
    print_theta(theta);
    return write_tables(tune::shaped_grids(layout, theta), out_path, pst_path) ? 0 : 1;
}

// The tables for shape values as spsa prints them, in its order (comma-separated).
int apply_main(const std::vector<std::string_view>& args) {
    // The values are added to the tables this program was built with. They give the tables of the
    // spsa run only if that run started from the same ones; after a rebuild with the tuned source
    // they would be added a second time.
    std::string out_path = "tables.txt";
    std::string pst_path;
    std::vector<double> theta;
    // Steps over option and value together. A last word without a partner is not looked at here;
    // the size check after the loop rejects it.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--out") {
            out_path = args[i + 1];
        } else if (args[i] == "--pst") {
            pst_path = args[i + 1];
        } else if (args[i] == "--theta") {
            std::string_view rest = args[i + 1];
            while (!rest.empty()) {
                // Without a further comma the position is npos, and substr then takes all that is
                // left as the last value.
                const std::size_t comma = rest.find(',');
                double v = 0;
                std::string_view word = rest.substr(0, comma);
                // from_chars does not accept a leading plus sign.
                if (!word.empty() && word[0] == '+') word.remove_prefix(1);  // as spsa prints
                if (!read_number(word, v)) return usage();
                theta.push_back(v);
                // A comma at the very end is accepted, so "1,2," gives two values, while "1,,2"
                // has an empty word that fails to parse. A second --theta appends to the first.
                rest =
                    comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
            }
        } else {
            return usage();
        }
    }
    // The count has to match exactly, since shaped_grids reads one value per shape without
    // checking.
    if (args.size() % 2 != 0 || theta.size() != tune::shapes().size()) {
        std::fprintf(stderr, "tavlon-tune: --theta needs %zu values\n", tune::shapes().size());
        return 2;
    }
    return write_tables(tune::shaped_grids(tune::make_layout(), theta), out_path, pst_path) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The views point into argv, which lasts as long as the program. The program's name is left
    // out, and the subcommand is taken off before the rest is passed on.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    const std::vector<std::string_view> rest(args.begin() + 1, args.end());
    if (args[0] == "fit") return fit_main(rest);
    if (args[0] == "spsa") return spsa_main(rest);
    if (args[0] == "apply") return apply_main(rest);
    return usage();
}
