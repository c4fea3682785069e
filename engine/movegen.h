#pragma once

#include <array>
#include <span>

#include "engine/position.h"
#include "engine/scratch_move.h"
#include "engine/types.h"

// Pseudo-legal move generation, single-move tests and the attack tests of the current
// position. Nothing here changes the position.
namespace engine {

// Room of a move list; no position has more pseudo-legal moves.
inline constexpr int MAX_MOVES = 128;
using MoveList = std::array<EngineMove, MAX_MOVES>;

enum GenKind : int { GEN_ALL = 0, GEN_CAPTURES = 1, GEN_QUIET = 2 };

// Worth of each kind for capture ordering.
extern const std::array<int, 16> _aryMvvLva;
inline int get_worth(int kind) {
    return _aryMvvLva[kind & 15];
}

// Writes the side to move's pseudo-legal moves (all, captures or non-captures) in piece
// number order; returns how many. The list needs room for MAX_MOVES entries.
int generate_moves(std::span<EngineMove> list, int kind);
inline int generate_moves(EngineMove* list, int kind) {
    return generate_moves(std::span<EngineMove>(list, MAX_MOVES), kind);
}

// 1 if the move is pseudo-legal for the side to move in the current position.
int legal_move(EngineMove m);
// 1 if that side's king is attacked (facing kings included).
int check_(int side);

namespace detail {
// By (square - king square) + 256: 1 for the eight squares around the king, 2 for those within
// two rows and two columns (the first set included). Columns differ by at most 8, so each
// difference within two rows and columns names one offset only.
constexpr std::array<std::uint8_t, 512> make_king_near() {
    std::array<std::uint8_t, 512> t{};
    for (int dr = -2; dr <= 2; ++dr)
        for (int dc = -2; dc <= 2; ++dc)
            t[256 + 16 * dr + dc] = dr >= -1 && dr <= 1 && dc >= -1 && dc <= 1 ? 3 : 2;
    return t;
}
inline constexpr std::array<std::uint8_t, 512> kKingNear = make_king_near();

inline EngineSquare king_of(int side) {
    return _arypeacepos[side == RED ? RED_KING_PEACE : BLACK_KING_PEACE];
}
// On the king's row or column, or one of the eight squares around it.
inline bool touches_king(EngineSquare sq, EngineSquare king) {
    const int x = sq ^ king;
    return x < 16 || (x & 15) == 0 || (kKingNear[sq - king + 256] & 1) != 0;
}
// Within two rows and two columns: where a knight checks from.
inline bool within_two(EngineSquare sq, EngineSquare king) {
    return kKingNear[sq - king + 256] != 0;
}
}  // namespace detail

// The same answers as check_ right after move m, looked up only when m touched a square from
// which it could matter: the king's row or column, or the squares around it (knight legs,
// knights and pawns close by). exposes_king is for a mover who was not in check before m;
// gives_check asks about the side now to move, which was not in check before m either (as in
// every position legal play reaches). Asked for nearly every move, so inline.
//
// A move that stays off the king's lines and its neighbourhood cannot open a line to it, add
// a cannon screen, or unblock a knight's leg (the legs of a knight check are the diagonal
// neighbours); the king itself moving is always looked at.
inline int exposes_king(EngineMove m, int mover) {
    const EngineSquare king = detail::king_of(mover);
    if (king == 0) return 0;
    if (king != on_(m) && !detail::touches_king(last_(m), king) &&
        !detail::touches_king(on_(m), king))
        return 0;
    return check_(mover);
}
// Checks come from the lines and neighbourhood as above, or from a knight landing within two
// rows and columns of the king.
inline int gives_check(EngineMove m) {
    const EngineSquare king = detail::king_of(_turn);
    if (king == 0) return 0;
    const EngineSquare to = on_(m);
    if (!detail::touches_king(last_(m), king) && !detail::touches_king(to, king)) {
        if (type_of(_aryposqiz[to]) != KNIGHT) return 0;
        if (!detail::within_two(to, king)) return 0;
    }
    return check_(_turn);
}
// For the side to move, in check: 0 when move m cannot answer the check because it touches
// neither the general's lines, nor its neighbourhood, nor a knight's square next to it (asked
// before m is made; 1 means only that m must be tried). A check is answered by moving the
// king, or by changing a square of the attack: the line of a rook, cannon or facing general
// (blocking, capturing, taking a screen away), a knight's leg (a diagonal neighbour) or a
// checking knight's own square (within two rows and columns).
inline int may_answer_check(EngineMove m) {
    const EngineSquare king = detail::king_of(_turn);
    const EngineSquare from = last_(m);
    const EngineSquare to = on_(m);
    return king == 0 || king == from || detail::touches_king(from, king) ||
           detail::touches_king(to, king) || detail::within_two(to, king);
}
// 1 if a piece of side attacks sq; pieces on excl (0: none) do not attack but still block.
int protected_(EngineSquare sq, int side, EngineSquare excl);
// Right after a move: the slot of the opponent's piece the moved piece chases, or 0.
int chased_(EngineMove m);
// 1 for a capture that does not lose material at once.
int good_cap(EngineMove m);
// Capture score 0..6: most valuable victim, least valuable attacker.
int get_mvvlva(EngineMove m);
// Adds or strips the capture score in the upper 16 bits of each entry.
void set_mvvlva(std::span<EngineMove> list);
void del_mvvlva(std::span<EngineMove> list);
inline void set_mvvlva(EngineMove* list, int count) {
    set_mvvlva(std::span<EngineMove>(list, static_cast<std::size_t>(count)));
}
inline void del_mvvlva(EngineMove* list, int count) {
    del_mvvlva(std::span<EngineMove>(list, static_cast<std::size_t>(count)));
}

// 1 if the moving side's king is attacked after the move; the position is restored. Tried on
// a scratch move (squares, piece places, occupancy: all the attack test reads), so inline and
// cheap enough for the search's evasion tests.
inline int leaves_king_attacked(EngineMove m) {
    const int side = _turn;
    const ScratchMove s = scratch_make(m);
    const int attacked = check_(side);
    scratch_unmake(s);
    return attacked;
}

}  // namespace engine
