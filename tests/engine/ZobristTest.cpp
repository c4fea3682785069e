/*
 * Checks the engine's three-word Zobrist keys against fixed values and against each other. Each
 * test first runs init_tables or set_fen, because the keys live in engine globals that those calls
 * fill.
 */
#include "engine/tables.h"
#include "tests/engine/CoreFixture.h"

namespace {

using namespace engine;
using enginetest::set_fen;

TEST(Zobrist, SideKeyWords) {
    init_tables();
    EXPECT_EQ(_zobplayer.key0, 0x418918DEu);
    EXPECT_EQ(_zobplayer.key1, 0x3A5D37A3u);
    EXPECT_EQ(_zobplayer.key2, 0x671E068Au);
}

TEST(Zobrist, StartPositionKey) {
    set_fen(_startfen);
    EXPECT_EQ(_zobcurrent.key0, 0xE6DB463Eu);
    EXPECT_EQ(_zobcurrent.key1, 0x8F899C24u);
    EXPECT_EQ(_zobcurrent.key2, 0x052656D5u);
}

TEST(Zobrist, KindsZeroAndEightHaveNoKeys) {
    init_tables();
    for (int sq = 0; sq < 256; ++sq) {
        EXPECT_EQ(zob_piece(0, sq), tagZOBRIST{});
        EXPECT_EQ(zob_piece(8, sq), tagZOBRIST{});
    }
}

TEST(Zobrist, TranspositionsShareAKey) {
    set_fen(std::string(_startfen) + " moves h2e2 h9g7 b0c2");
    // Copied, because the next set_fen overwrites the global.
    const tagZOBRIST one = _zobcurrent;
    set_fen(std::string(_startfen) + " moves b0c2 h9g7 h2e2");
    EXPECT_EQ(_zobcurrent, one);
    // Only the last move differs, ending on d2 instead of e2.
    set_fen(std::string(_startfen) + " moves b0c2 h9g7 h2d2");
    EXPECT_NE(_zobcurrent, one);
}

}  // namespace
