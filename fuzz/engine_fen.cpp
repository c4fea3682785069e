// The engine's position text reader with its move list. Accepted text must describe the same
// game the board rules see: the same board field, every listed move legal there too, and then
// the same legal moves and the same check. Refused text must leave the engine's position alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/PositionText.h"
#include "board/Rules.h"
#include "engine/movegen.h"
#include "engine/perft.h"
#include "engine/position.h"
#include "fuzz/FuzzCheck.h"

namespace {

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// The board code of an engine piece kind (type in the low bits, red bit 8).
board::PieceCode boardCode(int kind) {
    static constexpr board::PieceCode kByType[8] = {0, 5, 4, 3, 2, 1, 6, 7};
    if (kind == 0) return board::kEmpty;
    const board::PieceCode red = kByType[engine::type_of(kind)];
    return (kind & engine::RED_BIT) != 0 ? red : red + 7;
}

board::Position engineBoard() {
    board::Position pos;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 9; ++col)
            pos.grid[row][col] = boardCode(engine::get_qiz((row + 3) * 16 + col + 3));
    pos.turn = engine::get_turn() == engine::RED ? board::kRed : board::kBlack;
    return pos;
}

// Whether a game can bring the piece to the cell: elephants keep to their seven points,
// advisors to their five, soldiers never step back. Both readers accept other placements
// (rule tests build such boards), and there the two codings of the rules may differ: an
// elephant across the river, say, may step back home by the board's rules, not the engine's.
bool reachable(board::PieceCode code, int col, int row) {
    const int r = board::sideOf(code) == board::kRed ? row : 9 - row;  // as red sees it
    switch (board::kindOf(code)) {
        case board::Kind::Elephant:
            return (r == 9 || r == 5) ? (col == 2 || col == 6)
                                      : r == 7 && (col == 0 || col == 4 || col == 8);
        case board::Kind::Advisor:
            return (r == 9 || r == 7) ? (col == 3 || col == 5) : r == 8 && col == 4;
        case board::Kind::Soldier:
            return r <= 4 || (r <= 6 && col % 2 == 0);
        default:
            return true;
    }
}

bool gameCanReach(const board::BoardGrid& grid) {
    for (int row = 0; row < board::kRows; ++row)
        for (int col = 0; col < board::kCols; ++col)
            if (board::isPiece(grid[row][col]) && !reachable(grid[row][col], col, row))
                return false;
    return true;
}

std::vector<std::string> sorted(std::vector<std::string> moves) {
    std::sort(moves.begin(), moves.end());
    return moves;
}

// The position the board rules reach from the same text, if they accept all of it.
bool boardReplay(const std::vector<std::string_view>& w, board::Position& pos) {
    std::string fen(w[0]);
    std::size_t i = 1;
    if (i < w.size() && w[i] != "moves") fen += " " + std::string(w[i++]);
    const board::Parsed<board::Position> start = board::parseFen(fen);
    if (!start) return false;
    pos = start.value();
    while (i < w.size() && w[i] != "moves") ++i;
    for (++i; i < w.size(); ++i) {
        const board::Parsed<board::Move> m = board::parseMove(w[i]);
        if (!m) return false;
        board::Rules rules(pos.grid, pos.turn);
        if (!rules.move(m->fromCol, m->fromRow, m->toCol, m->toRow)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A known earlier position, so a refusal can be seen to change nothing.
    FUZZ_CHECK(engine::from_fen(std::string(engine::_startfen) + " moves h2e2") == 1);
    const engine::tagZOBRIST before = engine::_zobcurrent;
    std::string error;
    if (engine::from_fen(text, &error) == 0) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(engine::_zobcurrent == before && engine::_mvcc == 2);
        FUZZ_CHECK(engine::get_turn() == engine::BLACK);
        return 0;
    }
    const board::Position pos = engineBoard();
    board::Position replayed;
    FUZZ_CHECK(boardReplay(words(text), replayed));
    FUZZ_CHECK(replayed == pos);

    // Every position still gets its moves generated (the sanitizers watch); the sets must
    // agree wherever a game could have led.
    std::vector<std::string> engineMoves;
    for (const engine::EngineMove m : engine::legal_moves())
        engineMoves.push_back(engine::move_text(m));
    std::vector<std::string> boardMoves;
    for (const board::Move& m : board::legalMoves(pos.grid, pos.turn))
        boardMoves.push_back(board::formatMove(m));
    // The generator and the single-move test are the engine's two answers to one question.
    engine::MoveList generated;
    const int count = engine::generate_moves(generated.data(), engine::GEN_ALL);
    for (int i = 0; i < count; ++i) FUZZ_CHECK(engine::legal_move(generated[i]) == 1);
    FUZZ_CHECK((engine::check_(engine::get_turn()) != 0) == board::inCheck(pos.grid, pos.turn));
    if (!gameCanReach(pos.grid)) return 0;
    FUZZ_CHECK(sorted(engineMoves) == sorted(boardMoves));
    return 0;
}
