/*
 * Checks the move generator against known counts, against piece rules on small boards and against
 * the engine's other views of the same moves. The full list from GEN_ALL is the yardstick:
 * captures and quiet moves must add up to it, the captures must keep its order, and legal_move
 * must accept exactly its members. The moves are pseudo-legal, so they may leave the mover's own
 * general in check. All of it works on the engine's global position, so set_fen has to come before
 * any generating.
 */
#include <random>

#include "tests/engine/CoreFixture.h"

namespace {

using namespace engine;
using enginetest::generated;
using enginetest::mv;
using enginetest::set_fen;
using enginetest::texts;
using Texts = std::vector<std::string>;

bool contains(const Texts& list, const std::string& move) {
    return std::find(list.begin(), list.end(), move) != list.end();
}

// The two captures are the cannons: from b2 the black cannon on b7 is the screen and the knight on
// b9 the target, and likewise on the h-file. That leaves 44 - 2 = 42 quiet moves.
TEST(MoveGen, StartPositionCounts) {
    set_fen(_startfen);
    EXPECT_EQ(generated(GEN_ALL).size(), 44u);
    EXPECT_EQ(texts(generated(GEN_CAPTURES)), (Texts{"b2b9", "h2h9"}));
    EXPECT_EQ(generated(GEN_QUIET).size(), 42u);
    EXPECT_EQ(check_(RED), 0);
    EXPECT_EQ(check_(BLACK), 0);
}

TEST(MoveGen, CapturesAndQuietMovesPartitionAllMoves) {
    for (const char* fen :
         {"2bakab2/9/1rnRc1n1r/p1p1p3p/9/2P6/P3P3P/B1C1C1c2/9/RN1AKAB2 w - - 0 12",
          "r3ka2r/4a4/n3b3n/p3N1pc1/2b6/P7p/4P1P1P/4B2C1/9/R2AKABNR b - - 3 12"}) {
        set_fen(fen);
        Texts split = texts(generated(GEN_CAPTURES));
        const Texts quiet = texts(generated(GEN_QUIET));
        // Joining the lists shows both kinds of error: a move in both appears twice, and a move in
        // neither is absent. Only the joined list is sorted here, so the comparison relies on
        // texts returning its moves in sorted order.
        split.insert(split.end(), quiet.begin(), quiet.end());
        std::sort(split.begin(), split.end());
        EXPECT_EQ(split, texts(generated(GEN_ALL))) << fen;
        // on_ gives the destination square, and its content before the move decides the kind:
        // occupied for a capture, empty for a quiet move.
        for (const EngineMove m : generated(GEN_CAPTURES)) EXPECT_NE(get_qiz(on_(m)), 0);
        for (const EngineMove m : generated(GEN_QUIET)) EXPECT_EQ(get_qiz(on_(m)), 0);
    }
}

// Captures have a generator of their own, and the search's capture order breaks ties by
// place in the list: it must yield exactly the captures of the full list, in the same order,
// in the positions of random games.
TEST(MoveGen, CapturesComeInTheOrderOfTheFullList) {
    std::mt19937 rng(11);
    for (int game = 0; game < 30; ++game) {
        set_fen(_startfen);
        for (int ply = 0; ply < 150; ++ply) {
            // Filtering the full list keeps its order, and the vectors are compared unsorted, so a
            // capture in the wrong place fails as well as a missing one.
            std::vector<EngineMove> expected;
            for (const EngineMove m : generated(GEN_ALL))
                if (get_qiz(on_(m)) != 0) expected.push_back(m);
            ASSERT_EQ(generated(GEN_CAPTURES), expected) << "game " << game << " ply " << ply;
            // Play goes on with legal moves, not the pseudo-legal list, so a game ends at mate or
            // stalemate and does not run on after a general is taken.
            const std::vector<EngineMove> moves = legal_moves();
            if (moves.empty()) break;
            make_move(moves[rng() % moves.size()]);
        }
    }
}

TEST(MoveGen, OrderFollowsPieceNumbers) {
    // Rook first, king last: the move picker relies on a fixed order.
    set_fen("3k5/9/9/9/9/9/9/9/4A4/R3K4 w - - 0 1");
    const std::vector<EngineMove> moves = generated(GEN_ALL);
    ASSERT_FALSE(moves.empty());
    // last_ gives the origin square, so this reads the piece that moves. Only the two ends of the
    // list are checked, not the place of the advisor between them.
    EXPECT_EQ(get_qiz(last_(moves.front())), ROOK | RED_BIT);
    EXPECT_EQ(get_qiz(last_(moves.back())), KING | RED_BIT);
}

// One rule on a small board: the moves in present must be generated and those in absent must not.
// Moves in neither list are not checked, so a case names just those that show the rule.
struct PieceCase {
    const char* what;
    const char* fen;
    Texts present;
    Texts absent;
};

TEST(MoveGen, PieceRules) {
    // In the row Cp1rpK3 the cannon on a0 has the pawn on b0 as its screen, passes over the empty
    // c0 and may take the rook on d0; the pawn on e0 is behind that target and out of reach. For
    // the blocked bishop, the advisor on d1 stands midway between c0 and e2, while the way to a2
    // over b1 is open.
    const PieceCase cases[] = {
        {"cannon with no screen captures nothing",
         "3k5/9/9/9/9/9/9/9/9/C2pK4 w",
         {"a0b0", "a0c0"},
         {"a0d0"}},
        {"cannon captures only the first piece beyond its screen",
         "3k5/9/9/9/9/9/9/9/9/Cp1rpK3 w",
         {"a0d0"},
         {"a0e0", "a0c0", "a0b0"}},
        {"bishop never crosses the river",
         "3k5/9/9/9/9/2B6/9/9/9/4K4 w",
         {"c4a2", "c4e2"},
         {"c4a6", "c4e6"}},
        {"bishop eye blocks", "3k5/9/9/9/9/9/9/9/3A5/2B1K4 w", {"c0a2"}, {"c0e2"}},
        {"knight leg blocks", "3k5/9/9/9/9/9/9/1P7/1N7/4K4 w", {"b1d2", "b1d0"}, {"b1a3", "b1c3"}},
        {"pawn before the river only goes forward",
         "3k5/9/9/9/9/9/4P4/9/9/3K5 w",
         {"e3e4"},
         {"e3d3", "e3f3", "e3e2"}},
        {"crossed pawn steps sideways, never back",
         "3k5/9/9/9/4P4/9/9/9/9/3K5 w",
         {"e5e6", "e5d5", "e5f5"},
         {"e5e4"}},
        {"black pawn moves down the board",
         "3k5/9/9/9/9/4p4/9/9/9/3K5 b",
         {"e4e3", "e4d4", "e4f4"},
         {"e4e5"}},
        {"advisor stays in the palace",
         "3k5/9/9/9/9/9/9/9/4A4/4K4 w",
         {"e1d0", "e1f2", "e1d2"},
         {"e1e2"}},
        {"king stays in the palace", "3k5/9/9/9/9/9/9/9/9/3K5 w", {"d0e0", "d0d1"}, {"d0c0"}},
        {"rook slides until blocked and captures the blocker",
         "3k5/9/9/9/9/9/p8/9/9/R3K4 w",
         {"a0a1", "a0a2", "a0a3", "a0b0", "a0d0"},
         {"a0a4", "a0e0"}},
    };
    for (const PieceCase& c : cases) {
        set_fen(c.fen);
        const Texts all = texts(generated(GEN_ALL));
        for (const std::string& m : c.present) EXPECT_TRUE(contains(all, m)) << c.what << ": " << m;
        for (const std::string& m : c.absent) EXPECT_FALSE(contains(all, m)) << c.what << ": " << m;
    }
}

TEST(MoveGen, LegalMoveAgreesWithTheGenerator) {
    // Every pseudo-legal move is accepted and every other origin/destination pair refused.
    for (const char* fen :
         {_startfen, "2bakab2/9/1rnRc1n1r/p1p1p3p/9/2P6/P3P3P/B1C1C1c2/9/RN1AKAB2 w - - 0 12",
          "r3ka2r/4a4/n3b3n/p3N1pc1/2b6/P7p/4P1P1P/4B2C1/9/R2AKABNR b - - 3 12",
          "3k5/4P4/9/4p4/9/9/9/4B4/4A4/3AK4 w",
          // A red bishop set across the river by position text may not stay there.
          "3k2B2/9/9/9/9/9/9/9/9/4K4 w"}) {
        set_fen(fen);
        const std::vector<EngineMove> moves = generated(GEN_ALL);
        // The ranges are wider than the 90 squares of the board, so legal_move is also asked about
        // origins that are empty or hold the other side's piece and about destinations off the
        // board, and must refuse them by itself.
        for (EngineSquare from = 51; from <= 203; ++from) {
            for (EngineSquare to = 0; to < 256; ++to) {
                const EngineMove m = make_move_word(from, to);
                const bool generated_it = std::find(moves.begin(), moves.end(), m) != moves.end();
                // Stop at the first mismatch: one wrong rule could otherwise report a failure for
                // many of the 153 * 256 pairs.
                ASSERT_EQ(legal_move(m) != 0, generated_it) << fen << " " << from << "->" << to;
            }
        }
    }
}

TEST(MoveGen, LegalMoveIgnoresTheScoreBits) {
    set_fen(_startfen);
    // The move fills the low 16 bits, so adding 5 * 65536 puts 5 in the bits above and leaves
    // origin and destination unchanged.
    EXPECT_EQ(legal_move(mv("h2e2") + 5 * 65536), 1);
    // Zero is the engine's word for no move, so it must be refused in any position.
    EXPECT_EQ(legal_move(0), 0);
}

}  // namespace
