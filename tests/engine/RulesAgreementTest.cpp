/*
 * Compares the engine's legal moves and check test with an outside answer, position by position.
 * In random play the board rules own the game, and each position reaches the engine as a fresh
 * FEN, so its own make_move plays no part in advancing the game. The second test takes its answers
 * from a table of positions.
 */
#include <random>

#include "board/PositionText.h"
#include "board/Rules.h"
#include "tests/engine/CoreFixture.h"

// The engine's generator against the board rules the scenes use: two independent codings of
// the same rules must agree on the legal moves of every position.
namespace {

using namespace engine;
using enginetest::set_fen;

std::vector<std::string> board_moves(const board::Position& pos) {
    std::vector<std::string> out;
    for (const board::Move& m : board::legalMoves(pos.grid, pos.turn))
        out.push_back(board::formatMove(m));
    // The vectors are compared element by element, so the order must not depend on how the moves
    // were generated.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(RulesAgreement, RandomPlay) {
    std::mt19937 rng(2024);
    int positions = 0;
    for (int game = 0; game < 40; ++game) {
        board::Position pos{board::startGrid(), board::kRed};
        for (int ply = 0; ply < 150; ++ply) {
            const std::string fen = board::formatFen(pos);
            set_fen(fen);
            const std::vector<std::string> expected = board_moves(pos);
            ASSERT_EQ(enginetest::texts(legal_moves()), expected) << fen;
            ASSERT_EQ(check_(get_turn()) != 0, board::inCheck(pos.grid, pos.turn)) << fen;
            ++positions;
            // The break follows the comparisons, so final positions without a legal move are
            // checked too.
            if (expected.empty()) break;
            const board::Move m = board::parseMove(expected[rng() % expected.size()]).value();
            board::Rules rules(pos.grid, pos.turn);
            // Nothing else in the loop changes pos, so the game advances only through this call.
            ASSERT_TRUE(rules.move_piece(m.fromCol, m.fromRow, m.toCol, m.toRow));
        }
    }
    // The ceiling is 40 * 150 = 6000 positions; the floor catches games that end too early to test
    // much.
    EXPECT_GT(positions, 3000);
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    for (std::string word; ss >> word;) out.push_back(word);
    return out;
}

TEST(RulesAgreement, StatusPositions) {
    const auto rows = enginetest::read_tsv("rules/status_positions.tsv");
    if (rows.empty()) GTEST_SKIP() << "reference data not found under " TAVLON_DATA_DIR;
    for (const auto& row : rows) {
        // Column 7 is the highest one read below.
        ASSERT_GE(row.size(), 8u);
        set_fen(row[1]);
        EXPECT_EQ(enginetest::texts(legal_moves()), split(row[7])) << row[0];
        EXPECT_EQ(check_(get_turn()) != 0, row[4] == "true") << row[0];
        EXPECT_EQ(legal_moves().size(), std::stoul(row[3])) << row[0];
    }
}

}  // namespace
