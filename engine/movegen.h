#pragma once

#include <array>
#include <span>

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
// The same answers as check_ right after move m, looked up only when m touched a square from
// which it could matter: the king's row or column, or the squares around it (knight legs,
// knights and pawns close by). exposes_king is for a mover who was not in check before m;
// gives_check asks about the side now to move, which was not in check before m either (as in
// every position legal play reaches).
int exposes_king(EngineMove m, int mover);
int gives_check(EngineMove m);
// For the side to move, in check: 0 when move m cannot answer the check because it touches
// neither the general's lines, nor its neighbourhood, nor a knight's square next to it (asked
// before m is made; 1 means only that m must be tried).
int may_answer_check(EngineMove m);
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

// 1 if the moving side's king is attacked after the move; the position is restored.
int leaves_king_attacked(EngineMove m);

}  // namespace engine
