#pragma once

#include "engine/position.h"

// Repetition rulings over the move history. When a position recurs, each side's conduct over
// the cycle decides: perpetual check ranks above perpetual chase of one piece, and both rank
// above free moves; the side that offends more loses.
namespace engine {

// Codes of rep_status, for the node the search is at.
inline constexpr int REP_NONE = 0;
inline constexpr int REP_DRAW = 1;  // plain repetition
inline constexpr int REP_LOSS = 3;  // the side to move offends more
inline constexpr int REP_WIN = 5;   // its opponent offends more

// Codes of rep_status_ex, for the game.
inline constexpr int REP_EX_NONE = 0;
inline constexpr int REP_EX_SELF_CHASES = 1;
inline constexpr int REP_EX_SELF_CHECKS = 2;
inline constexpr int REP_EX_OPP_CHASES = 3;
inline constexpr int REP_EX_OPP_CHECKS = 4;
inline constexpr int REP_EX_EQUAL = 5;

// Looks back over the search line and the last few game moves (the search's distance plus
// ten entries) for the current position; the first earlier occurrence decides.
int rep_status_walk();
// The same answer; asked at every node, so the common case, fewer than two moves since the
// last capture or pass (no earlier occurrence is possible), is settled inline.
inline int rep_status() {
    return _aryhispath[_mvcc - 1].reversible < 2 ? REP_NONE : rep_status_walk();
}

// The game-level ruling once the current position has occurred `occurrences` times in all,
// walking the whole history; 0 while it has occurred fewer times.
int rep_status_ex(int occurrences);

}  // namespace engine
