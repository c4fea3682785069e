#pragma once

#include <array>

#include "engine/types.h"

// Static evaluation in points for the side to move: running sums of blended piece-square
// values kept by make and unmake, plus four pattern terms computed only while the score can
// still land inside the search window.
namespace engine {

using SquareTable = std::array<int, 256>;

// Piece-square tables from red's side (red at the bottom), material included.
extern const SquareTable k_mid;
extern const SquareTable p_mid_attacking;
extern const SquareTable p_end_attacking;
extern const SquareTable p_mid_attackless;
extern const SquareTable p_end_attackless;
extern const SquareTable ab_threatened;
extern const SquareTable ab_threatless;
extern const SquareTable n_mid;
extern const SquareTable n_end;
extern const SquareTable r_mid;
extern const SquareTable r_end;
extern const SquareTable c_mid;
extern const SquareTable c_end;

// Working tables of the position last set by from_fen.
extern std::array<SquareTable, 17> _eval;  // [kind][square]; black reads at 254 - square
extern std::array<int, 16> threat_hollow;
extern std::array<int, 16> threat_central;
extern std::array<int, 16> threat_bottom_red;
extern std::array<int, 16> threat_bottom_black;
extern int threat_advisor_red;
extern int threat_advisor_black;
extern int _advanced;

// Value of a piece of this kind on this square in the current working tables.
inline int piece_value(int kind, EngineSquare sq) {
    return get_color2(kind) ? _eval[kind][sq] : _eval[kind][254 - sq];
}

// Rebuilds the working tables and both running sums for the current material.
void pre_evaluate();
int evaluate_(int alpha, int beta);
int evaluate_shape();
int evaluate_hold();
int evaluate_rookmobility();
int evaluate_knighttrap();

}  // namespace engine
