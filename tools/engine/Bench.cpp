/*
 * Runs one node-limited search per built-in position and sums nodes and time into a closing
 * summary line. The search is steered through the engine's shared settings, so runBench sets them
 * again before each search and reads the node count and depth back from the same globals
 * afterwards. The model is loaded once, ahead of the loop, while the hash table is reset for every
 * position. Progress reports are silenced for the whole run, which leaves the given stream with
 * the bench's own lines.
 */
#include "tools/engine/Bench.h"

#include <array>
#include <ostream>
#include <string>

#include "engine/AIModel.h"
#include "engine/hashtable.h"
#include "engine/position.h"
#include "engine/search.h"

namespace tools {

namespace {

// Openings, middlegames and endgames, each with its own character: quiet development,
// open files, attacks on the palace, and few pieces with deep lines.
constexpr std::array<const char*, 20> kPositions = {
    // Openings.
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1",
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2 h9g7",
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2 h9g7 h0g2 "
    "i9h9 i0h0 b9c7",
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves c3c4 g6g5 b0c2",
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves b2e2 b7e7 b0c2 "
    "b9c7",
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves c0e2 h7e7 h0g2",
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h0g2 h9g7 g3g4 "
    "g6g5 b0c2",
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2 b7e7 h0g2 "
    "b9c7 i0h0",
    // Middlegames.
    "2bakab2/9/n3c1n2/2p1p1R1p/pr7/4P1P2/P1PrN2cP/1CN1CR3/9/2BAKAB2 b - - 0 1",
    "r1bakab2/9/1cn6/pC2p3p/2p3p2/2P1P4/P3N1nrP/2R3N2/5R3/3AKAB2 b - - 0 1",
    "3akabn1/9/bcR1c4/p3p1p2/8p/9/P1P1P1P1P/2N1C1NC1/5r3/2BAKAB2 b - - 0 1",
    "2b1kab2/2n1a4/6nc1/pc2p1p1p/1Rp6/3rP1PC1/P1P5P/N3C1N2/9/2BAKAB2 b - - 0 1",
    "3k1ab2/4a4/bcR3N2/p3C1p2/3P5/5NP2/Pr2c3P/5A3/7p1/2B1KAB1C b - - 0 1",
    "3akabnr/9/4b2c1/p1C3pCp/4p2P1/2p6/P1P1P3P/Nc5r1/3RA3N/1RB1KAB2 b - - 0 1",
    // Endgames.
    "2b1ka3/4a4/9/p7R/9/9/P2p4P/9/9/3AKA1r1 b - - 0 1",
    "4ka3/4a4/9/5R3/9/9/6r2/9/3pA4/3AK4 b - - 0 1",
    "3cka3/4a4/9/2P5p/2R1p4/9/8P/4B4/7r1/2B1KA3 b - - 0 1",
    "3a2b2/3Rak3/9/p1C2NP2/4r4/9/P7P/4BA3/9/2B1KA2p b - - 0 1",
    "3a2b2/4ak3/9/4C3N/p8/9/P7P/N2A5/9/2BK1AB2 b - - 0 1",
    "6b1C/4k2N1/3a5/P4N1P1/9/9/9/9/4A4/2BK1AB2 b - - 0 1",
};

// Does nothing with what it is given. It is installed before the first search and removed after
// the last one.
void ignore_info(const engine::SearchInfo& /*info*/, void* /*context*/) {}

}  // namespace

int runBench(int level, std::ostream& out) {
    // A level with no node budget is rejected before the model is loaded or any setting is
    // touched.
    if (engine::level_nodes(level) == 0) {
        out << "bench: level must be 1..8\n";
        return 2;
    }
    engine::AIModel::initAIModel();
    engine::set_info_writer(ignore_info);
    long long totalNodes = 0;
    long long totalMs = 0;
    int index = 0;
    for (const char* fen : kPositions) {
        // Counted before the position is read, so a refused one keeps its number and later
        // positions are not renumbered.
        ++index;
        // Each position starts from an empty table so that the figures do not depend on order.
        engine::init_hashtable();
        // A refused position adds neither nodes nor time to the totals, and the run goes on.
        if (engine::from_fen(fen) == 0) {
            out << "position " << index << ": refused\n";
            continue;
        }
        // These are set anew in each round, so a value changed during one search cannot carry over
        // into the next. Book and randomness are off because either could change the node count
        // between runs.
        engine::_openbook = 0;
        engine::_random = 0;
        engine::_quickmove = 1;
        engine::_selective = 0;  // the signature is that of the level play's search
        engine::_searchmode = engine::MODE_NODES;
        // The depth goal is set to the engine's maximum so that the node budget from the level is
        // what normally ends the search.
        engine::_depthdest = engine::MAX_LINE;
        engine::_nodesdest = engine::level_nodes(level);
        // Cleared before each search so that a stop request left from an earlier one does not end
        // this one.
        engine::_stopping.store(0);
        engine::tagLINE line;
        // The clock is read right around the search, so table reset and position reading are not
        // timed.
        const std::int64_t start = engine::get_clock();
        const int score = engine::search_main(engine::MAX_LINE, line);
        const std::int64_t ms = engine::get_clock() - start;
        totalNodes += engine::_nodeson;
        totalMs += ms;
        // The best move is the first of the returned line; an empty line prints "none" instead of
        // reading moves[0].
        out << "position " << index << ": nodes " << engine::_nodeson << " time " << ms
            << " ms depth " << engine::_depthon << " score " << score << " bestmove "
            << (line.count > 0 ? engine::move_text(line.moves[0]) : std::string("none")) << '\n';
    }
    engine::set_info_writer(nullptr);
    // Times are in milliseconds, hence the factor: 600000 nodes in 1500 ms give 600000 * 1000 /
    // 1500 = 400000. A total of 0 ms is treated as 1 ms, which avoids dividing by zero.
    const long long nps = totalMs > 0 ? totalNodes * 1000 / totalMs : totalNodes * 1000;
    out << "bench nodes " << totalNodes << " nps " << nps << '\n';
    return 0;
}

}  // namespace tools
