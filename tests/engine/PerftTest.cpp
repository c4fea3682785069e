#include <cinttypes>

#include "tests/engine/CoreFixture.h"

namespace {

using namespace engine;
using enginetest::set_fen;

struct PerftCase {
    const char* fen;
    std::vector<std::uint64_t> counts;  // depth 1, 2, ...
};

TEST(Perft, KnownCounts) {
    const PerftCase cases[] = {
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1",
         {44, 1920, 79666, 3290240}},
        {"2bakab2/9/1rnRc1n1r/p1p1p3p/9/2P6/P3P3P/B1C1C1c2/9/RN1AKAB2 w - - 0 12",
         {32, 1150, 38489, 1473418}},
        {"r3ka2r/4a4/n3b3n/p3N1pc1/2b6/P7p/4P1P1P/4B2C1/9/R2AKABNR w - - 3 12",
         {33, 1077, 36830, 1186720}},
    };
    for (const PerftCase& c : cases) {
        set_fen(c.fen);
        for (std::size_t d = 0; d < c.counts.size(); ++d)
            EXPECT_EQ(perft(static_cast<int>(d + 1)), c.counts[d]) << c.fen << " depth " << d + 1;
    }
}

// Our own end games and random-play middle games; each count was computed by this generator
// and by the board rules' own perft, which agree.
TEST(Perft, OwnPositions) {
    const PerftCase cases[] = {
        {"3k5/4P4/9/9/9/9/9/9/9/4K4 w - - 0 1", {5, 3, 11, 22}},
        {"4k4/9/3a5/9/9/9/9/3R5/9/4K4 w - - 0 1", {3, 10, 172, 460}},
        {"2bak4/4a4/4b4/9/9/2N6/9/4C4/9/3AKA3 w - - 0 1", {25, 115, 2767, 17432}},
        {"3k1a3/4a4/9/9/2c6/9/9/9/4p4/4K4 w - - 0 1", {2, 45, 72, 1438}},
        {"r3k4/9/9/9/9/9/9/9/9/R3K4 b - - 0 1", {2, 28, 256, 3464}},
        {"3akab2/9/4b1n2/p3p1C1p/2r6/6P2/P3P3P/2N1B4/4A4/2BAK2R1 b - - 0 1",
         {27, 856, 21305, 672037}},
        {"rnbaka1n1/1C4r2/8b/p1p1p1p2/8p/3c2P2/P1P5P/4c1C2/2R6/RNBAKABN1 w - - 0 1",
         {40, 1813, 70507}},
        {"r2akab2/3n4C/6n2/pcp1p1p1r/4P1b2/1RPN5/P5PCP/B8/2R1A1p2/4KABN1 b - - 0 1",
         {33, 1616, 53455}},
        {"rn1a2bn1/9/b3ka3/7Pp/p1pCp4/P8/2PCP3P/4B4/R2NAR3/1cBAK2N1 w - - 0 1",
         {39, 888, 36821, 878273}},
    };
    for (const PerftCase& c : cases) {
        set_fen(c.fen);
        for (std::size_t d = 0; d < c.counts.size(); ++d)
            EXPECT_EQ(perft(static_cast<int>(d + 1)), c.counts[d]) << c.fen << " depth " << d + 1;
    }
}

// Rows of the public table small enough for the test suite; the rest run in the benchmark.
constexpr std::uint64_t kMaxTestNodes = 1'500'000;

TEST(Perft, PublicTable) {
    const auto rows = enginetest::read_tsv("rules/perft.tsv");
    if (rows.empty()) GTEST_SKIP() << "reference data not found under " TAVLON_DATA_DIR;
    int checked = 0;
    for (const auto& row : rows) {
        ASSERT_GE(row.size(), 4u);
        const std::uint64_t expected = std::stoull(row[3]);
        if (expected > kMaxTestNodes) continue;
        set_fen(row[1]);
        EXPECT_EQ(perft(std::stoi(row[2])), expected) << row[0] << " depth " << row[2];
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(Perft, DivideSumsToTheTotalAndRestoresThePosition) {
    set_fen("r3ka2r/4a4/n3b3n/p3N1pc1/2b6/P7p/4P1P1P/4B2C1/9/R2AKABNR w - - 3 12");
    const tagZOBRIST key = _zobcurrent;
    const auto board = _aryposqiz;
    std::uint64_t total = 0;
    const std::vector<PerftDivide> divide = perft_divide(3);
    EXPECT_EQ(divide.size(), 33u);
    for (const PerftDivide& d : divide) total += d.nodes;
    EXPECT_EQ(total, 36830u);
    EXPECT_EQ(_zobcurrent, key);
    EXPECT_EQ(_aryposqiz, board);
}

TEST(Perft, MatedSideHasNoMoves) {
    // Two rooks close the back rank and the rank above it.
    set_fen("3k5/9/9/9/9/9/9/9/1r7/r3K4 w - - 0 1");
    EXPECT_EQ(legal_moves().size(), 0u);
    EXPECT_EQ(perft(2), 0u);
}

TEST(Perft, TextWithTheGeneralEnPriseIsStillCounted) {
    // Black's general stands on an open file before a red rook with red to move: red may take
    // it, and the side left without a general still has moves to count.
    set_fen("3k5/9/9/9/9/9/9/9/9/3RK4 w - - 0 1");
    const std::vector<std::string> moves = enginetest::texts(legal_moves());
    EXPECT_NE(std::find(moves.begin(), moves.end(), "d0d9"), moves.end());
    EXPECT_GT(perft(3), perft(2));
}

}  // namespace
