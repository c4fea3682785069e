/*
 * Checks the text forms of a board in both directions: CGameConfig writes grids, suffixes and
 * moves, while parseFen and parseMove read text that formatFen and formatMove must give back
 * unchanged. Grid row 0 is the first FEN row and column 0 is file a, so a rank in a move is 9
 * minus the row. Refused text must come back as a failed result that carries a reason, and the
 * reading tests assert success before they touch the value.
 */
#include <gtest/gtest.h>

#include "BoardFixtures.h"
#include "board/CGameConfig.h"

namespace board {
namespace {

TEST(CGameConfig, WritesTheBoardField) {
    EXPECT_EQ(CGameConfig::MapToFan(startGrid(), 0, 0),
              "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR");
    // A zeroed grid counts as an empty board. Row 9 then holds a chariot at column 0 and a general
    // at column 4, which is written as R, three empty cells, K and four more: R3K4.
    BoardGrid grid{};
    grid[0][4] = kBlackGeneral;
    grid[9][4] = kRedGeneral;
    grid[9][0] = kRedChariot;
    EXPECT_EQ(CGameConfig::MapToFan(grid), "4k4/9/9/9/9/9/9/9/9/R3K4");
    // The same grid is edited in place, so the order of these edits matters: the chariot goes and
    // a cannon closes the row, giving 4K3C with no count after the last piece.
    grid[9][8] = kRedCannon;
    grid[9][0] = kEmpty;
    EXPECT_EQ(CGameConfig::MapToFan(grid), "4k4/9/9/9/9/9/9/9/9/4K3C");
    grid[9][8] = kEmpty;
    EXPECT_EQ(CGameConfig::MapToFan(grid), "4k4/9/9/9/9/9/9/9/9/4K4")
        << "a last row ending in empty cells still ends with their count";
}

TEST(CGameConfig, WritesSuffixAndMoves) {
    // The first argument picks the side: 0 writes w, while 1 and even -3 write b. The 7 passed
    // second leaves no trace in the text.
    EXPECT_EQ(CGameConfig::CalcFanSuffix(0, 7), "w - - 0 1");
    EXPECT_EQ(CGameConfig::CalcFanSuffix(1, 0), "b - - 0 1");
    EXPECT_EQ(CGameConfig::CalcFanSuffix(-3, 0), "b - - 0 1");
    // Arguments run column, row, column, row. Column 7 is h and row 7 is rank 9 - 7 = 2, so the
    // move starts at h2.
    EXPECT_EQ(CGameConfig::ConvertMove(7, 7, 4, 7), "h2e2");
    EXPECT_EQ(CGameConfig::ConvertMove(7, 0, 6, 2), "h9g7");
    EXPECT_EQ(CGameConfig::ConvertMove(0, 9, 8, 0), "a0i9");
    EXPECT_EQ(CGameConfig::ConvertMove(9, 0, 0, 0), "") << "off the board";
}

TEST(PositionText, ReadsWhatItWrites) {
    const char* fens[] = {
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1",
        "2bakab2/9/1rnRc1n1r/p1p1p3p/9/2P6/P3P3P/B1C1C1c2/9/RN1AKAB2 w - - 0 1",
        "r3ka2r/4a4/n3b3n/p3N1pc1/2b6/P7p/4P1P1P/4B2C1/9/R2AKABNR b - - 0 1",
        "4k4/9/9/9/9/9/9/9/4P4/3K5 w - - 0 1",
    };
    for (const char* fen : fens) {
        const Parsed<Position> parsed = parseFen(fen);
        ASSERT_TRUE(parsed) << fen << ": " << parsed.error();
        EXPECT_EQ(formatFen(parsed.value()), fen);
    }
    // The soldier in the ninth FEN row lands in grid row 8, and the text stops before the side
    // field to test the default.
    const Position pos = testing::positionFrom("4k4/9/9/9/9/9/9/9/4P4/3K5");
    EXPECT_EQ(pos.grid[0][4], kBlackGeneral);
    EXPECT_EQ(pos.grid[8][4], kRedSoldier);
    EXPECT_EQ(pos.grid[9][3], kRedGeneral);
    EXPECT_EQ(pos.turn, kRed) << "no side field means red to move";
    EXPECT_EQ(testing::positionFrom("4k4/9/9/9/9/9/9/9/9/4K4 b").turn, kBlack);
}

TEST(PositionText, RefusesMalformedText) {
    // A null reason marks the one text that must parse; elsewhere it only labels the failure
    // message. In the row "91" the digits add up to 10 cells where 9 fit.
    const struct {
        const char* fen;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9 w", "nine rows"},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR/9 w", "eleven rows"},
        {"rnbakabnr/8/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w", "short row"},
        {"rnbakabnrr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w", "long row"},
        {"rnbakabnr/91/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w", "digits overflow"},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNX w", "unknown letter"},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR x", "unknown side"},
        {"4k4/9/9/9/9/9/9/9/9/9 w", "no red general"},
        {"4k4/4k4/9/9/9/9/9/9/9/4K4 w", "two black generals"},
        {"4k4/9/9/9/9/9/9/9/9/K8 w", "general outside the palace"},
        {"3k5/9/9/9/9/9/9/9/9/4K4 w - - 0 1 junk", nullptr},  // trailing fields are ignored
        {"rrrk5/9/9/9/9/9/9/9/9/4K4 w", "three chariots"},
        {"4k4/9/9/9/9/PPPPPP3/9/9/9/4K4 w", "six soldiers"},
        {"4k4/9/9/9/9/9/9/9/9/4K4/", "trailing slash"},
    };
    for (const auto& c : cases) {
        const Parsed<Position> parsed = parseFen(c.fen);
        if (c.why == nullptr) {
            EXPECT_TRUE(parsed) << c.fen << ": " << parsed.error();
        } else {
            EXPECT_FALSE(parsed) << c.why << ": " << c.fen;
            EXPECT_FALSE(parsed.error().empty());
        }
    }
}

TEST(PositionText, ReadsAndRefusesMoves) {
    const Parsed<Move> m = parseMove("h2e2");
    ASSERT_TRUE(m);
    EXPECT_EQ(m.value(), (Move{7, 7, 4, 7}));
    EXPECT_EQ(formatMove(m.value()), "h2e2");
    // The colon follows '9' in ASCII and j follows i, so both catch a range check that is one too
    // wide. The last text is well formed but goes nowhere.
    for (const char* bad : {"", "h2e", "h2e22", "j2e2", "h2e:", "H2E2", "e2e2"})
        EXPECT_FALSE(parseMove(bad)) << bad;
}

}  // namespace
}  // namespace board
