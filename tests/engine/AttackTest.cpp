/*
 * Puts the engine's attack questions to hand-made positions: who is in check, which squares a side
 * covers, what a move chases and how a capture scores. In the case tables set_fen loads a row's
 * position into the engine's shared state, the question is asked and the answer is compared with
 * the row's number. Order matters: capture scores are asked before the move is made, chases after
 * it. A further test plays seeded random games and holds the quick check shortcuts to check_, the
 * full answer.
 */
#include <random>

#include "tests/engine/CoreFixture.h"

namespace {

using namespace engine;
using enginetest::mv;
using enginetest::set_fen;
using enginetest::sq;

// Both generals are judged in each row, whatever the side to move, so a row also proves that the
// other side is not reported in check by mistake.
struct CheckCase {
    const char* what;
    const char* fen;
    int red_in_check;
    int black_in_check;
};

// Rows come in near pairs that differ by one piece, so a failure points at one rule. The black
// knight on d2 reaches e0 through its leg on d1: with d1 empty red is in check, with the advisor
// on d1 it is not. Generals facing each other on an open file count as a check for both sides.
TEST(Attacks, CheckByEveryKindOfPiece) {
    const CheckCase cases[] = {
        {"kings face each other on an open file", "3k5/9/9/9/9/9/9/9/9/3K5 w", 1, 1},
        {"a piece between the kings", "3k5/9/9/9/9/3P5/9/9/9/3K5 w", 0, 0},
        {"rook along the rank", "5k3/9/9/9/9/9/9/9/9/r3K4 w", 1, 0},
        {"rook blocked", "5k3/9/9/9/9/9/9/9/9/r2NK4 w", 0, 0},
        {"rook along the file", "5k3/9/9/9/4r4/9/9/9/9/4K4 w", 1, 0},
        {"knight with an empty leg", "5k3/9/9/9/9/9/9/3n5/9/4K4 w", 1, 0},
        {"knight with a blocked leg", "5k3/9/9/9/9/9/9/3n5/3A5/4K4 w", 0, 0},
        {"cannon over one screen", "3k5/9/9/9/4c4/9/4P4/9/9/4K4 w", 1, 0},
        {"cannon without a screen", "3k5/9/9/9/4c4/9/9/9/9/4K4 w", 0, 0},
        {"cannon over two screens", "3k5/9/9/9/4c4/4p4/4P4/9/9/4K4 w", 0, 0},
        {"pawn in front of the general", "3k5/9/9/9/9/9/9/9/4p4/4K4 w", 1, 0},
        {"pawn beside the general", "5k3/9/9/9/9/9/9/9/9/3pK4 w", 1, 0},
        {"a pawn never attacks backwards", "3P5/3k5/9/9/9/9/9/9/9/4K4 b", 0, 0},
        {"red pawn below the black general", "9/3k5/3P5/9/9/9/9/9/9/4K4 b", 0, 1},
        {"red pawn beside the black general", "9/3kP4/9/9/9/9/9/9/9/5K3 b", 0, 1},
    };
    for (const CheckCase& c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(check_(RED), c.red_in_check) << c.what;
        EXPECT_EQ(check_(BLACK), c.black_in_check) << c.what;
    }
}

// The question is whether a piece of the given side covers the square, which may be empty or
// occupied. The excluded piece is left out as an attacker but stays on the board as an obstacle.
struct ProtectCase {
    const char* what;
    const char* fen;
    const char* square;
    int side;
    const char* excluded;  // nullptr: none
    int expected;
};

// With rooks on a4 and a0 and a4 excluded, a5 is not covered: a4 may not count and still shuts in
// a0. Take a4 off the board and a0 reaches a5. A cannon covers a square behind one screen when
// something stands there to capture: from a0 over the pawn on a2, the occupied a4 gives 1 and the
// empty a5 gives 0.
TEST(Attacks, ProtectedBySide) {
    const ProtectCase cases[] = {
        {"rook along the file", "5k3/9/9/9/9/R8/9/9/9/R3K4 w", "a7", RED, nullptr, 1},
        {"the excluded rook does not attack", "5k3/9/9/9/9/R8/9/9/9/R3K4 w", "a7", RED, "a4", 0},
        {"the excluded rook still blocks the rook behind it", "5k3/9/9/9/9/R8/9/9/9/R3K4 w", "a5",
         RED, "a4", 0},
        {"without the excluded piece the rook behind reaches", "5k3/9/9/9/9/9/9/9/9/R3K4 w", "a5",
         RED, nullptr, 1},
        {"advisor inside its palace", "5k3/9/9/9/9/9/9/9/4A4/3K5 w", "f2", RED, nullptr, 1},
        {"general next to a palace square", "5k3/9/9/9/9/9/9/9/9/3K5 w", "d1", RED, nullptr, 1},
        {"the excluded general", "5k3/9/9/9/9/9/9/9/9/3K5 w", "d1", RED, "d0", 0},
        {"bishop with an empty eye", "5k3/9/9/9/9/9/9/9/9/2B1K4 w", "e2", RED, nullptr, 1},
        {"bishop with a blocked eye", "5k3/9/9/9/9/9/9/9/3N5/2B1K4 w", "e2", RED, nullptr, 0},
        {"pawn from behind", "5k3/9/9/9/9/9/4P4/9/9/3K5 w", "e4", RED, nullptr, 1},
        {"pawn does not attack sideways before the river", "5k3/9/9/9/9/9/4P4/9/9/3K5 w", "d3", RED,
         nullptr, 0},
        {"crossed pawn attacks sideways", "5k3/9/9/9/4P4/9/9/9/9/3K5 w", "d5", RED, nullptr, 1},
        {"knight with an empty leg", "5k3/9/9/9/9/9/9/9/1N7/3K5 w", "c3", RED, nullptr, 1},
        {"knight with a blocked leg", "5k3/9/9/9/9/9/9/1P7/1N7/3K5 w", "c3", RED, nullptr, 0},
        {"cannon over a screen", "5k3/9/9/9/9/9/9/p8/9/C2K5 w", "a5", RED, nullptr, 0},
        {"cannon captures beyond its screen", "5k3/9/9/9/9/p8/9/p8/9/C2K5 w", "a4", RED, nullptr,
         1},
        {"black pawn protects downwards", "5k3/9/9/4p4/9/9/9/9/9/3K5 w", "e5", BLACK, nullptr, 1},
    };
    for (const ProtectCase& c : cases) {
        set_fen(c.fen);
        // Square 0 means that no piece is excluded, since no real square has that number.
        const EngineSquare excl = c.excluded ? sq(c.excluded) : 0;
        EXPECT_EQ(protected_(sq(c.square), c.side, excl), c.expected) << c.what;
    }
}

// The slot tells what is chased. In these rows 1 goes with a rook, 3 with a knight, 5 with a
// cannon and 7 with a pawn, while 0 means that nothing is chased.
struct ChaseCase {
    const char* what;
    const char* fen;
    const char* move;
    int slot;
};

// A protected piece is normally no chase, but a knight or cannon threatening a rook is one even
// then. Sliding pieces are tested across their direction of travel: after a2a4 the rook looks
// along rank 4, after a1b1 along the b file. A pawn counts once it has crossed the river and
// stands unprotected.
TEST(Attacks, ChaseAfterAMove) {
    const ChaseCase cases[] = {
        {"knight chases even a protected rook", "5k3/9/9/9/3p5/3r5/9/9/N8/4K4 w", "a1b3", 1},
        {"knight chases an unprotected cannon", "5k3/9/9/9/9/3c5/9/9/N8/4K4 w", "a1b3", 5},
        {"knight leaves a protected cannon", "5k3/9/9/9/3p5/3c5/9/9/N8/4K4 w", "a1b3", 0},
        {"rook chases an unprotected knight across its move", "5k3/9/9/9/9/4n4/9/R8/9/3K5 w",
         "a2a4", 3},
        {"rook leaves a protected knight", "5k3/9/9/9/4p4/4n4/9/R8/9/3K5 w", "a2a4", 0},
        {"rook ignores a pawn that has not crossed", "5k3/9/9/4p4/9/9/9/R8/9/3K5 w", "a2a6", 0},
        {"rook chases a crossed unprotected pawn", "5k3/9/9/9/9/9/4p4/R8/9/3K5 w", "a2a3", 7},
        {"rook leaves protected crossed pawns", "5k3/9/9/9/9/9/3pp4/R8/9/4K4 w", "a2a3", 0},
        {"rook moving along the rank looks along the file", "5k3/9/9/9/9/1n7/9/9/R8/3K5 w", "a1b1",
         3},
        {"cannon chases a protected rook", "5k3/9/9/9/4p4/2P1r4/9/C8/9/3K5 w", "a2a4", 1},
        {"cannon needs a screen", "5k3/9/9/9/9/4n4/9/C8/9/3K5 w", "a2a4", 0},
        {"general never chases", "5k3/9/9/9/9/9/9/9/9/3K1n3 w", "d0e0", 0},
    };
    for (const ChaseCase& c : cases) {
        set_fen(c.fen);
        const EngineMove m = mv(c.move);
        ASSERT_TRUE(legal_move(m)) << c.what;
        // The chase is judged from the square the piece has reached, so the move must be on the
        // board first. It is not taken back, because the next row loads a fresh position.
        make_move(m);
        EXPECT_EQ(chased_(m), c.slot) << c.what;
    }
}

// The fields mvvlva and good are separate expectations: the first is the exact ordering score, the
// second says whether the capture counts as worthwhile.
struct CaptureCase {
    const char* what;
    const char* fen;
    const char* move;
    int mvvlva;
    int good;
};

// Protection costs the capturing side its own piece, hence 4 - 2 + 1 = 3 for a pawn taking a
// protected rook. Here scores of 3 and 4 are good captures, 0 and 1 are not. The two knight rows
// differ in where the pawn stands: one that has crossed the river scores 1, one still at home
// scores 0.
TEST(Attacks, CaptureScores) {
    const CaptureCase cases[] = {
        {"rook takes an unprotected knight", "5k3/9/9/9/n8/9/9/9/9/R2K5 w", "a0a5", 4, 1},
        {"knight takes a protected pawn on its own half", "5k3/9/9/9/9/9/3pp4/2N6/9/4K4 w", "c2e3",
         1, 0},
        {"knight takes a protected pawn on the far half", "5k3/9/4p4/4p4/9/3N5/9/9/9/3K5 w", "d4e6",
         0, 0},
        {"pawn takes a protected rook", "5k3/9/9/9/4p4/4r4/4P4/9/9/3K5 w", "e3e4", 4 - 2 + 1, 1},
        {"rook takes a protected cannon", "5k3/9/9/9/4p4/4c4/9/9/9/3KR4 w", "e0e4", 1, 0},
        {"a quiet move to a safe square", "5k3/9/9/9/9/9/9/9/9/R2K5 w", "a0a5", 1, 0},
    };
    for (const CaptureCase& c : cases) {
        set_fen(c.fen);
        const EngineMove m = mv(c.move);
        ASSERT_TRUE(legal_move(m)) << c.what;
        // Both functions need the victim still standing on the target square, so they are asked
        // without making the move.
        EXPECT_EQ(get_mvvlva(m), c.mvvlva) << c.what;
        EXPECT_EQ(good_cap(m), c.good) << c.what;
    }
}

// The search's shortcuts for the two check questions must give exactly check_'s answers:
// every pseudo-legal move of random games (where checks, pins, screens and knight legs all
// come up) and a few positions built around the shortcut's edges.
TEST(Attacks, CheckShortcutsAgreeWithTheFullTest) {
    // Leaves the position as it found it, since each move made is unmade before the next. The
    // mover is saved at the start because make_move passes the turn to the other side.
    auto compare_all_moves = [](const std::string& where) {
        const int mover = get_turn();
        const bool was_in_check = check_(mover) != 0;
        for (const EngineMove m : enginetest::generated(GEN_ALL)) {
            // This shortcut judges a move before it is made, unlike gives_check and exposes_king
            // below, and it is meant for a side already in check.
            const bool may_answer = was_in_check && may_answer_check(m) != 0;
            const int captured = make_move(m);
            // After make_move the side to move is the opponent, so check_(get_turn()) asks whether
            // the move attacked the other general.
            EXPECT_EQ(gives_check(m), check_(get_turn())) << where << " " << move_text(m);
            if (was_in_check) {
                // Passing a move over is only right when it leaves the general in check.
                if (!may_answer) {
                    EXPECT_EQ(check_(mover), 1) << where << " " << move_text(m);
                }
            } else {
                // Equality is demanded here, while may_answer_check above is held to one
                // direction: it may let through a move that does not help, but may not reject one
                // that does.
                EXPECT_EQ(exposes_king(m, mover), check_(mover)) << where << " " << move_text(m);
            }
            unmake_move(m, captured);
        }
    };
    const char* edges[] = {
        "4k4/9/9/9/9/4R4/9/9/9/4K4 w",      // the rook between the generals leaves the file
        "3k5/9/9/9/9/9/9/3n5/3A5/4K4 w",    // the advisor blocks a knight's leg
        "4k4/9/9/4c4/9/4N4/4P4/9/9/4K4 w",  // one of two screens leaves the file
        "4k4/9/9/4c4/9/9/9/R8/9/4K4 w",     // the rook can step in as a screen
        "5k3/9/9/9/9/9/9/9/9/r2RK4 w",      // a rook pinned along the rank
        "9/3k5/9/9/2N6/9/9/9/9/4K4 w",      // the knight lands two squares from the general
        "4k4/2Nr5/9/9/9/9/9/9/9/5K3 b",     // black's rook blocks a knight's leg
        "3k5/9/9/9/9/9/9/3n5/9/R3K4 w",     // a knight checks: take it, block its leg, step
        "4k4/9/9/9/4r4/9/9/9/9/R2NK4 w",    // a rook checks along the file: block or take
        "4k4/9/9/9/4r4/9/9/3n5/9/R2AK4 w",  // a double check: only the general can answer
        "4k4/9/9/9/4c4/9/4N4/9/9/1R2K4 w",  // a cannon checks over a screen: move the screen
    };
    for (const char* fen : edges) {
        set_fen(fen);
        compare_all_moves(fen);
    }
    // The seed and the plain remainder keep the games the same from run to run, so a reported game
    // and ply can be reached again. A standard distribution could draw differently on another
    // library.
    std::mt19937 rng(5);
    for (int game = 0; game < 40; ++game) {
        set_fen(_startfen);
        for (int ply = 0; ply < 160; ++ply) {
            compare_all_moves("game " + std::to_string(game) + " ply " + std::to_string(ply));
            const std::vector<EngineMove> moves = legal_moves();
            // A side without a legal move ends the game. Without this the remainder below would
            // divide by zero.
            if (moves.empty()) break;
            make_move(moves[rng() % moves.size()]);
        }
    }
}

// Scoring packs the value into the move word itself, so a scored word no longer equals the plain
// move. The value 4 is that of the same capture in CaptureScores. The move must be read through
// move_getmove until del_mvvlva strips the score again.
TEST(Attacks, ScoresRideInTheUpperBits) {
    set_fen("5k3/9/9/9/n8/9/9/9/9/R2K5 w");
    std::vector<EngineMove> list = enginetest::generated(GEN_CAPTURES);
    ASSERT_EQ(list.size(), 1u);
    set_mvvlva(list.data(), 1);
    EXPECT_EQ(move_getval(list[0]), 4);
    EXPECT_EQ(move_getmove(list[0]), mv("a0a5"));
    del_mvvlva(list.data(), 1);
    EXPECT_EQ(list[0], mv("a0a5"));
}

}  // namespace
