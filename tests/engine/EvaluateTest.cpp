#include <cctype>

#include "engine/evaluate.h"
#include "tests/engine/CoreFixture.h"

namespace {

using namespace engine;
using enginetest::set_fen;

int full_window() {
    return evaluate_(-INFINITYA, INFINITYA);
}

TEST(Evaluate, StartPositionIsBalanced) {
    set_fen(_startfen);
    EXPECT_EQ(_redvl, _blackvl);
    EXPECT_EQ(_advanced, 4);
    EXPECT_EQ(evaluate_shape(), 0);
    EXPECT_EQ(evaluate_hold(), 0);
    EXPECT_EQ(evaluate_rookmobility(), 0);
    EXPECT_EQ(evaluate_knighttrap(), 0);
    EXPECT_EQ(full_window(), 4);
}

// The board turned through 180 degrees with the colours and the side to move swapped.
std::string turned(const std::string& fen) {
    const std::size_t blank = fen.find(' ');
    std::string board = fen.substr(0, blank);
    std::reverse(board.begin(), board.end());
    for (char& c : board)
        c = std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
    const bool red = blank == std::string::npos || fen[blank + 1] != 'b';
    return board + (red ? " b" : " w");
}

TEST(Evaluate, ColourSymmetry) {
    // Black reads the tables through the turn, so a turned position scores the same for the
    // side to move.
    for (const char* fen : {"2bakab2/9/1rnRc1n1r/p1p1p3p/9/2P6/P3P3P/B1C1C1c2/9/RN1AKAB2 w",
                            "r3ka2r/4a4/n3b3n/p3N1pc1/2b6/P7p/4P1P1P/4B2C1/9/R2AKABNR w",
                            "4k4/4n4/9/9/4R4/9/9/9/9/3K5 b", "3k5/9/9/9/9/9/9/9/8R/3K3RN w"}) {
        set_fen(fen);
        const int score = full_window();
        const int red_sum = _redvl;
        set_fen(turned(fen));
        EXPECT_EQ(full_window(), score) << fen;
        EXPECT_EQ(_blackvl, red_sum) << fen;
    }
}

TEST(Evaluate, BareBoardUsesEndGameValues) {
    set_fen("4k4/9/9/9/9/9/9/9/9/4K4 w");
    EXPECT_EQ(_advanced, 0);
    // With no material left the blend is the end-game table alone.
    EXPECT_EQ(_eval[ROOK | RED_BIT][enginetest::sq("e5")], r_end[enginetest::sq("e5")]);
    EXPECT_EQ(_eval[KNIGHT][enginetest::sq("a0")], n_end[enginetest::sq("a0")]);
    EXPECT_EQ(_eval[CANNON | RED_BIT][enginetest::sq("e1")], c_end[enginetest::sq("e1")]);
}

TEST(Evaluate, RunningSumsFollowMakeAndUnmake) {
    set_fen("r3ka2r/4a4/n3b3n/p3N1pc1/2b6/P7p/4P1P1P/4B2C1/9/R2AKABNR w");
    const int red = _redvl;
    const int black = _blackvl;
    for (const EngineMove m : legal_moves()) {
        const int captured = make_move(m);
        unmake_move(m, captured);
        ASSERT_EQ(_redvl, red) << move_text(m);
        ASSERT_EQ(_blackvl, black) << move_text(m);
    }
    const EngineMove knight = enginetest::mv("e6c7");
    const int captured = make_move(knight);
    EXPECT_EQ(_redvl, red - piece_value(KNIGHT | RED_BIT, enginetest::sq("e6")) +
                          piece_value(KNIGHT | RED_BIT, enginetest::sq("c7")));
    unmake_move(knight, captured);
    EXPECT_EQ(_redvl, red);
    EXPECT_EQ(_blackvl, black);
}

TEST(Evaluate, MissingAdvisorAgainstTwoRooks) {
    // Red has no advisor, black keeps both rooks: red's danger is the advisor threat.
    set_fen("r2k4r/9/9/9/9/9/9/9/9/4K4 w");
    EXPECT_EQ(threat_advisor_red, 10 * 8);
    const int with_rooks = evaluate_shape();
    EXPECT_EQ(with_rooks, -threat_advisor_red + 0);
    set_fen("r2k5/9/9/9/9/9/9/9/9/4K4 w");
    EXPECT_EQ(evaluate_shape(), 0) << "one black rook is no advisor threat";
}

TEST(Evaluate, CannonFacingTheGeneralBehindItsAdvisors) {
    // Both advisors at home and an open file: the hollow-cannon threat, by the cannon's row.
    set_fen("3k5/9/9/9/4c4/9/9/9/9/3AKA3 w");
    ASSERT_GT(threat_hollow[15 - 7], 0);
    EXPECT_EQ(evaluate_shape(), -threat_hollow[15 - 7]);
    set_fen("3k5/9/9/9/4c4/9/9/9/9/3AKA3 b");
    EXPECT_EQ(evaluate_shape(), threat_hollow[15 - 7]);
    // One advisor on the palace centre, a screen in front of it and the general behind it: a
    // quarter of the central threat, and 20 more when black also attacks the empty corner.
    set_fen("3k5/9/9/9/4c4/9/4P4/9/4A4/3AK4 w");
    EXPECT_EQ(evaluate_shape(), -(threat_central[15 - 7] >> 2));
    set_fen("3k1r3/9/9/9/4c4/9/4P4/9/4A4/3AK4 w");
    EXPECT_EQ(evaluate_shape(), -(threat_central[15 - 7] >> 2) - 20);
}

TEST(Evaluate, KnightTrappedOnTheEdge) {
    // A red knight in the corner with both legs blocked pays 10.
    set_fen("3k5/9/9/9/9/9/9/9/8R/3K3RN w");
    EXPECT_EQ(evaluate_knighttrap(), -10);
    set_fen("3k5/9/9/9/9/9/9/9/8R/3K3RN b");
    EXPECT_EQ(evaluate_knighttrap(), 10);
    // Its free squares are on the edge (a2) or attacked by the black rook (c2, d1).
    set_fen("3k5/9/9/9/9/9/9/9/2r6/1N2K4 w");
    EXPECT_EQ(evaluate_knighttrap(), -10);
    set_fen("3k5/9/9/9/9/4N4/9/9/9/3K5 w");
    EXPECT_EQ(evaluate_knighttrap(), 0) << "a central knight has good squares";
}

TEST(Evaluate, RookMobilityCountsEmptySquares) {
    set_fen("3k5/9/9/9/9/9/9/9/9/R3K4 w");
    // Up the a-file 9 squares, along the rank b0..d0 3 squares.
    EXPECT_EQ(evaluate_rookmobility(), 12);
}

TEST(Evaluate, RookPinsAKnightAgainstTheGeneral) {
    // Red rook e5, black knight e8 between it and the general e9, nothing protects the knight.
    set_fen("4k4/4n4/9/9/4R4/9/9/9/9/3K5 w");
    EXPECT_EQ(evaluate_hold(), 44 - 4 * 4);
    set_fen("4k4/4n4/4a4/9/4R4/9/9/9/9/3K5 w");
    EXPECT_EQ(evaluate_hold(), 0) << "two pieces between: no pin";
}

TEST(Evaluate, LazyWindowSkipsThePatternTerms) {
    set_fen("r3ka2r/4a4/n3b3n/p3N1pc1/2b6/P7p/4P1P1P/4B2C1/9/R2AKABNR w");
    const int base = _advanced + _redvl - _blackvl;
    EXPECT_EQ(evaluate_(base + 160, base + 161), base + 160);
    EXPECT_EQ(evaluate_(base - 161, base - 160), base - 160);
    const int full = full_window();
    EXPECT_EQ(full, base + evaluate_shape() + evaluate_hold() + evaluate_rookmobility() +
                        evaluate_knighttrap());
}

}  // namespace
