/*
 * Fills the lookup tables that turn move generation into indexing: destination lists for pieces
 * that step, and per-occupancy answers for pieces that slide along a row or column. pregen_all
 * triggers build_tables, which visits each board square and writes that square's entry in every
 * table. Sliding entries come from walking the line once in each direction for each possible
 * occupancy and merging the two results. The tables are plain globals that read as zero until the
 * build has run, so pregen_all must come before any lookup. The offset arrays and the two span
 * tables are constants and need no build.
 */
#include "engine/pregen.h"

#include <span>

#include "engine/position.h"

namespace engine {
namespace {

// The 256 offset keeps the index in 1..511 for any two squares in 0..255. One step right gives
// t[257] = 1, a diagonal step 2, a two-square diagonal 3, and any other difference 0.
constexpr std::array<int, 512> make_span() {
    std::array<int, 512> t{};
    for (int d : {-16, -1, 1, 16}) t[d + 256] = 1;
    for (int d : {-17, -15, 15, 17}) t[d + 256] = 2;
    for (int d : {-34, -30, 30, 34}) t[d + 256] = 3;
    return t;
}

// Maps a knight's jump to the step towards its leg, the neighbour that blocks it. For example -33
// is two rows up and one column left, so the leg is at -16; 18 is one row down and two columns
// right, so the leg is at 1. Differences that are no knight jump give 0.
constexpr std::array<int, 512> make_spannt() {
    std::array<int, 512> t{};
    t[-33 + 256] = t[-31 + 256] = -16;
    t[-18 + 256] = t[14 + 256] = -1;
    t[-14 + 256] = t[18 + 256] = 1;
    t[31 + 256] = t[33 + 256] = 16;
    return t;
}

// Packs the accepted destinations at the front and leaves the rest 0. Since square 0 is off the
// board, 0 can end the list; N must exceed the number of steps so that a full list still has its
// terminator.
template <std::size_t N>
void fill_steps(std::array<std::uint8_t, N>& list, EngineSquare sq, std::span<const int> steps,
                bool (*accept)(EngineSquare from, EngineSquare to)) {
    list.fill(0);
    std::size_t n = 0;
    for (const int step : steps)
        if (accept(sq, sq + step)) list[n++] = static_cast<std::uint8_t>(sq + step);
}

// Looks at the destination alone, so origins outside the fort get lists too.
bool fort_step(EngineSquare, EngineSquare to) {
    return in_fort(to) != 0;
}
// Square 128 begins row 8, the first row of red's half. From 117 a step of 34 lands on 151, which
// is on the board but across the river, so it is refused.
bool same_half(EngineSquare from, EngineSquare to) {
    return in_board(to) && (from < 128) == (to < 128);
}

void pregen_steppers(EngineSquare sq) {
    fill_steps(_aryprek[sq], sq, _aryk, fort_step);
    fill_steps(_aryprea[sq], sq, _arya, fort_step);

    // Destination and midpoint are written at the same index n, so entry i of one list belongs to
    // entry i of the other. The midpoint list has four slots and no room for a terminator; its
    // length is known only from the destination list.
    _arypreb[sq].fill(0);
    _aryprebt[sq].fill(0);
    for (std::size_t k = 0, n = 0; k < _aryb.size(); ++k) {
        if (!same_half(sq, sq + _aryb[k])) continue;
        _arypreb[sq][n] = static_cast<std::uint8_t>(sq + _aryb[k]);
        _aryprebt[sq][n++] = static_cast<std::uint8_t>(sq + _arybt[k]);
    }

    _arypren[sq].fill(0);
    _aryprent[sq].fill(0);
    for (std::size_t k = 0, n = 0; k < _aryn.size(); ++k) {
        if (!in_board(sq + _aryn[k])) continue;
        _arypren[sq][n] = static_cast<std::uint8_t>(sq + _aryn[k]);
        // Each pair of neighbouring jumps in _aryn shares one leg, hence k / 2: jumps 2 and 3 (-18
        // and 14) both use _arynt[1] = -1. Reordering either array breaks this pairing.
        _aryprent[sq][n++] = static_cast<std::uint8_t>(sq + _arynt[k / 2]);
    }
}

void pregen_pawns(EngineSquare sq) {
    auto push = [](std::array<std::uint8_t, 5>& list, std::size_t& n, EngineSquare to) {
        if (in_board(to)) list[n++] = static_cast<std::uint8_t>(to);
    };
    // Black advances towards higher squares and red towards lower ones; each gains the sideways
    // steps once in the other's half.
    auto& black = _aryprep[BLACK][sq];
    auto& red = _aryprep[RED][sq];
    auto& attackers = _aryprepk[sq];
    black.fill(0);
    red.fill(0);
    attackers.fill(0);
    std::size_t nb = 0, nr = 0, na = 0;
    push(black, nb, sq + 16);
    if (sq >= 128) push(black, nb, sq - 1), push(black, nb, sq + 1);
    push(red, nr, sq - 16);
    if (sq < 129) push(red, nr, sq - 1), push(red, nr, sq + 1);
    // The attackers have no side index: the half decides, so the list holds black pawns for a
    // square in red's half and red pawns for one in black's. A pawn beside the square stands in
    // the same half, has therefore crossed, and can attack sideways, so those two need no river
    // test.
    if (sq >= 128) push(attackers, na, sq - 16);
    if (sq < 128) push(attackers, na, sq + 16);
    push(attackers, na, sq - 1);
    push(attackers, na, sq + 1);
}

// What a slider sees walking one way along a line from its square, for one occupancy.
struct LineScan {
    std::uint8_t nearest = 0;       // first occupied square
    std::uint8_t target = 0;        // first occupied square beyond it (cannon capture)
    std::uint16_t reach = 0;        // rook: empties up to and including the nearest piece
    std::uint16_t cannon = 0;       // cannon: empties before the screen and the target
    std::uint16_t supercannon = 0;  // empties before the screen and the piece behind the target
    std::uint8_t empties = 0;
};

// Walks from sq by step while the square stays on the board; bit_of gives each square's bit.
template <class BitOf>
LineScan scan_line(EngineSquare sq, int step, unsigned occupancy, BitOf bit_of) {
    // The stage counts the pieces passed so far: 0 before the screen, 1 looking for the target, 2
    // looking for the piece behind it. From 51 by step 1 with pieces on 53, 55 and 58, nearest is
    // 53, target 55 and empties 1; reach covers 52 and 53, cannon 52 and 55, supercannon 52 and
    // 58. Empty squares past the screen add nothing.
    LineScan s;
    int stage = 0;
    for (EngineSquare to = sq + step; in_board(to); to += step) {
        const auto bit = static_cast<std::uint16_t>(bit_of(to));
        const bool occupied = (occupancy & bit) != 0;
        if (stage == 0) {
            s.reach |= bit;
            if (!occupied) {
                ++s.empties;
                s.cannon |= bit;
                s.supercannon |= bit;
                continue;
            }
            s.nearest = static_cast<std::uint8_t>(to);
            stage = 1;
        } else if (occupied && stage == 1) {
            s.target = static_cast<std::uint8_t>(to);
            s.cannon |= bit;
            stage = 2;
        } else if (occupied) {
            s.supercannon |= bit;
            break;
        }
    }
    return s;
}

// The number of occupancies is deduced from the table types, 512 for a row and 1024 for a column.
// The walk starts beside sq, so the bit of sq itself has no effect on the result, and a lookup may
// use the occupancy word with the moving piece still in it.
template <std::size_t Occupancies, class BitOf>
void pregen_line(EngineSquare sq, int step, BitOf bit_of,
                 std::array<std::array<std::array<std::uint8_t, 2>, Occupancies>, 256>& nearest,
                 std::array<std::array<std::uint16_t, Occupancies>, 256>& reach,
                 std::array<std::array<std::uint8_t, Occupancies>, 256>& empties,
                 std::array<std::array<std::array<std::uint8_t, 2>, Occupancies>, 256>& target,
                 std::array<std::array<std::uint16_t, Occupancies>, 256>& cannon,
                 std::array<std::array<std::uint16_t, Occupancies>, 256>& supercannon) {
    for (unsigned occ = 0; occ < Occupancies; ++occ) {
        // Walking against the step first gives the pairs their order, left then right or up then
        // down. The two walks cover different squares, so their masks can be joined by OR and
        // their counts added.
        const LineScan back = scan_line(sq, -step, occ, bit_of);
        const LineScan ahead = scan_line(sq, step, occ, bit_of);
        nearest[sq][occ] = {back.nearest, ahead.nearest};
        target[sq][occ] = {back.target, ahead.target};
        reach[sq][occ] = back.reach | ahead.reach;
        cannon[sq][occ] = back.cannon | ahead.cannon;
        supercannon[sq][occ] = back.supercannon | ahead.supercannon;
        empties[sq][occ] = static_cast<std::uint8_t>(back.empties + ahead.empties);
    }
}

}  // namespace

const std::array<int, 4> _aryk = {-16, -1, 1, 16};
const std::array<int, 4> _arya = {-17, -15, 15, 17};
// Entry k of _arybt is half of entry k of _aryb, the square jumped over; the two arrays must keep
// the same order.
const std::array<int, 4> _aryb = {-34, -30, 30, 34};
const std::array<int, 4> _arybt = {-17, -15, 15, 17};
const std::array<int, 8> _aryn = {-33, -31, -18, 14, -14, 18, 31, 33};
const std::array<int, 4> _arynt = {-16, -1, 1, 16};
const std::array<int, 4> _aryr = {-16, -1, 1, 16};
const std::array<int, 4> _aryc = {-16, -1, 1, 16};
const std::array<int, 4> _aryp = {-16, 16, -1, 1};

const std::array<int, 512> _aryspan = make_span();
const std::array<int, 512> _aryspannt = make_spannt();

// Entries of squares off the board are never written and stay zero, which reads as an empty list.
std::array<std::array<std::uint8_t, 5>, 256> _aryprek{};
std::array<std::array<std::uint8_t, 5>, 256> _aryprea{};
std::array<std::array<std::uint8_t, 5>, 256> _arypreb{};
std::array<std::array<std::uint8_t, 4>, 256> _aryprebt{};
std::array<std::array<std::uint8_t, 9>, 256> _arypren{};
std::array<std::array<std::uint8_t, 8>, 256> _aryprent{};
std::array<std::array<std::array<std::uint8_t, 5>, 256>, 2> _aryprep{};
std::array<std::array<std::uint8_t, 5>, 256> _aryprepk{};

RowPair _aryprerf{};
ColPair _aryprerr{};
RowMask _aryprerfmsk{};
ColMask _aryprerrmsk{};
RowCount _aryrfnocapcount{};
ColCount _aryrrnocapcount{};
RowPair _aryprecf{};
ColPair _aryprecr{};
RowMask _aryprecfmsk{};
ColMask _aryprecrmsk{};
RowMask _aryprescfmsk{};
ColMask _aryprescrmsk{};

namespace {

void build_tables() {
    // A row's occupancy is made of file bits and a column's of rank bits, the same bits
    // toggle_occupancy flips, so the running occupancy words index these tables directly.
    auto row_bit = [](EngineSquare to) { return file_bit(to); };
    auto col_bit = [](EngineSquare to) { return rank_bit(to); };
    // 51 is row 3, column 3 and 203 is row 12, column 11, the board's first and last squares. The
    // range also crosses the margin columns between rows, which the in_board test skips.
    for (EngineSquare sq = 51; sq <= 203; ++sq) {
        if (!in_board(sq)) continue;
        pregen_steppers(sq);
        pregen_pawns(sq);
        pregen_line(sq, 1, row_bit, _aryprerf, _aryprerfmsk, _aryrfnocapcount, _aryprecf,
                    _aryprecfmsk, _aryprescfmsk);
        pregen_line(sq, 16, col_bit, _aryprerr, _aryprerrmsk, _aryrrnocapcount, _aryprecr,
                    _aryprecrmsk, _aryprescrmsk);
    }
}

}  // namespace

void pregen_all() {
    // The tables depend on nothing but the board's shape, so one build serves the process;
    // threads that set positions at once wait for the first to build them.
    static const bool built = (build_tables(), true);
    (void)built;
}

// Adds up compile-time sizes, so the answer is the same before and after the build. The constant
// offset and span arrays are not counted, and a new table has to be added here by hand.
std::size_t pregen_bytes() {
    return sizeof(_aryprek) + sizeof(_aryprea) + sizeof(_arypreb) + sizeof(_aryprebt) +
           sizeof(_arypren) + sizeof(_aryprent) + sizeof(_aryprep) + sizeof(_aryprepk) +
           sizeof(_aryprerf) + sizeof(_aryprerr) + sizeof(_aryprerfmsk) + sizeof(_aryprerrmsk) +
           sizeof(_aryrfnocapcount) + sizeof(_aryrrnocapcount) + sizeof(_aryprecf) +
           sizeof(_aryprecr) + sizeof(_aryprecfmsk) + sizeof(_aryprecrmsk) + sizeof(_aryprescfmsk) +
           sizeof(_aryprescrmsk);
}

}  // namespace engine
