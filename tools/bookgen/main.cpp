/*
 * Reads the options, feeds the games file line by line to a BookBuilder and writes the table it
 * builds. The build has to come before the summary is used, because it fills in the position,
 * average and clash figures. A games file that cannot be opened only brings a warning and a book
 * of start entries. The exit status is 2 for bad arguments, 1 when the table cannot be written and
 * 0 otherwise.
 */
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/bookgen/BookBuilder.h"
#include "tools/bookgen/table_writer.h"

// tavlon-bookgen: builds the engine's opening book from master games (one game a line: the
// result, then the moves in coordinate text) into a C++ source. Without a games file the book
// holds the start position only.
namespace {

int usage() {
    std::fputs(
        "usage: tavlon-bookgen --out <table.cpp> [--games <file>] [--plies N] [--min-games N]\n",
        stderr);
    return 2;
}

// The whole text must be one number from low to high: "30x" fails because parsing stops before the
// x. value may already be overwritten when the range check fails, so callers give up on false.
bool read_int(std::string_view text, int low, int high, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string out_path;
    std::string games_path;
    bookgen::Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A known flag in last place has no value, so it matches no branch and ends in the usage
        // message.
        const bool has_value = i + 1 < args.size();
        if (args[i] == "--out" && has_value) {
            out_path = args[++i];
        } else if (args[i] == "--games" && has_value) {
            games_path = args[++i];
        } else if (args[i] == "--plies" && has_value) {
            if (!read_int(args[++i], 1, 200, options.max_plies)) return usage();
        } else if (args[i] == "--min-games" && has_value) {
            if (!read_int(args[++i], 1, 1000000, options.min_games)) return usage();
        } else {
            return usage();
        }
    }
    if (out_path.empty()) return usage();

    const auto started = std::chrono::steady_clock::now();
    bookgen::BookBuilder builder(options);
    if (!games_path.empty()) {
        std::ifstream in(games_path);
        if (!in) {
            std::fprintf(stderr,
                         "tavlon-bookgen: cannot read %s: the book holds the start "
                         "position only\n",
                         games_path.c_str());
        }
        std::string line;
        while (std::getline(in, line)) builder.add_game(line);
    }
    const std::vector<engine::tagBOOK> book = builder.build();
    const bookgen::Summary& s = builder.summary();
    // The ply limit is recorded as 0 when no game was replayed, since it then shaped nothing in
    // the book.
    const engine::BookOrigin origin{s.games, s.games > 0 ? options.max_plies : 0};
    std::string error;
    if (!bookgen::write_table(out_path, book, origin, &error)) {
        std::fprintf(stderr, "tavlon-bookgen: %s\n", error.c_str());
        return 1;
    }
    const engine::BookStats stats = engine::book_stats(book);
    // The time covers reading, building and writing, as the clock started before the builder was
    // made.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (s.games == 0) {
        std::printf(
            "tavlon-bookgen: no master games read; the book holds the start position's "
            "%d entries only\n",
            stats.entries);
        return 0;
    }
    std::printf(
        "tavlon-bookgen: %d games (%d bad lines, %d cut short), plies 1..%d, %d positions "
        "seen; book %d entries, %d locks, largest group %d (%d lock clashes); %.2f s\n",
        s.games, s.bad_lines, s.cut_short, origin.plies, s.positions, stats.entries, stats.locks,
        stats.largest_group, s.lock_clashes, seconds);
    return 0;
}
