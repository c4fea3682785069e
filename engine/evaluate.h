#pragma once

#include <array>

#include "engine/types.h"

// Static evaluation in points for the side to move: running sums of blended piece-square
// values kept by make and unmake, plus four pattern terms computed only while the score can
// still land inside the search window.
namespace engine {

using SquareTable = std::array<int, 256>;

// Piece-square tables from red's side (red at the bottom), material included.
struct PieceSquareTables {
    SquareTable k_mid;
    SquareTable p_mid_attacking;
    SquareTable p_end_attacking;
    SquareTable p_mid_attackless;
    SquareTable p_end_attackless;
    SquareTable ab_threatened;
    SquareTable ab_threatless;
    SquareTable n_mid;
    SquareTable n_end;
    SquareTable r_mid;
    SquareTable r_end;
    SquareTable c_mid;
    SquareTable c_end;
};
// The engine's own tables, also by name.
extern const PieceSquareTables _pstables;
extern const SquareTable& k_mid;
extern const SquareTable& p_mid_attacking;
extern const SquareTable& p_end_attacking;
extern const SquareTable& p_mid_attackless;
extern const SquareTable& p_end_attackless;
extern const SquareTable& ab_threatened;
extern const SquareTable& ab_threatless;
extern const SquareTable& n_mid;
extern const SquareTable& n_end;
extern const SquareTable& r_mid;
extern const SquareTable& r_end;
extern const SquareTable& c_mid;
extern const SquareTable& c_end;
// The tables pre_evaluate blends on the calling thread: the engine's own unless the thread
// chose others (the tuner plays two sets against each other in one process).
extern thread_local constinit const PieceSquareTables* _threadpst;

// Working tables of the position last set by from_fen on this thread (per thread, like the
// position they belong to).
// [kind][square]; black reads at 254 - square
extern thread_local constinit std::array<SquareTable, 17> _eval;
extern thread_local constinit std::array<int, 16> threat_hollow;
extern thread_local constinit std::array<int, 16> threat_central;
extern thread_local constinit std::array<int, 16> threat_bottom_red;
extern thread_local constinit std::array<int, 16> threat_bottom_black;
extern thread_local constinit int threat_advisor_red;
extern thread_local constinit int threat_advisor_black;
extern thread_local constinit int _advanced;

// Value of a piece of this kind on this square in the current working tables.
inline int piece_value(int kind, EngineSquare sq) {
    return get_color2(kind) ? _eval[kind][sq] : _eval[kind][254 - sq];
}

// How pre_evaluate blends the tables for the current material: middle-game and end-game
// weights (mid + end = 66) and the threat levels 0..8 against each side, which weigh the
// attacking against the attackless pawn tables and the threatened against the threatless
// defender tables.
struct EvalBlend {
    int mid;
    int end;
    int threat_to_black;  // red's attack: weighs red's pawns and black's defenders
    int threat_to_red;
};
EvalBlend eval_blend();

// Rebuilds the working tables and both running sums for the current material.
void pre_evaluate();
int evaluate_(int alpha, int beta);
int evaluate_shape();
int evaluate_hold();
int evaluate_rookmobility();
int evaluate_knighttrap();

}  // namespace engine
