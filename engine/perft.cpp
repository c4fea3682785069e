#include "engine/perft.h"

#include "engine/movegen.h"
#include "engine/position.h"
#include "engine/pregen.h"
#include "engine/scratch_move.h"

namespace engine {
namespace {

EngineSquare own_king() {
    return _arypeacepos[_turn == RED ? RED_KING_PEACE : BLACK_KING_PEACE];
}

// What can expose a king that is not in check. Only the other side's lines and knight legs
// can open, so a move is safe unless it vacates a square that shields the king (the first
// piece before an enemy rook or facing king, either of the two pieces before an enemy
// cannon, a knight's leg next to the king) or lands between the king and an enemy cannon,
// becoming that cannon's screen.
class KingShield {
  public:
    explicit KingShield(EngineSquare king) : king_(king) {
        const int enemy = _turn == RED ? 0 : RED_BIT;
        const unsigned row_occ = _arybitfile[row_(king)];
        const unsigned col_occ = _arybitrank[col_(king)];
        for (int dir = 0; dir < 2; ++dir) {
            scan_line(enemy, dir == 0 ? -1 : 1, _aryprerf[king][row_occ][dir],
                      _aryprecf[king][row_occ][dir], _aryprecf, _arybitfile, row_(king), false);
            scan_line(enemy, dir == 0 ? -16 : 16, _aryprerr[king][col_occ][dir],
                      _aryprecr[king][col_occ][dir], _aryprecr, _arybitrank, col_(king), true);
        }
        for (const int diagonal : {-17, -15, 15, 17}) {
            const EngineSquare leg = king + diagonal;
            const int vertical = diagonal < -1 ? -16 : 16;
            const int horizontal = diagonal - vertical;
            if (_aryposqiz[leg] == 0) continue;
            if (_aryposqiz[leg + vertical] == (KNIGHT | enemy) ||
                _aryposqiz[leg + horizontal] == (KNIGHT | enemy))
                shields_[shield_count_++] = leg;
        }
    }

    bool safe(EngineSquare from, EngineSquare to) const {
        if (from == king_) return false;
        for (int i = 0; i < shield_count_; ++i)
            if (shields_[i] == from) return false;
        for (int i = 0; i < lane_count_; ++i)
            if (between(to, lanes_[i])) return false;
        return true;
    }

  private:
    struct Lane {
        int step;
        EngineSquare cannon;
    };

    template <class Table, class Occupancy>
    void scan_line(int enemy, int step, EngineSquare first, EngineSquare second,
                   const Table& target, const Occupancy& occupancy, int line, bool column) {
        if (first == 0) return;
        const int first_kind = _aryposqiz[first];
        if (first_kind == (CANNON | enemy)) lanes_[lane_count_++] = {step, first};
        const bool first_own = get_color2(first_kind) == _turn;
        if (second == 0) return;
        const int second_kind = _aryposqiz[second];
        if (second_kind == (ROOK | enemy) || (column && second_kind == (KING | enemy))) {
            if (first_own) shields_[shield_count_++] = first;
            return;
        }
        const EngineSquare third = target[first][occupancy[line]][step < 0 ? 0 : 1];
        if (third != 0 && _aryposqiz[third] == (CANNON | enemy)) {
            if (first_own) shields_[shield_count_++] = first;
            if (get_color2(second_kind) == _turn) shields_[shield_count_++] = second;
        }
    }

    bool between(EngineSquare to, const Lane& lane) const {
        const int d = to - king_;
        if (lane.step == 1 || lane.step == -1) {
            if (row_(to) != row_(king_)) return false;
        } else if (col_(to) != col_(king_)) {
            return false;
        }
        const int span = lane.cannon - king_;
        return d / lane.step > 0 && d / lane.step < span / lane.step;
    }

    EngineSquare king_;
    std::array<EngineSquare, 12> shields_{};
    int shield_count_ = 0;
    std::array<Lane, 4> lanes_{};
    int lane_count_ = 0;
};

// Keeps the legal moves of a generated list in place and returns how many remain.
int filter_legal(EngineMove* list, int count) {
    const EngineSquare king = own_king();
    if (king == 0) return count;  // its general was taken: nothing left to expose
    int kept = 0;
    if (check_(_turn)) {
        for (int i = 0; i < count; ++i)
            if (!leaves_king_attacked(list[i])) list[kept++] = list[i];
        return kept;
    }
    const KingShield shield(king);
    for (int i = 0; i < count; ++i) {
        const EngineMove m = list[i];
        if (shield.safe(last_(m), on_(m)) || !leaves_king_attacked(m)) list[kept++] = m;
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
