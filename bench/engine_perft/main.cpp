// Move generator speed: perft nodes per second on the start position and two middle games,
// the cost of building the move tables and keys, and the memory they take. With --verify it
// also checks every row of the public perft table, the deep ones included.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/perft.h"
#include "engine/position.h"
#include "engine/pregen.h"
#include "engine/tables.h"
#include "engine/zobrist.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// `expected` is the node count that perft must return for `fen` at exactly `depth`, so changing
// either one needs a new count.
struct Case {
    const char* name;
    const char* fen;
    int depth;
    std::uint64_t expected;
};

// The two middle games come back one ply deeper for a longer timing: the first goes from 1473418
// nodes at depth 4 to 51650017 at depth 5, about 35 times the work.
constexpr Case kCases[] = {
    {"start", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", 5,
     133312995},
    {"middle game 1", "2bakab2/9/1rnRc1n1r/p1p1p3p/9/2P6/P3P3P/B1C1C1c2/9/RN1AKAB2 w - - 0 12", 4,
     1473418},
    {"middle game 2", "r3ka2r/4a4/n3b3n/p3N1pc1/2b6/P7p/4P1P1P/4B2C1/9/R2AKABNR w - - 3 12", 4,
     1186720},
    {"middle game 1 deep", "2bakab2/9/1rnRc1n1r/p1p1p3p/9/2P6/P3P3P/B1C1C1c2/9/RN1AKAB2 w - - 0 12",
     5, 51650017},
    {"middle game 2 deep", "r3ka2r/4a4/n3b3n/p3N1pc1/2b6/P7p/4P1P1P/4B2C1/9/R2AKABNR w - - 3 12", 5,
     41555745},
};

// The position is handed over through the engine's own state: from_fen sets it and perft, given
// only a depth, counts from it. The move tables must be built before this is called. A FEN that is
// refused counts as a failed case, and perft is not run.
bool run_case(const char* name, const std::string& fen, int depth, std::uint64_t expected) {
    std::string error;
    if (!engine::from_fen(fen, &error)) {
        std::printf("%-20s bad position: %s\n", name, error.c_str());
        return false;
    }
    // The clock starts after parsing, so the rate covers the perft walk alone.
    const auto start = Clock::now();
    const std::uint64_t nodes = engine::perft(depth);
    const double s = seconds_since(start);
    std::printf("%-20s depth %d  nodes %12" PRIu64 "  %7.3f s  %6.1f M nodes/s  %s\n", name, depth,
                nodes, s, static_cast<double>(nodes) / s / 1e6, nodes == expected ? "ok" : "WRONG");
    return nodes == expected;
}

// A missing table is reported but still returns true, so it leaves the exit status alone.
bool verify_table() {
    std::ifstream in(std::string(TAVLON_DATA_DIR) + "/rules/perft.tsv");
    if (!in) {
        std::printf("perft table not found under %s\n", TAVLON_DATA_DIR);
        return true;
    }
    std::string line;
    // The first line is read and dropped; rows start at the second.
    std::getline(in, line);
    bool all = true;
    while (std::getline(in, line)) {
        std::stringstream ss(line);
        std::string id, fen, depth, nodes;
        std::getline(ss, id, '\t');
        std::getline(ss, fen, '\t');
        std::getline(ss, depth, '\t');
        std::getline(ss, nodes, '\t');
        // The call stands on the right of &=, which does not short-circuit, so later rows still
        // run after a mismatch. std::stoi and std::stoull throw if their column holds no number.
        all &= run_case(id.c_str(), fen, std::stoi(depth), std::stoull(nodes));
    }
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    const bool verify = argc > 1 && std::string_view(argv[1]) == "--verify";

    const auto start = Clock::now();
    // This must come before the first case, and it is timed as the first call.
    engine::init_tables();
    const double first = seconds_since(start);
    const auto again = Clock::now();
    engine::pregen_all();
    engine::init_zobtable();
    const double rebuild = seconds_since(again);
    std::printf("pregen_all + init_zobtable: %.2f ms first call, %.4f ms each later call\n",
                first * 1e3, rebuild * 1e3);
    std::printf("move tables: %.2f MB, key table: %.0f KB\n",
                static_cast<double>(engine::pregen_bytes()) / (1024.0 * 1024.0),
                static_cast<double>(sizeof(engine::_aryzobtable)) / 1024.0);

    bool ok = true;
    for (const Case& c : kCases) ok &= run_case(c.name, c.fen, c.depth, c.expected);
    if (verify) ok &= verify_table();
    return ok ? 0 : 1;
}
