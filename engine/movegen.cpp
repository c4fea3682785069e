/*
 * Generates Chinese chess moves for the side to move and answers the attack questions that go with
 * them: whether a move fits the board, whether a king is in check, whether a square is defended
 * and which piece a move chases. generate_moves turns the side and the kind of move into template
 * arguments, so each variant is compiled without those tests. Everything here reads the shared
 * position (piece by square, square by piece slot, occupancy by row and column) and changes none
 * of it, so those views must agree before a call. Neither the generators nor legal_move test
 * whether the mover's own king is left attacked; check_ answers that separately.
 */
#include "engine/movegen.h"

#include "engine/position.h"
#include "engine/pregen.h"

namespace engine {
namespace {

// Square 0 is a permitted argument: it is always empty, so the filler entries of the destination
// tables come out as false.
template <int Side>
bool is_opponent(EngineSquare sq) {
    const int k = _aryposqiz[sq];
    return k != 0 && get_color2(k) != Side;
}

// One read of the destination decides both cases: empty gives a quiet move, an enemy piece a
// capture, an own piece nothing. Kind is a constant, so the branch that is not wanted disappears.
template <int Kind>
void push_stepper(EngineMove*& out, EngineSquare from, EngineSquare to, int side) {
    const int k = _aryposqiz[to];
    if (k == 0) {
        if (Kind != GEN_CAPTURES) *out++ = make_move_word(from, to);
    } else if (Kind != GEN_QUIET && get_color2(k) != side) {
        *out++ = make_move_word(from, to);
    }
}

// Quiet moves of rooks and cannons alike, which differ only in how they capture. The walk stops
// before the first piece, so it never lists a move that push_line_captures lists too.
void push_slides(EngineMove*& out, EngineSquare from) {
    for (const int step : _aryr)
        for (EngineSquare to = from + step; in_board(to) && _aryposqiz[to] == 0; to += step)
            *out++ = make_move_word(from, to);
}

// Serves rooks and cannons; the tables the caller passes make the difference. They are chosen by
// occupancy alone and know no colours, so a target may be an own piece and has to be filtered
// here.
template <int Side>
void push_line_captures(EngineMove*& out, EngineSquare from, const std::array<std::uint8_t, 2>& row,
                        const std::array<std::uint8_t, 2>& col) {
    for (const EngineSquare to : {row[0], row[1], col[0], col[1]})
        if (to != 0 && is_opponent<Side>(to)) *out++ = make_move_word(from, to);
}

// Captures of a stepping piece: every slot of its destination list is read, the slots past
// the end included. Those hold square 0, which is always empty, so they add nothing; a fixed
// count lets the compiler lay the reads out without a loop whose end is hard to predict.
template <int Side, std::size_t N>
void push_step_captures(EngineMove*& out, EngineSquare from, const std::uint8_t* to) {
    for (std::size_t i = 0; i < N; ++i)
        if (is_opponent<Side>(to[i])) *out++ = make_move_word(from, to[i]);
}

// Must find the same captures as generate with GEN_ALL, so a change to a piece's rules belongs in
// both. Nothing limits the writes to list, which needs room for every capture.
template <int Side>
int generate_captures(EngineMove* list) {
    constexpr int tag = side_tag(Side);
    EngineMove* out = list;
    for (int n = tag + 1; n <= tag + 2; ++n) {  // rooks
        // Slots are fixed per piece type within a side's sixteen, and a slot holding square 0 has
        // no piece on the board.
        const EngineSquare sq = _arypeacepos[n];
        if (sq == 0) continue;
        // The occupancy of the rook's row and column picks a ready-made pair of target squares for
        // each line, so no square is walked here.
        push_line_captures<Side>(out, sq, _aryprerf[sq][_arybitfile[row_(sq)]],
                                 _aryprerr[sq][_arybitrank[col_(sq)]]);
    }
    for (int n = tag + 3; n <= tag + 4; ++n) {  // knights
        const EngineSquare sq = _arypeacepos[n];
        if (sq == 0) continue;
        const auto& to = _arypren[sq];
        const auto& leg = _aryprent[sq];
        // The destination is the rarer condition, so it is read first.
        for (std::size_t i = 0; i < leg.size(); ++i)
            if (is_opponent<Side>(to[i]) && _aryposqiz[leg[i]] == 0)
                *out++ = make_move_word(sq, to[i]);
    }
    for (int n = tag + 5; n <= tag + 6; ++n) {  // cannons
        const EngineSquare sq = _arypeacepos[n];
        if (sq == 0) continue;
        push_line_captures<Side>(out, sq, _aryprecf[sq][_arybitfile[row_(sq)]],
                                 _aryprecr[sq][_arybitrank[col_(sq)]]);
    }
    for (int n = tag + 7; n <= tag + 11; ++n) {  // pawns
        const EngineSquare sq = _arypeacepos[n];
        if (sq != 0) push_step_captures<Side, 3>(out, sq, _aryprep[Side][sq].data());
    }
    for (int n = tag + 12; n <= tag + 13; ++n) {  // advisors
        const EngineSquare sq = _arypeacepos[n];
        if (sq != 0) push_step_captures<Side, 4>(out, sq, _aryprea[sq].data());
    }
    for (int n = tag + 14; n <= tag + 15; ++n) {  // bishops
        const EngineSquare sq = _arypeacepos[n];
        if (sq == 0) continue;
        const auto& to = _arypreb[sq];
        const auto& eye = _aryprebt[sq];
        // is_opponent comes first and rejects the filler square 0, so the eye and river tests run
        // for real destinations only. Red may land on 129 and above, Black on 128 and below.
        for (std::size_t i = 0; i < eye.size(); ++i)
            if (is_opponent<Side>(to[i]) && _aryposqiz[eye[i]] == 0 &&
                (Side == RED ? to[i] > 128 : to[i] < 129))
                *out++ = make_move_word(sq, to[i]);
    }
    if (const EngineSquare sq = _arypeacepos[tag + 16]; sq != 0)  // king
        push_step_captures<Side, 4>(out, sq, _aryprek[sq].data());
    return static_cast<int>(out - list);
}

// All moves or the quiet ones (captures have generate_captures above).
template <int Side, int Kind>
int generate(EngineMove* list) {
    // Unlike generate_captures, the loops below must stop at the closing 0 of a destination list:
    // square 0 is empty, so push_stepper would take it for a quiet move to square 0.
    constexpr int tag = side_tag(Side);
    EngineMove* out = list;
    for (int n = tag + 1; n <= tag + 2; ++n) {  // rooks
        const EngineSquare sq = _arypeacepos[n];
        if (sq == 0) continue;
        if (Kind != GEN_QUIET)
            push_line_captures<Side>(out, sq, _aryprerf[sq][_arybitfile[row_(sq)]],
                                     _aryprerr[sq][_arybitrank[col_(sq)]]);
        // Slides give the empty squares and the line captures give the pieces, so together they
        // cover a rook's moves without duplicates.
        if (Kind != GEN_CAPTURES) push_slides(out, sq);
    }
    for (int n = tag + 3; n <= tag + 4; ++n) {  // knights
        const EngineSquare sq = _arypeacepos[n];
        if (sq == 0) continue;
        const auto& to = _arypren[sq];
        const auto& leg = _aryprent[sq];
        for (int i = 0; to[i] != 0; ++i)
            if (_aryposqiz[leg[i]] == 0) push_stepper<Kind>(out, sq, to[i], Side);
    }
    for (int n = tag + 5; n <= tag + 6; ++n) {  // cannons
        const EngineSquare sq = _arypeacepos[n];
        if (sq == 0) continue;
        if (Kind != GEN_QUIET)
            push_line_captures<Side>(out, sq, _aryprecf[sq][_arybitfile[row_(sq)]],
                                     _aryprecr[sq][_arybitrank[col_(sq)]]);
        if (Kind != GEN_CAPTURES) push_slides(out, sq);
    }
    for (int n = tag + 7; n <= tag + 11; ++n) {  // pawns
        const EngineSquare sq = _arypeacepos[n];
        if (sq == 0) continue;
        for (const std::uint8_t* to = _aryprep[Side][sq].data(); *to != 0; ++to)
            push_stepper<Kind>(out, sq, *to, Side);
    }
    for (int n = tag + 12; n <= tag + 13; ++n) {  // advisors
        const EngineSquare sq = _arypeacepos[n];
        if (sq == 0) continue;
        for (const std::uint8_t* to = _aryprea[sq].data(); *to != 0; ++to)
            push_stepper<Kind>(out, sq, *to, Side);
    }
    for (int n = tag + 14; n <= tag + 15; ++n) {  // bishops
        const EngineSquare sq = _arypeacepos[n];
        if (sq == 0) continue;
        const auto& to = _arypreb[sq];
        const auto& eye = _aryprebt[sq];
        // The tables keep a bishop in the half it stands in; one set across the river by
        // position text must still not stay there (legal_move refuses it too).
        for (int i = 0; to[i] != 0; ++i)
            if (_aryposqiz[eye[i]] == 0 && (Side == RED ? to[i] > 128 : to[i] < 129))
                push_stepper<Kind>(out, sq, to[i], Side);
    }
    if (const EngineSquare sq = _arypeacepos[tag + 16]; sq != 0)  // king
        for (const std::uint8_t* to = _aryprek[sq].data(); *to != 0; ++to)
            push_stepper<Kind>(out, sq, *to, Side);
    return static_cast<int>(out - list);
}

// Turns the run-time kind into a template argument. A kind other than captures or quiet yields all
// moves.
template <int Side>
int generate_side(EngineMove* list, int kind) {
    if (kind == GEN_CAPTURES) return generate_captures<Side>(list);
    if (kind == GEN_QUIET) return generate<Side, GEN_QUIET>(list);
    return generate<Side, GEN_ALL>(list);
}

// kind is a piece code, from which the colour is taken. Red moves towards lower squares: a Red
// pawn stepping from 135 to 119 has crossed, a Black one on 119 has not.
bool pawn_crossed(int kind, EngineSquare sq) {
    return get_color2(kind) ? sq < 128 : sq >= 129;
}

// The piece of the chased side on sq, if the chase table lets it count as chased.
bool unprotected_target(EngineSquare sq) {
    // Asks about defenders of _turn, the owner of the piece, so the turn must already have passed
    // to the chased side.
    return protected_(sq, _turn, 0) == 0;
}

// The result runs from 1 to 16 whichever the side, so chased_ can return 0 for no chase.
int slot_of(EngineSquare sq) {
    return _arypospeace[sq] - side_tag(_turn);
}

bool own_piece_of(EngineSquare sq, int side) {
    const int k = _aryposqiz[sq];
    return k != 0 && get_color2(k) == side;
}

// Tests one bit of a mask looked up by the line's occupancy. The mask ignores the colour of a
// piece on the target, so legal_move refuses own pieces beforehand.
bool rook_reaches(EngineSquare from, EngineSquare to) {
    if (col_(from) == col_(to))
        return (_aryprerrmsk[from][_arybitrank[col_(from)]] & rank_bit(to)) != 0;
    if (row_(from) == row_(to))
        return (_aryprerfmsk[from][_arybitfile[row_(from)]] & file_bit(to)) != 0;
    return false;
}

// Like rook_reaches with the cannon's masks. legal_move relies on this one lookup for slides to
// empty squares and for captures over a screen.
bool cannon_reaches(EngineSquare from, EngineSquare to) {
    if (col_(from) == col_(to))
        return (_aryprecrmsk[from][_arybitrank[col_(from)]] & rank_bit(to)) != 0;
    if (row_(from) == row_(to))
        return (_aryprecfmsk[from][_arybitfile[row_(from)]] & file_bit(to)) != 0;
    return false;
}

// The order of the arguments matters: the leg lies next to from, so a knight may attack a square
// from which a knight could not strike back. spannt_ gives the leg as an offset, 0 when the
// squares are not a knight's jump apart.
bool knight_reaches(EngineSquare from, EngineSquare to) {
    const int leg = spannt_(from, to);
    return leg != 0 && _aryposqiz[from + leg] == 0;
}

}  // namespace

// Worth by piece code. The second eight entries repeat the first, so both colours weigh the same,
// and code 0 is worth nothing.
const std::array<int, 16> _aryMvvLva = {0, 5, 1, 1, 3, 4, 3, 2, 0, 5, 1, 1, 3, 4, 3, 2};

// Returns the number of moves written from the start of list. The span's size is not checked, so
// the caller must provide room for the fullest position.
int generate_moves(std::span<EngineMove> list, int kind) {
    return _turn == RED ? generate_side<RED>(list.data(), kind)
                        : generate_side<BLACK>(list.data(), kind);
}

// Tests a move against the present board without generating a list, so a move remembered from
// elsewhere can be tried. It has to accept the same moves as the generators.
int legal_move(EngineMove m) {
    const EngineSquare from = last_(m);
    const EngineSquare to = on_(m);
    // Comes before any board lookup, because the move word may hold any pair of squares. It also
    // stops a pawn's sideways step from leaving the board.
    if (!in_board(from) || !in_board(to) || from == to) return 0;
    const int k = _aryposqiz[from];
    if (k == 0 || get_color2(k) != _turn) return 0;
    if (own_piece_of(to, _turn)) return 0;
    switch (type_of(k)) {
        case KING:
            return in_fort(to) && span_(from, to) == 1;
        case ADVISOR:
            return in_fort(to) && span_(from, to) == 2;
        case BISHOP:
            // The midpoint is the bishop's eye: from 135 to 169 it is 152, and a piece there
            // blocks the move.
            return span_(from, to) == 3 && _aryposqiz[(from + to) / 2] == 0 &&
                   (_turn == RED ? to > 128 : to < 129);
        case KNIGHT:
            return knight_reaches(from, to);
        case ROOK:
            return rook_reaches(from, to);
        case CANNON:
            return cannon_reaches(from, to);
        case PAWN: {
            // A step back matches neither test below, and a step sideways counts only once the
            // pawn stands past the river.
            const int forward = _turn == RED ? -16 : 16;
            if (to - from == forward) return 1;
            return pawn_crossed(k, from) && (to - from == 1 || to - from == -1);
        }
        default:
            return 0;
    }
}

namespace {

// Written per side, and without tests for "no square": the tables use square 0 for that, and
// square 0 is off the board and always empty, so it never matches a piece.
template <int Side>
int check_by() {
    // Looks outward from the king: the lines through its square show which rooks, cannons or king
    // could strike it, which is cheaper than trying each enemy piece. A side without a king is
    // never in check.
    const EngineSquare k = _arypeacepos[Side == RED ? RED_KING_PEACE : BLACK_KING_PEACE];
    if (k == 0) return 0;
    constexpr int opp = Side == RED ? 0 : RED_BIT;  // colour bit of the attacking pieces
    constexpr int opp_tag = side_tag_opp(Side);
    const unsigned row_occ = _arybitfile[row_(k)];
    const unsigned col_occ = _arybitrank[col_(k)];
    // Nearest pieces on the king's lines: a rook there checks, and so does the other king
    // on an open file.
    for (const EngineSquare sq : _aryprerr[k][col_occ]) {
        const int kind = _aryposqiz[sq];
        if (kind == (ROOK | opp) || kind == (KING | opp)) return 1;
    }
    // The enemy king is not looked for here, since the two forts share no row.
    for (const EngineSquare sq : _aryprerf[k][row_occ])
        if (_aryposqiz[sq] == (ROOK | opp)) return 1;
    // A cannon checks from the square a cannon on the king's square would capture.
    for (const EngineSquare sq : _aryprecr[k][col_occ])
        if (_aryposqiz[sq] == (CANNON | opp)) return 1;
    for (const EngineSquare sq : _aryprecf[k][row_occ])
        if (_aryposqiz[sq] == (CANNON | opp)) return 1;
    // Knights are tested from their own square, because the leg that can block them is beside the
    // knight and not beside the king.
    for (int n = opp_tag + 3; n <= opp_tag + 4; ++n) {
        const EngineSquare sq = _arypeacepos[n];
        if (sq != 0 && knight_reaches(sq, k)) return 1;
    }
    // At most four pawn squares, the rest of the list being zeros.
    const auto& pawns = _aryprepk[k];
    // The single | reads all four squares without a branch between them.
    return (_aryposqiz[pawns[0]] == (PAWN | opp)) | (_aryposqiz[pawns[1]] == (PAWN | opp)) |
           (_aryposqiz[pawns[2]] == (PAWN | opp)) | (_aryposqiz[pawns[3]] == (PAWN | opp));
}

}  // namespace

// side is the side whose king may be under attack, not the attacker.
int check_(int side) {
    return side == RED ? check_by<RED>() : check_by<BLACK>();
}

namespace {

// The attack test is asked for every capture's victim and every knight destination the
// evaluation looks at, so it is written per side with the cheapest tests first, and twice:
// most callers exclude no square, and their version drops every comparison with it.
template <int Side, bool Excludes>
int protected_by(EngineSquare sq, EngineSquare excl) {
    constexpr int pawn = PAWN | (Side == RED ? RED_BIT : 0);
    constexpr int tag = side_tag(Side);
    auto counts = [excl](EngineSquare at) { return !Excludes || at != excl; };
    // A pawn attacks forward, so the defender stands one row behind: for Red on 119, a pawn on
    // 135.
    if (_aryposqiz[Side == RED ? sq + 16 : sq - 16] == pawn) return 1;
    // The river splits the work. Past it only pawns gain sideways attacks, while king, advisors
    // and bishops cannot go there; on the home side it is the other way round.
    if (Side == RED ? sq < 128 : sq > 128) {
        if (counts(sq - 1) && _aryposqiz[sq - 1] == pawn) return 1;
        if (counts(sq + 1) && _aryposqiz[sq + 1] == pawn) return 1;
    } else {
        // Needed because a king on the edge of the fort is also one step from squares outside it,
        // which it cannot enter.
        if (in_fort(sq)) {
            const EngineSquare king = _arypeacepos[tag + 16];
            if (counts(king) && span_(king, sq) == 1) return 1;
            for (int n = tag + 12; n <= tag + 13; ++n) {
                const EngineSquare at = _arypeacepos[n];
                if (counts(at) && span_(at, sq) == 2) return 1;
            }
        }
        for (int n = tag + 14; n <= tag + 15; ++n) {
            const EngineSquare at = _arypeacepos[n];
            if (counts(at) && span_(at, sq) == 3 && _aryposqiz[(at + sq) / 2] == 0) return 1;
        }
    }
    const int row = row_(sq);
    const int col = col_(sq);
    for (int n = tag + 1; n <= tag + 2; ++n) {  // rooks
        const EngineSquare at = _arypeacepos[n];
        if (!counts(at)) continue;
        // Occupancy alone selects the mask, so the piece on sq may be of either colour: the same
        // test finds defenders of an own piece and attackers of an enemy one.
        if (col_(at) == col) {
            if ((_aryprerrmsk[at][_arybitrank[col]] & rank_bit(sq)) != 0) return 1;
        } else if (row_(at) == row) {
            if ((_aryprerfmsk[at][_arybitfile[row]] & file_bit(sq)) != 0) return 1;
        }
    }
    for (int n = tag + 3; n <= tag + 4; ++n) {  // knights
        const EngineSquare at = _arypeacepos[n];
        const int leg = spannt_(at, sq);
        if (leg != 0 && _aryposqiz[at + leg] == 0) return 1;
    }
    for (int n = tag + 5; n <= tag + 6; ++n) {  // cannons
        const EngineSquare at = _arypeacepos[n];
        if (!counts(at)) continue;
        if (col_(at) == col) {
            if ((_aryprecrmsk[at][_arybitrank[col]] & rank_bit(sq)) != 0) return 1;
        } else if (row_(at) == row) {
            if ((_aryprecfmsk[at][_arybitfile[row]] & file_bit(sq)) != 0) return 1;
        }
    }
    return 0;
}

}  // namespace

// Returns 1 if a piece of side attacks sq. Capture scoring passes the opponent, to ask about a
// recapture, and chased_ passes the owner of the piece. An excl of 0 means no square is excluded.
int protected_(EngineSquare sq, int side, EngineSquare excl) {
    if (excl == 0)
        return side == RED ? protected_by<RED, false>(sq, 0) : protected_by<BLACK, false>(sq, 0);
    return side == RED ? protected_by<RED, true>(sq, excl) : protected_by<BLACK, true>(sq, excl);
}

// Call it after m has been made and the turn has passed: the moved piece is read from its
// destination and _turn is its opponent. Returns the slot of the first chased piece found, or 0.
int chased_(EngineMove m) {
    const EngineSquare from = last_(m);
    const EngineSquare d = on_(m);
    const int side = _turn;  // the chased side
    auto chased_kind = [side](EngineSquare sq) {
        const int k = sq == 0 ? 0 : _aryposqiz[sq];
        return k != 0 && get_color2(k) == side ? k : 0;
    };
    auto crossed_pawn = [](int k, EngineSquare sq) {
        return type_of(k) == PAWN && pawn_crossed(k, sq);
    };
    switch (type_of(_aryposqiz[d])) {
        case KNIGHT: {
            const auto& to = _arypren[d];
            const auto& leg = _aryprent[d];
            for (int i = 0; to[i] != 0; ++i) {
                if (_aryposqiz[leg[i]] != 0) continue;
                const int k = chased_kind(to[i]);
                if (k == 0) continue;
                // A rook counts even when defended, because giving it up for a knight is a loss
                // despite the recapture. Cannons and crossed pawns count only when undefended.
                if (type_of(k) == ROOK) return slot_of(to[i]);
                if ((type_of(k) == CANNON || crossed_pawn(k, to[i])) && unprotected_target(to[i]))
                    return slot_of(to[i]);
            }
            return 0;
        }
        case ROOK: {
            // Only the line across the move is searched, since a plain slide keeps the neighbours
            // it already had along its own line. A rook going from 135 to 119 stays in its column,
            // so its new row is examined.
            const bool along_column = col_(from) == col_(d);
            const auto& targets = along_column ? _aryprerf[d][_arybitfile[row_(d)]]
                                               : _aryprerr[d][_arybitrank[col_(d)]];
            for (const EngineSquare sq : targets) {
                const int k = chased_kind(sq);
                if (k == 0) continue;
                // Rooks are missing from this list, as two rooks facing each other attack one
                // another equally.
                if ((type_of(k) == KNIGHT || type_of(k) == CANNON || crossed_pawn(k, sq)) &&
                    unprotected_target(sq))
                    return slot_of(sq);
            }
            return 0;
        }
        case CANNON: {
            const bool along_column = col_(from) == col_(d);
            const auto& targets = along_column ? _aryprecf[d][_arybitfile[row_(d)]]
                                               : _aryprecr[d][_arybitrank[col_(d)]];
            for (const EngineSquare sq : targets) {
                const int k = chased_kind(sq);
                if (k == 0) continue;
                if (type_of(k) == ROOK) return slot_of(sq);
                if ((type_of(k) == KNIGHT || crossed_pawn(k, sq)) && unprotected_target(sq))
                    return slot_of(sq);
            }
            return 0;
        }
        default:
            return 0;
    }
}

// Scores a capture for ordering. The attacker's worth counts only if the victim is defended: worth
// 4 taken by a piece of worth 3 gives 4 - 3 + 1 = 2 when defended and 5 when not.
int get_mvvlva(EngineMove m) {
    const EngineSquare from = last_(m);
    const EngineSquare to = on_(m);
    const int victim = get_worth(_aryposqiz[to]);
    const int attacker = protected_(to, 1 - _turn, 0) ? get_worth(_aryposqiz[from]) : 0;
    if (victim >= attacker) return victim - attacker + 1;
    // Captures that lose material on paper score 1 at most. A victim of worth 2 or less keeps that
    // 1 only in the mover's own half, where it is an intruder.
    if (victim > 2) return 1;
    return (_turn == BLACK ? to < 128 : to > 128) ? 1 : 0;
}

// Stricter than get_mvvlva: an even trade of defended pieces is not good here, though it scores 1
// there. A move to an empty square gives 0.
int good_cap(EngineMove m) {
    const EngineSquare to = on_(m);
    const int victim = _aryposqiz[to];
    if (victim == 0) return 0;
    if (!protected_(to, 1 - _turn, 0)) return 1;
    return get_worth(victim) > get_worth(_aryposqiz[last_(m)]) ? 1 : 0;
}

// Puts the score above the 16 bits of the move, so comparing the plain integers orders by score
// first; a score of 3 adds 196608. Any earlier score is stripped, so repeating the call does no
// harm. The board must still be the one before the captures.
void set_mvvlva(std::span<EngineMove> list) {
    for (EngineMove& m : list) m = move_getmove(m) + get_mvvlva(move_getmove(m)) * 65536;
}

// Restores bare moves, which is needed before comparing them with moves that carry no score.
void del_mvvlva(std::span<EngineMove> list) {
    for (EngineMove& m : list) m = move_getmove(m);
}

}  // namespace engine
