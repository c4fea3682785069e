#include <array>

#include "engine/evaluate.h"

// Piece-square tables, red's side with red at the bottom, material included. Each grid lists
// the board's rows from black's back rank (top) to red's back rank (bottom). Black reads the
// same tables through the 180-degree turn.
namespace engine {
namespace {

using Grid = std::array<std::array<int, 9>, 10>;

constexpr SquareTable expand(const Grid& grid) {
    SquareTable t{};
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 9; ++c) t[(r + 3) * 16 + c + 3] = grid[r][c];
    return t;
}

// The general is worth nothing as material; it prefers its home square and the back rank,
// where the advisors and bishops cover it.
constexpr Grid kKingMid = {{{0, 0, 0, 0, 0, 0, 0, 0, 0},
                            {0, 0, 0, 0, 0, 0, 0, 0, 0},
                            {0, 0, 0, 0, 0, 0, 0, 0, 0},
                            {0, 0, 0, 0, 0, 0, 0, 0, 0},
                            {0, 0, 0, 0, 0, 0, 0, 0, 0},
                            {0, 0, 0, 0, 0, 0, 0, 0, 0},
                            {0, 0, 0, 0, 0, 0, 0, 0, 0},
                            {0, 0, 0, 1, 1, 1, 0, 0, 0},
                            {0, 0, 0, 2, 2, 2, 0, 0, 0},
                            {0, 0, 0, 11, 15, 11, 0, 0, 0}}};

// Pawns with an attack behind them: worth little at home (odd files there are unreachable),
// a jump once across the river where they gain sideways steps, peaking on the rank before
// the enemy's back rank next to the palace; a pawn on the last rank can only go sideways.
constexpr Grid kPawnMidAttacking = {{{9, 9, 9, 11, 13, 11, 9, 9, 9},
                                     {39, 49, 69, 84, 89, 84, 69, 49, 39},
                                     {39, 49, 64, 74, 78, 74, 64, 49, 39},
                                     {39, 46, 54, 59, 61, 59, 54, 46, 39},
                                     {29, 37, 41, 54, 59, 54, 41, 37, 29},
                                     {7, 0, 13, 0, 16, 0, 13, 0, 7},
                                     {7, 0, 7, 0, 15, 0, 7, 0, 7},
                                     {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                     {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                     {0, 0, 0, 0, 0, 0, 0, 0, 0}}};

// In the end game a crossed pawn is a real attacker and the files matter less.
constexpr Grid kPawnEndAttacking = {{{15, 18, 20, 25, 25, 25, 20, 18, 15},
                                     {45, 55, 65, 75, 80, 75, 65, 55, 45},
                                     {45, 55, 65, 75, 80, 75, 65, 55, 45},
                                     {40, 50, 60, 70, 70, 70, 60, 50, 40},
                                     {30, 40, 50, 55, 55, 55, 50, 40, 30},
                                     {10, 0, 20, 0, 25, 0, 20, 0, 10},
                                     {10, 0, 15, 0, 20, 0, 15, 0, 10},
                                     {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                     {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                     {0, 0, 0, 0, 0, 0, 0, 0, 0}}};

// Without an attack to join, an advanced pawn is worth about half as much.
constexpr Grid kPawnMidAttackless = {{{9, 9, 9, 11, 13, 11, 9, 9, 9},
                                      {19, 24, 34, 42, 44, 42, 34, 24, 19},
                                      {19, 24, 32, 37, 37, 37, 32, 24, 19},
                                      {19, 23, 27, 29, 30, 29, 27, 23, 19},
                                      {14, 18, 20, 27, 29, 27, 20, 18, 14},
                                      {7, 0, 13, 0, 16, 0, 13, 0, 7},
                                      {7, 0, 7, 0, 7, 0, 7, 0, 7},
                                      {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                      {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                      {0, 0, 0, 0, 0, 0, 0, 0, 0}}};

constexpr Grid kPawnEndAttackless = {{{10, 10, 10, 15, 15, 15, 10, 10, 10},
                                      {35, 40, 45, 50, 50, 50, 45, 40, 35},
                                      {35, 40, 45, 50, 50, 50, 45, 40, 35},
                                      {30, 35, 40, 45, 45, 45, 40, 35, 30},
                                      {25, 30, 35, 40, 40, 40, 35, 30, 25},
                                      {10, 0, 15, 0, 20, 0, 15, 0, 10},
                                      {10, 0, 10, 0, 15, 0, 10, 0, 10},
                                      {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                      {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                      {0, 0, 0, 0, 0, 0, 0, 0, 0}}};

// Advisors and bishops only on their own points: at home and in the centre (advisor on the
// palace centre, bishop on the central point) they guard best; pushed to the river bank or
// the palace's front corners they leave holes.
constexpr Grid kDefenderThreatened = {{{0, 0, 0, 0, 0, 0, 0, 0, 0},
                                       {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                       {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                       {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                       {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                       {0, 0, 38, 0, 0, 0, 38, 0, 0},
                                       {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                       {38, 0, 0, 38, 43, 38, 0, 0, 38},
                                       {0, 0, 0, 0, 43, 0, 0, 0, 0},
                                       {0, 0, 40, 40, 0, 40, 40, 0, 0}}};

// The same shape when nothing threatens: defenders are then worth 20 less.
constexpr Grid kDefenderThreatless = {{{0, 0, 0, 0, 0, 0, 0, 0, 0},
                                       {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                       {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                       {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                       {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                       {0, 0, 18, 0, 0, 0, 18, 0, 0},
                                       {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                       {18, 0, 0, 18, 23, 18, 0, 0, 18},
                                       {0, 0, 0, 0, 23, 0, 0, 0, 0},
                                       {0, 0, 20, 20, 0, 20, 20, 0, 0}}};

// Knights want the squares next to the enemy palace, above all the ones in front of its
// corners; they are poor on the edges, on the back rank and on their own palace centre,
// where they block the general and the advisors.
constexpr Grid kKnightMid = {{{90, 90, 90, 96, 90, 96, 90, 90, 90},
                              {90, 96, 103, 97, 94, 97, 103, 96, 90},
                              {92, 98, 99, 103, 99, 103, 99, 98, 92},
                              {93, 108, 100, 107, 100, 107, 100, 108, 93},
                              {90, 100, 99, 103, 104, 103, 99, 100, 90},
                              {90, 98, 101, 102, 103, 102, 101, 98, 90},
                              {92, 94, 98, 95, 98, 95, 98, 94, 92},
                              {93, 92, 94, 95, 92, 95, 94, 92, 93},
                              {85, 90, 92, 93, 78, 93, 92, 90, 85},
                              {88, 85, 90, 88, 90, 88, 90, 85, 88}}};

// In the end game a knight is a plain centraliser: the more squares it reaches, the better.
constexpr Grid kKnightEnd = {{{88, 90, 92, 92, 92, 92, 92, 90, 88},
                              {90, 94, 96, 96, 96, 96, 96, 94, 90},
                              {92, 96, 98, 98, 98, 98, 98, 96, 92},
                              {92, 96, 98, 100, 100, 100, 98, 96, 92},
                              {92, 96, 98, 100, 100, 100, 98, 96, 92},
                              {92, 96, 98, 100, 100, 100, 98, 96, 92},
                              {92, 96, 98, 100, 100, 100, 98, 96, 92},
                              {92, 96, 98, 98, 98, 98, 98, 96, 92},
                              {90, 94, 96, 96, 96, 96, 96, 94, 90},
                              {88, 90, 92, 92, 92, 92, 92, 90, 88}}};

// Rooks want open central files and the rank before the enemy's back rank, where they tie
// down the palace; the corners they start on and their own general's file are worst.
constexpr Grid kRookMid = {{{206, 208, 207, 213, 214, 213, 207, 208, 206},
                            {206, 212, 209, 216, 233, 216, 209, 212, 206},
                            {206, 208, 207, 214, 216, 214, 207, 208, 206},
                            {206, 213, 213, 216, 216, 216, 213, 213, 206},
                            {208, 211, 211, 214, 215, 214, 211, 211, 208},
                            {208, 212, 212, 214, 215, 214, 212, 212, 208},
                            {204, 209, 204, 212, 214, 212, 204, 209, 204},
                            {198, 208, 204, 212, 212, 212, 204, 208, 198},
                            {200, 208, 206, 212, 200, 212, 206, 208, 200},
                            {194, 206, 204, 212, 200, 212, 204, 206, 194}}};

// In the end game a rook is strong anywhere; it gains a little near the enemy palace.
constexpr Grid kRookEnd = {{{182, 182, 182, 184, 186, 184, 182, 182, 182},
                            {184, 184, 184, 186, 190, 186, 184, 184, 184},
                            {182, 182, 182, 184, 186, 184, 182, 182, 182},
                            {180, 180, 180, 182, 184, 182, 180, 180, 180},
                            {180, 180, 180, 182, 184, 182, 180, 180, 180},
                            {180, 180, 180, 182, 184, 182, 180, 180, 180},
                            {180, 180, 180, 182, 184, 182, 180, 180, 180},
                            {180, 180, 180, 182, 184, 182, 180, 180, 180},
                            {180, 180, 180, 182, 184, 182, 180, 180, 180},
                            {180, 180, 180, 182, 184, 182, 180, 180, 180}}};

// Cannons need screens: the central file is their best line in the middle game, and on the
// enemy's back rank they are only good on the wings, where they pin from the side.
constexpr Grid kCannonMid = {{{100, 100, 96, 91, 90, 91, 96, 100, 100},
                              {98, 98, 96, 92, 89, 92, 96, 98, 98},
                              {97, 97, 96, 91, 92, 91, 96, 97, 97},
                              {96, 99, 99, 98, 100, 98, 99, 99, 96},
                              {96, 96, 96, 96, 100, 96, 96, 96, 96},
                              {95, 96, 99, 96, 100, 96, 99, 96, 95},
                              {96, 96, 96, 96, 96, 96, 96, 96, 96},
                              {97, 96, 100, 99, 101, 99, 100, 96, 97},
                              {96, 97, 98, 98, 98, 98, 98, 97, 96},
                              {96, 96, 97, 99, 99, 99, 97, 96, 96}}};

// With few screens left a cannon attacks little; it is best kept home by its own palace,
// where it defends and threatens along the central files.
constexpr Grid kCannonEnd = {{{100, 100, 100, 100, 100, 100, 100, 100, 100},
                              {100, 100, 100, 100, 100, 100, 100, 100, 100},
                              {100, 100, 100, 100, 100, 100, 100, 100, 100},
                              {100, 100, 100, 102, 104, 102, 100, 100, 100},
                              {100, 100, 100, 102, 104, 102, 100, 100, 100},
                              {100, 100, 100, 102, 104, 102, 100, 100, 100},
                              {100, 100, 100, 102, 104, 102, 100, 100, 100},
                              {100, 100, 100, 104, 106, 104, 100, 100, 100},
                              {100, 100, 100, 104, 106, 104, 100, 100, 100},
                              {100, 100, 100, 104, 106, 104, 100, 100, 100}}};

}  // namespace

constinit const PieceSquareTables _pstables = {expand(kKingMid),
                                               expand(kPawnMidAttacking),
                                               expand(kPawnEndAttacking),
                                               expand(kPawnMidAttackless),
                                               expand(kPawnEndAttackless),
                                               expand(kDefenderThreatened),
                                               expand(kDefenderThreatless),
                                               expand(kKnightMid),
                                               expand(kKnightEnd),
                                               expand(kRookMid),
                                               expand(kRookEnd),
                                               expand(kCannonMid),
                                               expand(kCannonEnd)};
const SquareTable& k_mid = _pstables.k_mid;
const SquareTable& p_mid_attacking = _pstables.p_mid_attacking;
const SquareTable& p_end_attacking = _pstables.p_end_attacking;
const SquareTable& p_mid_attackless = _pstables.p_mid_attackless;
const SquareTable& p_end_attackless = _pstables.p_end_attackless;
const SquareTable& ab_threatened = _pstables.ab_threatened;
const SquareTable& ab_threatless = _pstables.ab_threatless;
const SquareTable& n_mid = _pstables.n_mid;
const SquareTable& n_end = _pstables.n_end;
const SquareTable& r_mid = _pstables.r_mid;
const SquareTable& r_end = _pstables.r_end;
const SquareTable& c_mid = _pstables.c_mid;
const SquareTable& c_end = _pstables.c_end;
thread_local constinit const PieceSquareTables* _threadpst = &_pstables;

}  // namespace engine
