/*
 * Scores a position for the side to move from two running sums and four pattern terms.
 * pre_evaluate must run first for a newly set position: it blends the piece-square tables by
 * material and threat, then fills the thread-local working tables and sums both sides' pieces.
 * evaluate_ starts from those sums and adds shape, pins, rook mobility and trapped knights in
 * turn, returning early once the score is far enough outside the window. The terms read the board,
 * piece positions and occupancy words of the calling thread and change nothing there. Each term is
 * computed for red and black, then signed by _turn.
 */
#include "engine/evaluate.h"

#include <algorithm>
#include <bit>

#include "engine/movegen.h"
#include "engine/position.h"
#include "engine/pregen.h"

namespace engine {

// One table per kind, both colours laid out from red's side. piece_value turns the board for black
// by reading 254 - sq, so black on 55 reads entry 199.
thread_local constinit std::array<SquareTable, 17> _eval{};
// The hollow and central tables are indexed by ShapeView::threat_index, a row distance; the two
// bottom tables are indexed by the cannon's column.
thread_local constinit std::array<int, 16> threat_hollow{};
thread_local constinit std::array<int, 16> threat_central{};
thread_local constinit std::array<int, 16> threat_bottom_red{};
thread_local constinit std::array<int, 16> threat_bottom_black{};
thread_local constinit int threat_advisor_red = 0;
thread_local constinit int threat_advisor_black = 0;
thread_local constinit int _advanced = 0;

namespace {

// The material count of a full board: 18 advisors, bishops and pawns at 1, 8 knights and cannons
// at 3, 4 rooks at 6, so 18 + 24 + 24 = 66. Changing a weight in eval_blend means changing this
// too.
constexpr int FULL_PHASE = 66;
// Upper end of the threat levels. pre_evaluate weighs two tables by level and MAX_THREAT - level,
// so a level above this would give the second table a negative weight.
constexpr int MAX_THREAT = 8;

// A cannon with nothing between it and the general counts more from further away, while the
// central values below shrink with distance. Entries 0 to 5 are zero, so a cannon less than three
// rows from the general's home row adds nothing.
constexpr std::array<int, 16> kHollowBase = {0, 0, 0, 0, 0, 0, 60, 65, 70, 75, 80, 80, 80, 0, 0, 0};
constexpr std::array<int, 16> kCentralBase = {0,  0,  0,  0,  0,  0, 50, 45,
                                              40, 35, 30, 30, 30, 0, 0,  0};
// By column: only the two outermost files on each wing count, 40 on columns 3 and 11, and 30 on
// columns 4 and 10.
constexpr std::array<int, 16> kBottomBase = {0, 0, 0, 40, 30, 0, 0, 0, 0, 0, 30, 40, 0, 0, 0, 0};

// Bonus for pinning a piece against the general or a rook, by (target - pinner): the closer
// the pin, the harder it is to break.
constexpr std::array<int, 512> make_pin_bonus() {
    // The offset of 256 keeps negative differences in range; the furthest is nine rows, 16 * 9 =
    // 144 either way. A target two rows off gives 44 - 8 = 36, two columns off 40 - 8 = 32.
    // Differences that are not along one line stay 0.
    std::array<int, 512> t{};
    for (int rows = 1; rows <= 9; ++rows) t[256 + 16 * rows] = t[256 - 16 * rows] = 44 - 4 * rows;
    for (int cols = 1; cols <= 8; ++cols) t[256 + cols] = t[256 - cols] = 40 - 4 * cols;
    return t;
}
constexpr std::array<int, 512> kPinBonus = make_pin_bonus();

int pin_bonus(EngineSquare target, EngineSquare pinner) {
    return kPinBonus[target - pinner + 256];
}

int count_bits(std::uint32_t set) {
    return std::popcount(set);
}

// A weighted mean, which holds only while s + u equals FULL_PHASE, as eval_blend makes it. The
// division truncates toward zero.
int blend(const SquareTable& mid, const SquareTable& end, EngineSquare sq, int s, int u) {
    return (mid[sq] * s + end[sq] * u) / FULL_PHASE;
}

// Attack units of a side: its pieces across the river, rooks and knights counting double.
int attack_units(int side) {
    const int tag = side_tag(side);
    int units = 0;
    // Numbers 1 to 11 of a side are its rooks, knights, cannons and pawns; advisors, bishops and
    // the general are left out. The river lies between rows 7 and 8, so squares below 128 are
    // black's half.
    for (int n = tag + 1; n <= tag + 11; ++n) {
        const EngineSquare sq = _arypeacepos[n];
        if (sq == 0) continue;
        const bool across = side == RED ? sq < 128 : sq > 128;
        if (!across) continue;
        const int type = type_of(_arypq[n]);
        units += type == ROOK || type == KNIGHT ? 2 : 1;
    }
    return units;
}

// Knights and cannons count 1, rooks 2, so a side with all of them has 4 + 4 = 8.
int strength(std::uint32_t side_set) {
    return count_bits(side_set & (_bitn | _bitc)) + 2 * count_bits(side_set & _bitr);
}

// The two back rows, the two edge files and both palace centres, the same for either colour.
bool is_poor_knight_square(EngineSquare sq) {
    const int r = row_(sq);
    const int c = col_(sq);
    return r == 3 || r == 12 || c == 3 || c == 11 || sq == BLACK_FORT_CENTRE ||
           sq == RED_FORT_CENTRE;
}

std::uint32_t side_set(int side) {
    return side == RED ? bit_red(_bitpeace) : bit_black(_bitpeace);
}

// The view of one general's side for the shape term: red as played, black through the turn.
struct ShapeView {
    int side;
    EngineSquare home, centre, left_corner, right_corner;
    int back_row;
    const std::array<int, 16>& bottom;
    int advisor_threat;
    // Turns a cannon's row into its distance from the defender's home row plus 3, so both sides
    // share one table. A cannon on row 6 against red gives 15 - 6 = 9, as does one on row 9
    // against black.
    int threat_index(EngineSquare cannon) const {
        return side == RED ? 15 - row_(cannon) : row_(cannon);
    }
};

// Column c is bit 11 - c of a row's occupancy, so 11 - 7 is the general's home column. The mask
// includes the first piece met, so the test holds with the general standing there, provided
// nothing stands between.
bool rook_row_reaches_centre(EngineSquare rook, int back_row) {
    return row_(rook) == back_row &&
           (_aryprerfmsk[rook][_arybitfile[back_row]] & (1u << (11 - 7))) != 0;
}

// Penalty for the palace formation of v.side, never negative. The early returns matter: the cannon
// loop assumes the general is at home and both advisors are on the board in one of two known
// shapes.
int shape_danger(const ShapeView& v) {
    const int tag = side_tag(v.side);
    const int opp = 1 - v.side;
    const int opp_tag = side_tag(opp);
    const std::uint32_t own = side_set(v.side);
    // With an advisor gone the formation no longer matters; the side is charged a flat amount, and
    // only if the opponent still has both rooks.
    if ((own & _bita) != _bita) return (side_set(opp) & _bitr) == _bitr ? v.advisor_threat : 0;
    const EngineSquare king = _arypeacepos[tag + 16];
    if (king == v.centre) return 20;
    if (king != v.home) return 0;
    const EngineSquare a1 = _arypeacepos[tag + 12];
    const EngineSquare a2 = _arypeacepos[tag + 13];
    auto is_corner = [&v](EngineSquare sq) { return sq == v.left_corner || sq == v.right_corner; };
    // Hollow means the advisors hold both back corners and leave the centre free; central means
    // one is on the centre and the other in a corner. The a1 != a2 test keeps one square from
    // counting as both corners.
    const bool hollow = is_corner(a1) && is_corner(a2) && a1 != a2;
    const bool central = (a1 == v.centre && is_corner(a2)) || (a2 == v.centre && is_corner(a1));
    if (!hollow && !central) return 0;
    // Only the central shape leaves a back corner open. 0 is a placeholder for the hollow shape,
    // whose branch does not read it.
    const EngineSquare empty_corner =
        central ? (a1 == v.left_corner || a2 == v.left_corner ? v.right_corner : v.left_corner) : 0;
    const std::uint32_t king_rank = rank_bit(v.home);
    int danger = 0;
    for (int n = opp_tag + 5; n <= opp_tag + 6; ++n) {
        const EngineSquare cannon = _arypeacepos[n];
        if (cannon == 0) continue;
        const unsigned col_occ = _arybitrank[col_(cannon)];
        const bool on_file = col_(cannon) == 7;
        // This mask reaches past two pieces: the general is hit when exactly two stand between it
        // and the cannon.
        const bool behind_screen = on_file && (_aryprescrmsk[cannon][col_occ] & king_rank) != 0;
        if (hollow) {
            if (!on_file) continue;
            // The rook mask reaches the general only over empty squares, so this is an open
            // cannon. With two pieces between, the cannon counts only if the defender's own knight
            // blocks the palace centre.
            if (_aryprerrmsk[cannon][col_occ] & king_rank)
                danger += threat_hollow[v.threat_index(cannon)];
            else if (behind_screen && _aryposqiz[v.centre] == (KNIGHT | (v.side ? RED_BIT : 0)))
                danger += threat_central[v.threat_index(cannon)];
        } else if (behind_screen) {
            // A quarter of the central value: a cannon at index 6 gives 50 >> 2 = 12. An
            // opponent's hold on the open corner and an own rook with a clear back row to the
            // general add to it.
            danger += threat_central[v.threat_index(cannon)] >> 2;
            if (protected_(empty_corner, opp, 0)) danger += 20;
            for (int r = tag + 1; r <= tag + 2; ++r) {
                const EngineSquare rook = _arypeacepos[r];
                if (rook != 0 && rook_row_reaches_centre(rook, v.back_row)) {
                    danger += 80;
                    // One such rook is enough; a second does not add another 80 for the same
                    // cannon.
                    break;
                }
            }
        } else if (!on_file && rook_row_reaches_centre(cannon, v.back_row)) {
            // A cannon on the defender's back row with a clear path to the general, weighted by
            // how near the edge it stands. It is reached only in the central shape, since the
            // hollow branch skips cannons off the general's file.
            danger += v.bottom[col_(cannon)];
        }
    }
    return danger;
}

// The piece between a slider and a target on its line, which must lie on the cannon mask.
EngineSquare screen_between(EngineSquare from, EngineSquare target) {
    if (col_(from) == col_(target))
        return _aryprerr[from][_arybitrank[col_(from)]][target < from ? 0 : 1];
    return _aryprerf[from][_arybitfile[row_(from)]][target < from ? 0 : 1];
}

// True when exactly one piece stands between the two squares on a shared row or column; false when
// they share no line.
bool cannon_mask_has(EngineSquare from, EngineSquare target) {
    if (col_(from) == col_(target))
        return (_aryprecrmsk[from][_arybitrank[col_(from)]] & rank_bit(target)) != 0;
    if (row_(from) == row_(target))
        return (_aryprecfmsk[from][_arybitfile[row_(from)]] & file_bit(target)) != 0;
    return false;
}

// The same test with exactly two pieces between, as when a cannon has a screen and a knight in
// front of the target.
bool super_mask_has(EngineSquare from, EngineSquare target) {
    if (col_(from) == col_(target))
        return (_aryprescrmsk[from][_arybitrank[col_(from)]] & rank_bit(target)) != 0;
    if (row_(from) == row_(target))
        return (_aryprescfmsk[from][_arybitfile[row_(from)]] & file_bit(target)) != 0;
    return false;
}

// The second piece along the line from `from`, which is the one next to `beyond` when
// super_mask_has is true. The last index picks the direction: 0 towards lower squares, 1 towards
// higher.
EngineSquare capture_target(EngineSquare from, EngineSquare beyond) {
    if (col_(from) == col_(beyond))
        return _aryprecr[from][_arybitrank[col_(from)]][beyond < from ? 0 : 1];
    return _aryprecf[from][_arybitfile[row_(from)]][beyond < from ? 0 : 1];
}

// A square's row as one of the low 16 bits and its column as one of the high 16; 0 for square
// 0, where a piece off the board is kept. Two squares share a line exactly when their words
// share a bit.
constexpr std::array<std::uint32_t, 256> make_line_bits() {
    std::array<std::uint32_t, 256> t{};
    for (int sq = 1; sq < 256; ++sq) t[sq] = (1u << row_(sq)) | (1u << (16 + col_(sq)));
    return t;
}
// Square 199, row 12 and column 7, has bits 12 and 23 set. The zero for square 0 lets lost pieces
// drop out of the masks without a test.
constexpr std::array<std::uint32_t, 256> kLineBits = make_line_bits();

// The line words of one side's pieces that take part in pins, each kind's OR'd together.
struct PinLines {
    std::uint32_t general, rooks, knights, cannons;
};

PinLines pin_lines(int side) {
    const int tag = side_tag(side);
    const auto bits = [tag](int n) { return kLineBits[_arypeacepos[tag + n]]; };
    return {bits(16), bits(1) | bits(2), bits(3) | bits(4), bits(5) | bits(6)};
}

// Sum of the pins side S holds on its opponent. The side is a template parameter, so the piece
// numbers and kinds are compile-time constants.
template <int S>
int hold_sum(const PinLines& own, const PinLines& their) {
    constexpr int o = 1 - S;
    constexpr int tag = side_tag(S);
    constexpr int opp_tag = side_tag(o);
    constexpr int knight = KNIGHT | (o == RED ? RED_BIT : 0);
    constexpr int cannon_kind = CANNON | (o == RED ? RED_BIT : 0);
    // A pin needs the slider, the pinned piece and the target (the enemy general or a rook) on
    // one line: a rook pins a knight or cannon, a cannon a knight. When no such three share a
    // row or column (the usual case) there is nothing to look for.
    const std::uint32_t targets = their.general | their.rooks;
    // Each surviving bit is a row or column that holds both a target and a piece that could be
    // pinned. A match with a slider proves only that the three share a line; order and occupancy
    // are checked in the loops.
    const std::uint32_t rook_lines = targets & (their.knights | their.cannons);
    const std::uint32_t cannon_lines = targets & their.knights;
    if (((own.rooks & rook_lines) | (own.cannons & cannon_lines)) == 0) return 0;
    const EngineSquare general = _arypeacepos[opp_tag + 16];
    const EngineSquare rooks[2] = {_arypeacepos[opp_tag + 1], _arypeacepos[opp_tag + 2]};
    auto knight_or_cannon = [](EngineSquare sq) {
        const int k = _aryposqiz[sq];
        return k == knight || k == cannon_kind;
    };
    int sum = 0;
    for (int n = tag + 1; n <= tag + 2; ++n) {  // rooks pin knights and cannons
        const EngineSquare rook = _arypeacepos[n];
        // Also skips a lost rook, whose square 0 has no line bits, so the mask lookups below get a
        // real square.
        if ((kLineBits[rook] & rook_lines) == 0) continue;
        if (general != 0 && cannon_mask_has(rook, general)) {
            const EngineSquare between = screen_between(rook, general);
            if (knight_or_cannon(between) && !protected_(between, o, general))
                sum += pin_bonus(general, rook);
        }
        for (const EngineSquare target : rooks) {
            if (target == 0 || !cannon_mask_has(rook, target)) continue;
            const EngineSquare between = screen_between(rook, target);
            // Against a rook the target must be unprotected too, because taking a covered rook
            // with a rook is only an exchange. The cannon loop has no such condition, as a cannon
            // for a rook is a gain even when it is retaken.
            if (knight_or_cannon(between) && !protected_(target, o, 0) &&
                !protected_(between, o, target))
                sum += pin_bonus(target, rook);
        }
    }
    for (int n = tag + 5; n <= tag + 6; ++n) {  // cannons pin knights
        const EngineSquare cannon = _arypeacepos[n];
        if ((kLineBits[cannon] & cannon_lines) == 0) continue;
        if (general != 0 && super_mask_has(cannon, general)) {
            const EngineSquare between = capture_target(cannon, general);
            if (_aryposqiz[between] == knight && !protected_(between, o, general))
                sum += pin_bonus(general, cannon);
        }
        for (const EngineSquare target : rooks) {
            if (target == 0 || !super_mask_has(cannon, target)) continue;
            const EngineSquare between = capture_target(cannon, target);
            if (_aryposqiz[between] == knight && !protected_(between, o, target))
                sum += pin_bonus(target, cannon);
        }
    }
    return sum;
}

int rook_mobility(int side) {
    const int tag = side_tag(side);
    int squares = 0;
    for (int n = tag + 1; n <= tag + 2; ++n) {
        const EngineSquare sq = _arypeacepos[n];
        if (sq == 0) continue;
        // Counts the empty squares along the row and along the column, one point each.
        squares += _aryrfnocapcount[sq][_arybitfile[row_(sq)]] +
                   _aryrrnocapcount[sq][_arybitrank[col_(sq)]];
    }
    return squares;
}

// A knight's steps to squares that are not poor, with the leg each needs empty. Only how many
// of them are good counts, not which, so the poor ones are dropped from the lists once.
struct KnightStep {
    std::uint8_t to;
    std::uint8_t leg;
};
using KnightSteps = std::array<std::array<KnightStep, 9>, 256>;

// pregen_all runs first because the lists are read from its move tables. The array starts zeroed
// and has nine slots for at most eight steps, so a `to` of 0 ends each list.
KnightSteps build_knight_steps() {
    pregen_all();
    KnightSteps steps{};
    for (int sq = 0; sq < 256; ++sq) {
        int n = 0;
        for (int i = 0; _arypren[sq][i] != 0; ++i)
            if (!is_poor_knight_square(_arypren[sq][i]))
                steps[sq][n++] = {_arypren[sq][i], _aryprent[sq][i]};
    }
    return steps;
}

// Charges 10 for a knight with no good step and 5 for one with a single good step, so at most 20 a
// side. The step lists are built once, on the first call, and shared by all threads.
int knight_penalty(int side) {
    static const KnightSteps steps = build_knight_steps();
    const int tag = side_tag(side);
    int penalty = 0;
    for (int n = tag + 3; n <= tag + 4; ++n) {
        const EngineSquare sq = _arypeacepos[n];
        if (sq == 0) continue;
        int good = 0;
        // Two good steps already mean no penalty, so the search stops there and saves the costlier
        // protected_ calls.
        for (const KnightStep* step = steps[sq].data(); step->to != 0 && good < 2; ++step) {
            if (_aryposqiz[step->leg] == 0 && !protected_(step->to, 1 - side, 0)) ++good;
        }
        penalty += good == 0 ? 10 : good == 1 ? 5 : 0;
    }
    return penalty;
}

}  // namespace

EvalBlend eval_blend() {
    const std::uint32_t both = _bitpeace;
    const int material = count_bits(both & bit_both(_bita | _bitb | _bitp)) +
                         3 * count_bits(both & bit_both(_bitn | _bitc)) +
                         6 * count_bits(both & bit_both(_bitr));
    const int m = std::min(material, FULL_PHASE);
    // Bends the phase so that middle-game weight falls slowly at first: m = 66 gives 66, m = 33
    // gives 33 * 99 / 66 = 49, and m = 0 gives 0.
    const int s = m * (2 * FULL_PHASE - m) / FULL_PHASE;

    int black_units = attack_units(BLACK);
    int red_units = attack_units(RED);
    const int red_strength = strength(bit_red(both));
    const int black_strength = strength(bit_black(both));
    // Each point of lead in strength adds two units, so a side one rook up gains 4 of the 8 levels
    // even with nothing across the river.
    if (red_strength > black_strength) red_units += 2 * (red_strength - black_strength);
    if (black_strength > red_strength) black_units += 2 * (black_strength - red_strength);
    return {s, FULL_PHASE - s, std::min(red_units, MAX_THREAT), std::min(black_units, MAX_THREAT)};
}

// The tables keep the weights found here until the next call, even as captures change the
// material. Running sums from before the call do not match the new tables, which is why both are
// rebuilt at the end.
void pre_evaluate() {
    const EvalBlend blend_of = eval_blend();
    const int s = blend_of.mid;
    const int u = blend_of.end;
    const int tb = blend_of.threat_to_red;
    const int tr = blend_of.threat_to_black;
    // Bonus for having the move, from 4 with full material down to 0 in a bare ending.
    _advanced = (4 * s + 2) / FULL_PHASE;

    const PieceSquareTables& t = *_threadpst;
    for (SquareTable& table : _eval) table.fill(0);
    for (EngineSquare sq = 0; sq < 256; ++sq) {
        if (!in_board(sq)) continue;
        _eval[KING][sq] = _eval[KING | RED_BIT][sq] = t.k_mid[sq];
        _eval[ROOK][sq] = _eval[ROOK | RED_BIT][sq] = blend(t.r_mid, t.r_end, sq, s, u);
        _eval[KNIGHT][sq] = _eval[KNIGHT | RED_BIT][sq] = blend(t.n_mid, t.n_end, sq, s, u);
        _eval[CANNON][sq] = _eval[CANNON | RED_BIT][sq] = blend(t.c_mid, t.c_end, sq, s, u);
        const int attacking = blend(t.p_mid_attacking, t.p_end_attacking, sq, s, u);
        const int attackless = blend(t.p_mid_attackless, t.p_end_attackless, sq, s, u);
        // Pawns follow their own side's attack, and defenders the attack against them. So red's
        // pawns use tr and red's advisors and bishops use tb, and the reverse for black.
        _eval[PAWN | RED_BIT][sq] = (tr * attacking + (MAX_THREAT - tr) * attackless) / MAX_THREAT;
        _eval[PAWN][sq] = (tb * attacking + (MAX_THREAT - tb) * attackless) / MAX_THREAT;
        const int red_defender =
            (tb * t.ab_threatened[sq] + (MAX_THREAT - tb) * t.ab_threatless[sq]) / MAX_THREAT;
        const int black_defender =
            (tr * t.ab_threatened[sq] + (MAX_THREAT - tr) * t.ab_threatless[sq]) / MAX_THREAT;
        _eval[ADVISOR | RED_BIT][sq] = _eval[BISHOP | RED_BIT][sq] = red_defender;
        _eval[ADVISOR][sq] = _eval[BISHOP][sq] = black_defender;
    }

    threat_central = kCentralBase;
    // 132 is twice FULL_PHASE, so an open cannon keeps its full value at s = 66 and half of it at
    // s = 0: 80 becomes 40.
    for (int i = 0; i < 16; ++i) threat_hollow[i] = kHollowBase[i] * (s + FULL_PHASE) / 132;
    threat_advisor_red = tb * 10;
    threat_advisor_black = tr * 10;
    for (int c = 0; c < 16; ++c) {
        threat_bottom_red[c] = tb * kBottomBase[c] / MAX_THREAT;
        threat_bottom_black[c] = tr * kBottomBase[c] / MAX_THREAT;
    }

    // Each side starts with a safety credit of 80 that shrinks by 10 for each threat level against
    // it, reaching 0 at level 8. Plain assignment discards whatever the sums held.
    _redvl = 80 - 10 * tb;
    _blackvl = 80 - 10 * tr;
    for (EngineSquare sq = 0; sq < 256; ++sq) {
        const int k = _aryposqiz[sq];
        if (k == 0) continue;
        (get_color2(k) ? _redvl : _blackvl) += piece_value(k, sq);
    }
}

int evaluate_shape() {
    // 198 and 200 are columns 6 and 8 of row 12, the back corners of red's palace; 54 and 56 are
    // the same columns of row 3 for black.
    const ShapeView red{RED, RED_KING_HOME,     RED_FORT_CENTRE,   198, 200,
                        12,  threat_bottom_red, threat_advisor_red};
    const ShapeView black{BLACK, BLACK_KING_HOME,     BLACK_FORT_CENTRE,   54, 56,
                          3,     threat_bottom_black, threat_advisor_black};
    const int red_danger = shape_danger(red);
    const int black_danger = shape_danger(black);
    // Danger counts against its owner, so the mover gains the opponent's danger and loses its own.
    return _turn == RED ? black_danger - red_danger : red_danger - black_danger;
}

int evaluate_hold() {
    const PinLines red_lines = pin_lines(RED);
    const PinLines black_lines = pin_lines(BLACK);
    const int red = hold_sum<RED>(red_lines, black_lines);
    const int black = hold_sum<BLACK>(black_lines, red_lines);
    return _turn == RED ? red - black : black - red;
}

int evaluate_rookmobility() {
    const int red = rook_mobility(RED);
    const int black = rook_mobility(BLACK);
    return _turn == RED ? red - black : black - red;
}

int evaluate_knighttrap() {
    const int red = knight_penalty(RED);
    const int black = knight_penalty(BLACK);
    // These are penalties, so the subtraction runs the other way from the mobility and pin terms.
    return _turn == RED ? black - red : red - black;
}

// A value from an early exit is a bound, not a score: it already lies at or beyond alpha or beta.
// With v = 100 and alpha = 300 the first test returns 260. Each margin allows for the terms still
// to come, so a term that is enlarged or moved needs its margins checked again.
int evaluate_(int alpha, int beta) {
    int v = _advanced + (_turn == RED ? _redvl - _blackvl : _blackvl - _redvl);
    if (v + 160 <= alpha) return v + 160;
    if (v - 160 >= beta) return v - 160;
    v += evaluate_shape();
    if (v + 80 <= alpha) return v + 80;
    if (v - 80 >= beta) return v - 80;
    v += evaluate_hold();
    if (v + 40 <= alpha) return v + 40;
    if (v - 40 >= beta) return v - 40;
    v += evaluate_rookmobility();
    // This margin is exact: knight_penalty is between 0 and 20 for each side, so the last term
    // cannot move the score by more than 20.
    if (v + 20 <= alpha) return v + 20;
    if (v - 20 >= beta) return v - 20;
    return v + evaluate_knighttrap();
}

}  // namespace engine
