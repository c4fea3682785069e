#include "engine/perft.h"

#include "engine/movegen.h"
#include "engine/position.h"
#include "engine/scratch_move.h"

namespace engine {
namespace {

EngineSquare own_king() {
    return _arypeacepos[_turn == RED ? RED_KING_PEACE : BLACK_KING_PEACE];
}

// Keeps the legal moves of a generated list in place and returns how many remain. Out of
// check, only moves that touch the king's lines or its knight legs need the full test.
int filter_legal(EngineMove* list, int count) {
    const EngineSquare king = own_king();
    const bool in_check = check_(_turn) != 0;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const EngineMove m = list[i];
        const bool safe = !in_check && !may_expose_king(last_(m), on_(m), king);
        if (safe || !leaves_king_attacked(m)) list[kept++] = m;
    }
    return kept;
}

std::uint64_t perft_node(int depth) {
    MoveList list;
    const int count = filter_legal(list.data(), generate_moves(list.data(), GEN_ALL));
    if (depth <= 1) return static_cast<std::uint64_t>(count);
    std::uint64_t nodes = 0;
    for (int i = 0; i < count; ++i) {
        const ScratchMove s = scratch_make(list[i]);
        _turn = 1 - _turn;
        nodes += perft_node(depth - 1);
        _turn = 1 - _turn;
        scratch_unmake(s);
    }
    return nodes;
}

}  // namespace

std::vector<EngineMove> legal_moves() {
    MoveList list;
    const int count = filter_legal(list.data(), generate_moves(list.data(), GEN_ALL));
    return {list.begin(), list.begin() + count};
}

std::uint64_t perft(int depth) {
    return depth < 1 ? 1 : perft_node(depth);
}

std::vector<PerftDivide> perft_divide(int depth) {
    std::vector<PerftDivide> result;
    for (const EngineMove m : legal_moves()) {
        const ScratchMove s = scratch_make(m);
        _turn = 1 - _turn;
        result.push_back({m, depth <= 1 ? 1 : perft_node(depth - 1)});
        _turn = 1 - _turn;
        scratch_unmake(s);
    }
    return result;
}

}  // namespace engine
