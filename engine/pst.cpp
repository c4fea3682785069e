#include <array>

#include "engine/evaluate.h"

// Piece-square tables, red's side with red at the bottom, material included. Each grid lists
// the board's rows from black's back rank (top) to red's back rank (bottom). Black reads the
// same tables through the 180-degree turn.
//
// The shapes were drawn by hand; their values were then tuned by play (tools/tune/run: SPSA
// over self-play from master openings, its log in tools/tune/spsa.log), moving each table
// along a few lines only: the piece's value, its gain as it advances, its preference for the
// central files, and for pawns the crossed and the home ranks apart. The ranks and values
// every table must keep stay as they are, and the files stay symmetric.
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
// Play valued the pawns still at home a little above the given river-bank rank: a pawn keeps
// its value until it can cross.
constexpr Grid kPawnMidAttacking = {{{9, 8, 8, 10, 12, 10, 8, 8, 9},
                                     {39, 49, 69, 84, 89, 84, 69, 49, 39},
                                     {39, 48, 63, 73, 77, 73, 63, 48, 39},
                                     {39, 45, 53, 58, 60, 58, 53, 45, 39},
                                     {29, 36, 40, 53, 58, 53, 40, 36, 29},
                                     {7, 0, 13, 0, 16, 0, 13, 0, 7},
                                     {13, 0, 13, 0, 21, 0, 13, 0, 13},
                                     {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                     {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                     {0, 0, 0, 0, 0, 0, 0, 0, 0}}};

// In the end game a crossed pawn is a real attacker and the files matter less.
constexpr Grid kPawnEndAttacking = {{{21, 22, 22, 25, 23, 25, 22, 22, 21},
                                     {51, 59, 67, 75, 78, 75, 67, 59, 51},
                                     {51, 59, 67, 75, 78, 75, 67, 59, 51},
                                     {46, 54, 62, 70, 68, 70, 62, 54, 46},
                                     {36, 44, 52, 55, 53, 55, 52, 44, 36},
                                     {16, 0, 26, 0, 31, 0, 26, 0, 16},
                                     {16, 0, 21, 0, 26, 0, 21, 0, 16},
                                     {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                     {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                     {0, 0, 0, 0, 0, 0, 0, 0, 0}}};

// Without an attack to join, an advanced pawn is worth less, above all on the rank before the
// enemy's back rank (given), where it would have supported the attack.
constexpr Grid kPawnMidAttackless = {{{22, 20, 19, 19, 20, 19, 19, 20, 22},
                                      {19, 24, 34, 42, 44, 42, 34, 24, 19},
                                      {32, 35, 42, 45, 44, 45, 42, 35, 32},
                                      {32, 34, 37, 37, 37, 37, 37, 34, 32},
                                      {27, 29, 30, 35, 36, 35, 30, 29, 27},
                                      {16, 0, 22, 0, 25, 0, 22, 0, 16},
                                      {16, 0, 16, 0, 16, 0, 16, 0, 16},
                                      {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                      {0, 0, 0, 0, 0, 0, 0, 0, 0},
                                      {0, 0, 0, 0, 0, 0, 0, 0, 0}}};

constexpr Grid kPawnEndAttackless = {{{20, 19, 17, 21, 20, 21, 17, 19, 20},
                                      {45, 49, 52, 56, 55, 56, 52, 49, 45},
                                      {45, 49, 52, 56, 55, 56, 52, 49, 45},
                                      {40, 44, 47, 51, 50, 51, 47, 44, 40},
                                      {35, 39, 42, 46, 45, 46, 42, 39, 35},
                                      {18, 0, 23, 0, 28, 0, 23, 0, 18},
                                      {18, 0, 18, 0, 23, 0, 18, 0, 18},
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
// corners, and gain steadily as they cross the river; they are poor on the edges, on the back
// rank and on their own palace centre, where they block the general and the advisors.
constexpr Grid kKnightMid = {{{106, 107, 108, 115, 110, 115, 108, 107, 106},
                              {103, 110, 118, 113, 112, 113, 118, 110, 103},
                              {103, 110, 112, 117, 114, 117, 112, 110, 103},
                              {102, 118, 111, 119, 113, 119, 111, 118, 102},
                              {96, 107, 107, 112, 115, 112, 107, 107, 96},
                              {94, 103, 107, 109, 111, 109, 107, 103, 94},
                              {94, 97, 102, 100, 104, 100, 102, 97, 94},
                              {92, 92, 95, 97, 96, 97, 95, 92, 92},
                              {85, 90, 92, 93, 78, 93, 92, 90, 85},
                              {83, 81, 87, 86, 89, 86, 87, 81, 83}}};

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
constexpr Grid kRookMid = {{{212, 215, 214, 221, 223, 221, 214, 215, 212},
                            {206, 212, 209, 216, 233, 216, 209, 212, 206},
                            {210, 213, 213, 220, 223, 220, 213, 213, 210},
                            {209, 217, 218, 221, 222, 221, 218, 217, 209},
                            {210, 214, 215, 218, 220, 218, 215, 214, 210},
                            {209, 214, 215, 218, 219, 218, 215, 214, 209},
                            {204, 210, 206, 215, 217, 215, 206, 210, 204},
                            {198, 208, 205, 214, 214, 214, 205, 208, 198},
                            {199, 207, 206, 213, 201, 213, 206, 207, 199},
                            {192, 204, 203, 212, 201, 212, 203, 204, 192}}};

// In the end game a rook is strong anywhere: a little more on the central files, and a little
// more in its own half, where it also guards, than far in the enemy's; its back rank is given.
constexpr Grid kRookEnd = {{{185, 185, 185, 187, 189, 187, 185, 185, 185},
                            {188, 188, 188, 190, 194, 190, 188, 188, 188},
                            {187, 187, 187, 189, 191, 189, 187, 187, 187},
                            {186, 186, 186, 188, 190, 188, 186, 186, 186},
                            {187, 187, 187, 189, 191, 189, 187, 187, 187},
                            {187, 187, 187, 189, 191, 189, 187, 187, 187},
                            {188, 188, 188, 190, 192, 190, 188, 188, 188},
                            {189, 189, 189, 191, 193, 191, 189, 189, 189},
                            {190, 190, 190, 192, 194, 192, 190, 190, 190},
                            {180, 180, 180, 182, 184, 182, 180, 180, 180}}};

// Cannons need screens: the central file is their best line in the middle game, best of all
// at home behind their own pieces, and on the enemy's back rank they are only good on the
// wings, where they pin from the side.
constexpr Grid kCannonMid = {{{100, 100, 96, 91, 90, 91, 96, 100, 100},
                              {94, 96, 96, 94, 93, 94, 96, 96, 94},
                              {93, 95, 96, 93, 96, 93, 96, 95, 93},
                              {93, 98, 100, 101, 105, 101, 100, 98, 93},
                              {94, 96, 97, 99, 105, 99, 97, 96, 94},
                              {93, 96, 101, 100, 106, 100, 101, 96, 93},
                              {95, 97, 99, 101, 102, 101, 99, 97, 95},
                              {96, 97, 103, 104, 108, 104, 103, 97, 96},
                              {96, 99, 102, 104, 106, 104, 102, 99, 96},
                              {96, 98, 101, 105, 107, 105, 101, 98, 96}}};

// With few screens left a cannon attacks little; it is best kept home by its own palace,
// where it defends and threatens along the central files.
constexpr Grid kCannonEnd = {{{100, 100, 100, 100, 100, 100, 100, 100, 100},
                              {100, 100, 100, 100, 100, 100, 100, 100, 100},
                              {100, 100, 100, 100, 100, 100, 100, 100, 100},
                              {100, 100, 100, 102, 103, 102, 100, 100, 100},
                              {100, 100, 100, 102, 103, 102, 100, 100, 100},
                              {100, 100, 100, 102, 103, 102, 100, 100, 100},
                              {100, 100, 100, 102, 103, 102, 100, 100, 100},
                              {100, 100, 100, 103, 105, 103, 100, 100, 100},
                              {100, 100, 100, 103, 105, 103, 100, 100, 100},
                              {100, 100, 100, 103, 105, 103, 100, 100, 100}}};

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
