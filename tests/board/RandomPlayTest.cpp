/*
 * Tests the rules by volume instead of by chosen positions. One test plays seeded random games
 * through Rules and unwinds them from a history stack; the other compares legalMoves and inCheck
 * with answers stored in a tab-separated file, and is skipped when that file cannot be opened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BoardFixtures.h"
#include "board/Rules.h"

namespace board {
namespace {

// A move alone cannot be undone: revert also needs the code that stood on the target cell.
struct Played {
    Move move;
    PieceCode captured;
};

// Random legal play from the start, then every move taken back: any state the rules leak
// (a cell not restored, a turn not passed back) shows as a different final position.
TEST(RandomPlay, RevertingEverythingRestoresTheStart) {
    // The fixed seed makes each run play the same games, so a reported game number can be
    // replayed.
    std::mt19937 rng(20261222);
    for (int game = 0; game < 40; ++game) {
        Position pos{startGrid(), kRed};
        // Rules works on this grid and turn directly, which is why the loop can read pos after
        // each move.
        Rules rules(pos.grid, pos.turn);
        std::vector<Played> history;
        for (int ply = 0; ply < 120; ++ply) {
            const std::vector<Move> moves = legalMoves(pos.grid, pos.turn);
            if (moves.empty()) break;
            const Move m = moves[rng() % moves.size()];
            // Must be read before the move overwrites the cell.
            const PieceCode captured = pos.grid[m.toRow][m.toCol];
            ASSERT_TRUE(rules.move(m.fromCol, m.fromRow, m.toCol, m.toRow));
            // The turn has already passed on, so 1 - pos.turn is the side that just moved.
            ASSERT_FALSE(inCheck(pos.grid, 1 - pos.turn)) << "a legal move never leaves check";
            history.push_back({m, captured});
        }
        // Moves come back last first, because each revert expects the board as its own move left
        // it.
        while (!history.empty()) {
            const Played p = history.back();
            history.pop_back();
            ASSERT_TRUE(rules.revert(p.move.fromCol, p.move.fromRow, p.move.toCol, p.move.toRow,
                                     p.captured));
        }
        EXPECT_EQ(pos, (Position{startGrid(), kRed})) << "game " << game;
    }
}

std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, sep)) fields.push_back(field);
    // getline yields no field after a final separator: "a\t" would give one field instead of two.
    // An empty last column would otherwise fail the size check below.
    if (!line.empty() && line.back() == sep) fields.emplace_back();
    return fields;
}

// Legal-move sets of positions from real games, computed by two independent generators.
TEST(RandomPlay, AgreesWithReferenceLegalMoveSets) {
    const std::filesystem::path file =
        std::filesystem::path(TAVLON_DATA_DIR) / "rules" / "status_positions.tsv";
    std::ifstream in(file);
    if (!in) GTEST_SKIP() << "reference data not found: " << file;
    std::string line;
    std::getline(in, line);  // header
    int checked = 0;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = split(line, '\t');
        ASSERT_GE(f.size(), 8u) << line;
        const Position pos = testing::positionFrom(f[1]);
        std::vector<std::string> expected = split(f[7], ' ');
        // Repeated spaces would leave empty entries that match no move.
        expected.erase(std::remove(expected.begin(), expected.end(), ""), expected.end());
        std::vector<std::string> actual;
        for (const Move& m : legalMoves(pos.grid, pos.turn)) actual.push_back(formatMove(m));
        // The order of generation is not compared, only the set of moves.
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(actual, expected) << f[0] << " " << f[1];
        EXPECT_EQ(std::to_string(actual.size()), f[3]) << f[0];
        EXPECT_EQ(inCheck(pos.grid, pos.turn), f[4] == "true") << f[0];
        ++checked;
    }
    // Keeps a truncated or header-only file from passing with little or nothing compared.
    EXPECT_GT(checked, 800);
}

}  // namespace
}  // namespace board
