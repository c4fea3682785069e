#include <cinttypes>

#include "tests/engine/EngineFixture.h"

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

}  // namespace
