/*
 * Checks the engine's global position tables: that a FEN, with or without a move list, fills them
 * as expected, and that playing and taking back moves keeps them consistent. set_fen loads a
 * position into shared globals, so a test that reads the tables loads its own position first. The
 * random-play tests use fixed seeds, so a failing game can be played again. They compare snapshots
 * of the tables, or the running key with the one that comes from reading the whole game as text.
 */
#include <random>

#include "engine/evaluate.h"
#include "tests/engine/CoreFixture.h"

namespace {

using namespace engine;
using enginetest::mv;
using enginetest::set_fen;
using enginetest::sq;

TEST(Position, StartPositionNumbersEveryPiece) {
    set_fen(_startfen);
    // A square is row * 16 + column, with the board on rows 3 to 12 and columns 3 to 11. So 51 is
    // row 3, column 3 (a9), and 199 is row 12, column 7 (e0).
    EXPECT_EQ(get_peace(51), 1);
    EXPECT_EQ(get_peace(59), 2);
    EXPECT_EQ(get_qiz(51), ROOK);
    EXPECT_EQ(get_peace(199), 32);
    EXPECT_EQ(get_qiz(199), KING | RED_BIT);
    EXPECT_EQ(_arypeacepos[16], 55);
    EXPECT_EQ(_bitpeace, 0xFFFFFFFFu);
    EXPECT_EQ(_mvcc, 1);
    EXPECT_EQ(get_turn(), RED);
    // Back ranks full, the cannon rows hold two pieces each.
    EXPECT_EQ(_arybitfile[3], 0x1FF);
    EXPECT_EQ(_arybitfile[12], 0x1FF);
    // In a row mask the bit is 11 - column: the cannons in columns 4 and 10 set bits 7 and 1.
    EXPECT_EQ(_arybitfile[5], (1u << (11 - 4)) | (1u << (11 - 10)));
    // Column a: rooks on rows 3 and 12, pawns on rows 6 and 9.
    EXPECT_EQ(_arybitrank[3], (1u << 9) | (1u << 0) | (1u << 6) | (1u << 3));
}

TEST(Position, BlackToMoveDiffersByExactlyTheSideKey) {
    const std::string board = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";
    set_fen(board + " w");
    const tagZOBRIST red = _zobcurrent;
    set_fen(board + " b");
    EXPECT_EQ(get_turn(), BLACK);
    // Both texts place the same pieces, so the piece keys cancel in the XOR and only the side key
    // remains.
    EXPECT_EQ(_zobcurrent.key0 ^ red.key0, _zobplayer.key0);
    EXPECT_EQ(_zobcurrent.key1 ^ red.key1, _zobplayer.key1);
    EXPECT_EQ(_zobcurrent.key2 ^ red.key2, _zobplayer.key2);
}

TEST(Position, MoveListIsPlayedAndRecorded) {
    set_fen(std::string(_startfen));
    const std::uint32_t start_key = _zobcurrent.key0;
    make_move(mv("h2e2"));
    const std::uint32_t after_first = _zobcurrent.key0;

    set_fen(std::string(_startfen) + "  moves h2e2 h9g7");
    // Entry 0 holds no move, so two moves make the count 3 and entry i belongs to move i.
    EXPECT_EQ(_mvcc, 3);
    EXPECT_EQ(get_turn(), RED);
    EXPECT_EQ(_aryhispath[0].move, 0);
    EXPECT_EQ(_aryhispath[1].move, mv("h2e2"));
    // An entry keeps the key from before its move, so the second one holds the key reached after
    // h2e2.
    EXPECT_EQ(_aryhispath[1].key, start_key);
    EXPECT_EQ(_aryhispath[2].move, mv("h9g7"));
    EXPECT_EQ(_aryhispath[2].key, after_first);
    EXPECT_EQ(get_qiz(sq("g7")), KNIGHT);
}

TEST(Position, HistoryRecordsCapturesChecksAndChases) {
    // h2h9 takes the black knight (number 4); e2e6 would then be a cannon check along the file.
    set_fen(std::string(_startfen) + " moves h2h9");
    EXPECT_EQ(_aryhispath[1].captured, 4);

    // A quiet rook move that gives check stores status 1.
    set_fen("3k5/9/9/9/9/9/9/9/9/R3K4 w - - 0 1 moves a0a9");
    EXPECT_EQ(_aryhispath[1].status, 1);
    EXPECT_EQ(_aryhispath[1].captured, 0);

    // A knight that now attacks a black rook chases it: status is minus the rook's slot.
    set_fen("3k5/9/9/9/9/3r5/9/9/N8/4K4 w - - 0 1 moves a1b3");
    // The lone black rook takes slot 1, hence -1. The knight reaches d4 from b3 because c3, its
    // leg square, is empty.
    EXPECT_EQ(_aryhispath[1].status, -1);
    set_fen("3k5/9/9/9/9/3r5/9/9/N8/4K4 w - - 0 1 moves e0f0");
    EXPECT_EQ(_aryhispath[1].status, 0);
}

// Everything make and unmake touch, compared as one value.
struct Tables {
    // The initializers read the globals whenever a Tables is constructed, so declaring one takes a
    // snapshot and Tables{} in a comparison reads the current state.
    int turn = _turn;
    std::array<int, 256> pospeace = _arypospeace;
    std::array<int, 256> posqiz = _aryposqiz;
    std::array<int, 33> peacepos = _arypeacepos;
    std::uint32_t bitpeace = _bitpeace;
    std::array<std::uint16_t, 16> bitfile = _arybitfile;
    std::array<std::uint16_t, 16> bitrank = _arybitrank;
    int redvl = _redvl;
    int blackvl = _blackvl;
    tagZOBRIST zob = _zobcurrent;
    bool operator==(const Tables&) const = default;
};

TEST(Position, MakeUnmakeRestoresEveryTableInRandomPlay) {
    std::mt19937 rng(7);
    for (int game = 0; game < 20; ++game) {
        set_fen(_startfen);
        for (int ply = 0; ply < 120; ++ply) {
            const std::vector<EngineMove> moves = legal_moves();
            if (moves.empty()) break;
            const Tables before;
            for (const EngineMove m : moves) {
                const int captured = make_move(m);
                unmake_move(m, captured);
                ASSERT_TRUE(Tables{} == before) << "move " << move_text(m) << " ply " << ply;
            }
            // This move stays on the board, so the next ply tries every legal move from a new
            // position.
            make_move(moves[rng() % moves.size()]);
        }
    }
}

// make_move and unmake_move do in one pass what del_qiz, add_qiz and change_side do one by
// one; the two must leave the same tables after every move of random games.
TEST(Position, MakeMoveMatchesTheOneByOneSteps) {
    std::mt19937 rng(23);
    for (int game = 0; game < 20; ++game) {
        set_fen(_startfen);
        for (int ply = 0; ply < 150; ++ply) {
            const std::vector<EngineMove> moves = legal_moves();
            if (moves.empty()) break;
            for (const EngineMove m : moves) {
                // The destination is emptied before the mover arrives, so that the square never
                // has to hold two pieces; the number taken off is kept for the undo.
                const int taken = del_qiz(on_(m));
                add_qiz(on_(m), del_qiz(last_(m)));
                change_side();
                const Tables stepwise;
                // The undo runs the other way round: the mover leaves the square first, then the
                // captured piece returns to it.
                add_qiz(last_(m), del_qiz(on_(m)));
                add_qiz(on_(m), taken);
                change_side();
                // Read only after the steps are undone, so it is the state make_move starts from
                // and unmake_move has to bring back.
                const Tables before;
                const int captured = make_move(m);
                ASSERT_EQ(captured, taken) << move_text(m);
                ASSERT_TRUE(Tables{} == stepwise) << "make " << move_text(m) << " ply " << ply;
                unmake_move(m, captured);
                ASSERT_TRUE(Tables{} == before) << "unmake " << move_text(m) << " ply " << ply;
            }
            make_move(moves[rng() % moves.size()]);
        }
    }
}

TEST(Position, IncrementalKeyMatchesAFreshRead) {
    std::mt19937 rng(11);
    set_fen(_startfen);
    std::string fen = std::string(_startfen) + " moves";
    for (int ply = 0; ply < 80; ++ply) {
        const std::vector<EngineMove> moves = legal_moves();
        if (moves.empty()) break;
        const EngineMove m = moves[rng() % moves.size()];
        make_move(m);
        fen += ' ';
        fen += move_text(m);
    }
    // Copied now because set_fen overwrites _zobcurrent.
    const tagZOBRIST incremental = _zobcurrent;
    set_fen(fen);
    EXPECT_EQ(_zobcurrent, incremental);
    // A fresh read starts each sum from its threat base and adds every piece it placed.
    int red_sum = 0, black_sum = 0;
    // The loop covers the whole 16 by 16 array; squares without a piece read 0 and add nothing.
    for (EngineSquare s = 0; s < 256; ++s)
        if (const int k = get_qiz(s); k != 0)
            (get_color2(k) ? red_sum : black_sum) += piece_value(k, s);
    // With the pieces on the board subtracted, only the base may be left, so a captured piece
    // whose value stayed in the sum would show here.
    EXPECT_EQ(_redvl - red_sum, 80 - threat_advisor_red);
    EXPECT_EQ(_blackvl - black_sum, 80 - threat_advisor_black);
}

TEST(Position, MoveTextRoundTrips) {
    const struct {
        // Files a to i map to columns 3 to 11 and ranks 9 to 0 to rows 3 to 12: h2 is 10 * 16 + 10
        // = 170.
        const char* text;
        EngineSquare from, to;
    } cases[] = {{"a0a1", 195, 179}, {"i9i8", 59, 75}, {"h2e2", 167 + 3, 167}, {"e9e8", 55, 71}};
    for (const auto& c : cases) {
        const EngineMove m = uccimove_move(c.text);
        EXPECT_EQ(last_(m), c.from) << c.text;
        EXPECT_EQ(on_(m), c.to) << c.text;
        EXPECT_EQ(move_text(m), c.text);
    }
    // Text of the wrong length is refused, not cut: a0a10 must not be read as a0a1.
    for (const char* bad : {"j0a1", "a0a", "a0aa", "", "a0a10"})
        EXPECT_EQ(uccimove_move(bad), 0) << bad;
}

}  // namespace
