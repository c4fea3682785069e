/*
 * Pins down the rules of movement, check and undo on small hand-made positions. A table of
 * positions and moves runs through one parameterised test, which asks Rules::move for a verdict
 * and then inspects the board; the later tests call the attack, suicide, revert and bounds checks
 * directly. Rules acts on the grid and turn it is given, so the tests look for its effects in
 * their own Position. Calls take column before row while the grid is indexed row first, and rank 0
 * is row 9.
 */
#include <gtest/gtest.h>

#include <string>

#include "BoardFixtures.h"
#include "board/Rules.h"
#include "tests/support/CaseName.h"

namespace board {
namespace {

using testing::moveFrom;
using testing::positionFrom;

// One row of the table below. The move is in file and rank text, so a0a9 runs from grid row 9 up
// to row 0, and the FEN's side field decides who is to move. The name becomes part of the test's
// name, so two rows must not share one.
struct MoveCase {
    const char* name;
    const char* fen;
    const char* move;
    bool legal;
};

// Failure messages and listings show the case, not its bytes.
void PrintTo(const MoveCase& c, std::ostream* out) {
    *out << c.move << " in " << c.fen << (c.legal ? " (legal)" : " (refused)");
}

// Each case is one question to `move`: may the side to move play this? Positions keep both
// generals apart (an advisor or pawn between them) unless the case is about facing generals.
const MoveCase kMoveCases[] = {
    // Chariot: slides, stops at the first piece, captures it when it is the other side's.
    {"chariot slides along a file", "4k4/9/9/9/9/9/9/9/4A4/R3K4 w", "a0a9", true},
    {"chariot slides along a rank", "4k4/9/9/9/9/9/9/9/4A4/R3K4 w", "a0d0", true},
    {"chariot cannot jump", "4k4/9/9/9/9/9/P8/9/4A4/R3K4 w", "a0a9", false},
    {"chariot captures the first piece", "4k4/9/9/9/9/9/p8/9/4A4/R3K4 w", "a0a3", true},
    {"chariot cannot capture own piece", "4k4/9/9/9/9/9/P8/9/4A4/R3K4 w", "a0a3", false},
    {"chariot does not move diagonally", "4k4/9/9/9/9/9/9/9/4A4/R3K4 w", "a0b1", false},
    // Horse: one step orthogonally then one diagonally; the leg must be empty.
    {"horse jumps", "4k4/9/9/9/9/9/9/9/4A4/1N2K4 w", "b0c2", true},
    {"horse blocked by its leg", "4k4/9/9/9/9/9/9/9/1P2A4/1N2K4 w", "b0c2", false},
    {"horse with blocked leg jumps elsewhere", "4k4/9/9/9/9/9/9/9/1P2A4/1N2K4 w", "b0d1", true},
    {"horse blocked sideways", "4k4/9/9/9/9/9/9/9/4A4/1NB1K4 w", "b0d1", false},
    {"horse captures", "4k4/9/9/9/9/9/9/2p6/4A4/1N2K4 w", "b0c2", true},
    {"horse does not move straight", "4k4/9/9/9/9/9/9/9/4A4/1N2K4 w", "b0b2", false},
    // Elephant: two diagonal steps, eye empty, never across the river.
    {"elephant moves", "4k4/9/9/9/9/9/9/9/4A4/2B1K4 w", "c0e2", true},
    {"elephant eye blocked", "4k4/9/9/9/9/9/9/9/3PA4/2B1K4 w", "c0e2", false},
    {"elephant stays home", "4k4/9/9/9/9/2B6/9/9/4A4/4K4 w", "c4e6", false},
    {"black elephant stays home", "4k4/9/9/9/2b6/9/9/9/4A4/4K4 b", "c5e3", false},
    {"black elephant moves on its half", "4k4/9/9/9/2b6/9/9/9/4A4/4K4 b", "c5a7", true},
    // Advisor: one diagonal step inside the palace.
    {"advisor steps diagonally", "4k4/9/9/9/9/9/9/9/9/3AK4 w", "d0e1", true},
    {"advisor stays in the palace", "3k5/9/9/9/9/9/9/9/4A4/4K4 w", "e1f2", true},
    {"advisor may not open the generals' file", "4k4/9/9/9/9/9/9/9/4A4/4K4 w", "e1f2", false},
    {"advisor cannot leave the palace", "4k4/9/9/9/9/9/9/5A3/9/4K4 w", "f2g3", false},
    {"advisor does not move straight", "4k4/9/9/9/9/9/9/9/9/3AK4 w", "d0d1", false},
    // General: one orthogonal step inside the palace.
    {"general steps", "3k5/9/9/9/9/9/9/9/9/4K4 w", "e0e1", true},
    {"general cannot leave the palace", "3k5/9/9/9/9/9/9/9/9/5K3 w", "f0g0", false},
    {"general does not move diagonally", "3k5/9/9/9/9/9/9/9/9/4K4 w", "e0d1", false},
    {"general does not move two steps", "3k5/9/9/9/9/9/9/9/9/4K4 w", "e0e2", false},
    // Cannon: slides like a chariot, captures over exactly one screen.
    {"cannon slides", "4k4/9/9/9/9/9/9/1C7/4A4/4K4 w", "b2b9", true},
    {"cannon captures over one screen", "1r2k4/9/9/9/1p7/9/9/1C7/4A4/4K4 w", "b2b9", true},
    {"cannon cannot capture without screen", "1r2k4/9/9/9/9/9/9/1C7/4A4/4K4 w", "b2b9", false},
    {"cannon cannot capture over two screens", "1r2k4/9/1p7/9/1p7/9/9/1C7/4A4/4K4 w", "b2b9",
     false},
    {"cannon cannot slide through a piece", "4k4/9/9/9/1p7/9/9/1C7/4A4/4K4 w", "b2b7", false},
    {"cannon screen may be its own piece", "1r2k4/9/9/9/1P7/9/9/1C7/4A4/4K4 w", "b2b9", true},
    // Soldier: forward only before the river, also sideways after it, never back.
    {"soldier steps forward", "4k4/9/9/9/9/9/P8/9/4A4/4K4 w", "a3a4", true},
    {"soldier cannot step sideways at home", "4k4/9/9/9/9/9/P8/9/4A4/4K4 w", "a3b3", false},
    {"soldier steps sideways across the river", "4k4/9/9/9/P8/9/9/9/4A4/4K4 w", "a5b5", true},
    {"soldier never steps back", "4k4/9/9/9/P8/9/9/9/4A4/4K4 w", "a5a4", false},
    {"soldier steps one cell only", "4k4/9/9/9/9/9/P8/9/4A4/4K4 w", "a3a5", false},
    {"black soldier steps down", "4k4/9/9/p8/9/9/9/9/4A4/4K4 b", "a6a5", true},
    {"black soldier across the river steps sideways", "4k4/9/9/9/9/p8/9/9/4A4/4K4 b", "a4b4", true},
    {"black soldier never steps back", "4k4/9/9/9/9/p8/9/9/4A4/4K4 b", "a4a5", false},
    // King safety: self-check, facing generals, answers to check.
    {"piece between generals is pinned", "4k4/9/9/9/9/9/9/9/4R4/4K4 w", "e1d1", false},
    {"piece between generals moves on the file", "4k4/9/9/9/9/9/9/9/4R4/4K4 w", "e1e5", true},
    {"general may not face the other", "3k5/9/9/9/9/9/9/9/9/4K4 w", "e0d0", false},
    {"general steps off an open file", "3k5/9/9/9/9/9/9/9/4A4/3K5 w", "d0e0", true},
    {"advisor captures the only checker", "4k4/9/9/9/9/9/9/9/4r4/3AK4 w", "d0e1", true},
    {"general captures an unprotected checker", "3k5/9/9/9/9/9/9/9/4r4/4K4 w", "e0e1", true},
    {"general cannot capture a protected checker", "3k5/9/9/9/9/9/9/4r4/4r4/4K4 w", "e0e1", false},
    {"chariot blocks the check", "3k5/9/9/9/9/9/9/4r4/R8/4K4 w", "a1e1", true},
    {"unrelated move in check refused", "3k5/9/9/9/9/9/9/4r4/R8/4K4 w", "a1a2", false},
    {"horse blocks the check", "3k5/9/9/9/9/9/9/4r4/9/2N1K4 w", "c0e1", true},
    {"horse captures the attacker", "3k5/9/9/9/9/9/9/3r5/9/2N1K4 w", "c0d2", true},
    // Turn and colour.
    {"black cannot capture its own piece", "4k4/4a4/9/9/9/9/9/9/9/4K4 b", "e9e8", false},
    {"nothing moves onto its own square", "4k4/9/9/9/9/9/9/9/4A4/R3K4 w", "a0a0", false},
};

// Needs no setup of its own; it exists to tie the test body to the table, giving one separate test
// per row.
class MoveRules : public ::testing::TestWithParam<MoveCase> {};

// The verdict alone is not enough: an accepted move must also change the board and pass the turn,
// and a refused one must leave both as they were. For example, with an advisor on e1 between the
// generals, e1f2 takes it from column 4, row 8 to column 5, row 7. That is a proper advisor step,
// yet it empties the file between the generals, so the answer is false and the position must equal
// its copy.
TEST_P(MoveRules, AnswersAndAppliesOnlyLegalMoves) {
    const MoveCase& c = GetParam();
    Position pos = positionFrom(c.fen);
    // A full copy taken before the move, since Rules will write to pos itself.
    const Position before = pos;
    Rules rules(pos.grid, pos.turn);
    Move m{};
    // parseMove refuses a move whose two squares are equal, so moveFrom would fail the test before
    // the rules were asked. The move is built by hand instead: a0 is column 0, row 9.
    if (std::string(c.move) == "a0a0") {
        m = Move{0, 9, 0, 9};
    } else {
        m = moveFrom(c.move);
    }
    // Read now, because an accepted move empties this cell.
    const PieceCode moved = pos.grid[m.fromRow][m.fromCol];
    // An EXPECT rather than an ASSERT, so that a wrong verdict is still followed by the checks on
    // the board.
    EXPECT_EQ(rules.move(m.fromCol, m.fromRow, m.toCol, m.toRow), c.legal)
        << c.fen << " " << c.move;
    if (c.legal) {
        EXPECT_EQ(pos.grid[m.toRow][m.toCol], moved);
        EXPECT_EQ(pos.grid[m.fromRow][m.fromCol], kEmpty);
        EXPECT_NE(pos.turn, before.turn);
    } else {
        // Compares grid and turn together, so a move that was tried on the board and not fully
        // taken back shows up here.
        EXPECT_EQ(pos, before) << "a refused move must change nothing";
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, while the table's names
// contain spaces, so they go through caseName first.
INSTANTIATE_TEST_SUITE_P(Board, MoveRules, ::testing::ValuesIn(kMoveCases),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                             return tavlon_test::caseName(info.param.name);
                         });

// isJiangRed tells whether the red general is under attack and isJiangBlack the same for black,
// whoever is to move. Both are asked each time, so that an answer for the wrong side is caught.
TEST(Rules, CheckTestsFindBothGenerals) {
    // A black horse on row 9 with an empty leg attacks a red general one or two columns away.
    for (const char* fen : {"3k5/9/9/9/9/9/9/9/4K4/2n6 w", "3k5/9/9/9/9/9/9/4K4/9/3n5 w"}) {
        Position pos = positionFrom(fen);
        Rules rules(pos.grid, pos.turn);
        // In the first position the horse at column 2, row 9 reaches the general at column 4, row
        // 8 through the empty leg at column 3, row 9. In the second it goes from column 3, row 9
        // to column 4, row 7 through the leg at column 3, row 8.
        EXPECT_TRUE(rules.isJiangRed()) << fen;
        EXPECT_FALSE(rules.isJiangBlack()) << fen;
    }
    // Column 4 is empty from row 1 to row 8, so the generals see each other and both tests must
    // answer true.
    Position open = positionFrom("4k4/9/9/9/9/9/9/9/9/4K4 w");
    Rules rules(open.grid, open.turn);
    EXPECT_TRUE(rules.isJiangRed()) << "facing generals attack each other";
    EXPECT_TRUE(rules.isJiangBlack());
    Position start{startGrid(), kRed};
    Rules startRules(start.grid, start.turn);
    EXPECT_FALSE(startRules.isJiangRed());
    EXPECT_FALSE(startRules.isJiangBlack());
}

// The horse on c0 already attacks the general on e1. The soldier's step is proper in itself but
// does not answer the check. Being refused, it leaves red to move on the same board, which the
// second call relies on: the general goes to column 4, row 7, where the horse cannot reach.
TEST(Rules, MoveThatLeavesHorseCheckIsRefused) {
    Position pos = positionFrom("3k5/9/9/9/9/9/P8/9/4K4/2n6 w");
    Rules rules(pos.grid, pos.turn);
    EXPECT_FALSE(rules.move(0, 6, 0, 5)) << "a3a4 leaves the general in the horse's reach";
    EXPECT_TRUE(rules.move(4, 8, 4, 7)) << "e1e2 steps out of it";
}

// isAimInAttack takes a column, a row and a side. In these positions the cell asked about holds
// the red general, side 0 is passed, and the possible attackers are black.
TEST(Rules, AttackTestIgnoresBlockedHorsesAndCountsCannonScreens) {
    // The horse would need column 3, row 9 as its leg to reach column 4, row 8, and a soldier
    // stands there.
    const Position blocked = positionFrom("3k5/9/9/9/9/9/9/9/4K4/2nP5 w");
    EXPECT_FALSE(isAimInAttack(blocked.grid, 4, 8, 0)) << "the horse's leg is occupied";
    // Between the cannon on row 2 and the general on row 9 stands only the soldier on row 7, which
    // makes exactly one screen.
    const Position cannon = positionFrom("4k4/9/4c4/9/9/9/9/4P4/9/4K4 w");
    EXPECT_TRUE(isAimInAttack(cannon.grid, 4, 9, 0)) << "cannon over one screen";
    // The extra soldier on row 4 makes two screens, and the cannon's attack is gone.
    const Position twoScreens = positionFrom("4k4/9/4c4/9/4p4/9/9/4P4/9/4K4 w");
    EXPECT_FALSE(isAimInAttack(twoScreens.grid, 4, 9, 0));
    // A bad side or cell is answered with false, the same as an unattacked cell, so false does not
    // prove that the arguments were valid.
    EXPECT_FALSE(isAimInAttack(cannon.grid, 4, 9, 2)) << "side must be 0 or 1";
    EXPECT_FALSE(isAimInAttack(cannon.grid, -1, 40, 0)) << "off the board";
}

// A suicide move is one that leaves the mover's own general attacked. The chariot at column 4, row
// 8 is all that separates the generals: going to column 3 exposes them to each other, while going
// to row 3 keeps it on their file. The grid is compared afterwards because a question about a move
// must not play it.
TEST(Rules, SuicideTestLeavesGridUntouched) {
    const Position pos = positionFrom("4k4/9/9/9/9/9/9/9/4R4/4K4 w");
    const BoardGrid before = pos.grid;
    EXPECT_TRUE(isSuicideMove(pos.grid, 4, 8, 3, 8));
    EXPECT_FALSE(isSuicideMove(pos.grid, 4, 8, 4, 3));
    EXPECT_EQ(pos.grid, before);
    // False here only means that no suicide was found, not that the move can be played; bounds
    // have to be checked apart from this.
    EXPECT_FALSE(isSuicideMove(pos.grid, 4, 8, 12, 3)) << "off the board is not a suicide";
}

// The cannon goes from row 7 to row 0 on column 1, over the soldier on row 4, and takes the
// chariot. revert gets the move in its original direction, not swapped, together with the captured
// code, and must also hand the turn back.
TEST(Rules, RevertRestoresCapturesAndTurn) {
    Position pos = positionFrom("1r2k4/9/9/9/1p7/9/9/1C7/4A4/4K4 w");
    const Position before = pos;
    Rules rules(pos.grid, pos.turn);
    // Saved before the move, since the cannon then stands on this cell.
    const PieceCode captured = pos.grid[0][1];
    ASSERT_TRUE(rules.move(1, 7, 1, 0));
    EXPECT_EQ(pos.grid[0][1], kRedCannon);
    ASSERT_TRUE(rules.revert(1, 7, 1, 0, captured));
    EXPECT_EQ(pos, before);
}

// Columns run from 0 to 8 and rows from 0 to 9, so -1, 9 as a column and 10 as a row each lie just
// outside. The revert has good squares but 15 as its captured code, which is no piece. The board
// is compared once after all five refusals.
TEST(Rules, RefusesCoordinatesOffTheBoardAndBadCodes) {
    Position pos{startGrid(), kRed};
    const Position before = pos;
    Rules rules(pos.grid, pos.turn);
    EXPECT_FALSE(rules.move(-1, 9, 0, 9));
    EXPECT_FALSE(rules.move(0, 9, 0, 10));
    EXPECT_FALSE(rules.isMoveable(9, 0, 8, 0));
    EXPECT_FALSE(rules.move_piece(0, 10, 0, 9));
    EXPECT_FALSE(rules.revert(0, 9, 0, 8, 15));
    EXPECT_EQ(pos, before);
    pos.grid[5][4] = 99;  // a corrupt cell is neither a piece nor a target
    // One step forward by the soldier at column 4, row 6, legal on an untouched board; only the
    // corrupt target stops it. The next call makes the corrupt cell the mover instead.
    EXPECT_FALSE(rules.isMoveable(4, 6, 4, 5));
    EXPECT_FALSE(rules.isMoveable(4, 5, 4, 4));
    EXPECT_FALSE(hasValidCodes(pos.grid));
}

// The 44 moves are 4 by the chariots, 4 by the horses, 4 by the elephants, 2 by the advisors, 1 by
// the general, 24 by the cannons and 5 by the soldiers. Each cannon has 11 slides and one capture,
// the horse behind the opposing cannon. The start is symmetrical, so black has the same count.
TEST(Rules, LegalMovesFromTheStart) {
    EXPECT_EQ(legalMoves(startGrid(), kRed).size(), 44u);
    EXPECT_EQ(legalMoves(startGrid(), kBlack).size(), 44u);
    EXPECT_FALSE(inCheck(startGrid(), kRed));
}

}  // namespace
}  // namespace board
