/*
 * Keeps the calling thread's board as several views of the same pieces: by square, by piece
 * number, as occupancy words, as a value sum per side and as a hash key. Pieces go on and off
 * through add_qiz and del_qiz, which update these views together, while change_side handles the
 * turn. BoardCopy and PositionCopy save and put back the whole state, the second with the
 * evaluation's state as well. The remaining functions translate between move words and
 * four-character move text.
 */
#include "engine/position.h"

#include "engine/evaluate.h"
#include "engine/movegen.h"
#include "engine/tables.h"

namespace engine {
namespace {

// The 10 by 9 board sits inside a 16 by 16 grid, so a short step off its edge lands on a cell
// holding 0 instead of wrapping onto the next row.
constexpr std::array<int, 256> make_in_board() {
    std::array<int, 256> t{};
    for (int sq = 0; sq < 256; ++sq)
        t[sq] = row_(sq) >= 3 && row_(sq) <= 12 && col_(sq) >= 3 && col_(sq) <= 11;
    return t;
}

constexpr std::array<int, 256> make_in_fort() {
    std::array<int, 256> t{};
    for (int sq = 0; sq < 256; ++sq) {
        const int r = row_(sq);
        const int c = col_(sq);
        t[sq] = c >= 6 && c <= 8 && ((r >= 3 && r <= 5) || (r >= 10 && r <= 12));
    }
    return t;
}

}  // namespace

const std::array<int, 256> _aryin = make_in_board();
const std::array<int, 256> _aryinfort = make_in_fort();
// Kind by piece number: 17 to 32 repeat the kinds of 1 to 16 plus 8, so number 16 gives 1 and
// number 32 gives 9. Number 0 means no piece.
const std::array<int, 33> _arypq = {0,  5,  5,  4,  4,  6,  6,  7,  7,  7,  7,
                                    7,  2,  2,  3,  3,  1,  13, 13, 12, 12, 14,
                                    14, 15, 15, 15, 15, 15, 10, 10, 11, 11, 9};

thread_local constinit int _turn = RED;
thread_local constinit std::array<int, 256> _arypospeace{};
thread_local constinit std::array<int, 256> _aryposqiz{};
thread_local constinit std::array<int, 33> _arypeacepos{};
thread_local constinit std::uint32_t _bitpeace = 0;
thread_local constinit std::array<std::uint16_t, 16> _arybitfile{};
thread_local constinit std::array<std::uint16_t, 16> _arybitrank{};
thread_local constinit int _redvl = 0;
thread_local constinit int _blackvl = 0;
thread_local constinit tagZOBRIST _zobcurrent;
// Starts at 1 because in_check_by_history reads entry _mvcc - 1.
thread_local constinit int _mvcc = 1;
thread_local constinit std::array<tagHISTORY, HISTORY_SIZE> _aryhispath{};

const char* const _startfen =
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// The occupancy words are toggled, not set: a piece only ever lands on an empty square.
int del_qiz(EngineSquare sq) {
    const int n = _arypospeace[sq];
    const int k = _aryposqiz[sq];
    // Without this exit the toggle below would mark an empty square as occupied.
    if (k == 0) return n;
    detail::toggle_occupancy(sq);
    _bitpeace ^= peace_bit(n);
    detail::side_sum(k) -= piece_value(k, sq);
    zob_xor(_zobcurrent, zob_piece(k, sq));
    _arypospeace[sq] = 0;
    _aryposqiz[sq] = 0;
    _arypeacepos[n] = 0;
    return n;
}

// Piece n must be off the board and sq empty, so a capture removes its victim first. Number 0
// changes nothing, which lets a caller hand back what del_qiz returned for an empty square.
void add_qiz(EngineSquare sq, int n) {
    const int k = _arypq[n];
    if (k == 0) return;
    detail::toggle_occupancy(sq);
    _bitpeace ^= peace_bit(n);
    detail::side_sum(k) += piece_value(k, sq);
    zob_xor(_zobcurrent, zob_piece(k, sq));
    _arypospeace[sq] = n;
    _aryposqiz[sq] = k;
    _arypeacepos[n] = sq;
}

void change_side() {
    zob_xor(_zobcurrent, _zobplayer);
    _turn = 1 - _turn;
}

// The values are matched by position, so their order must follow the member order of BoardCopy.
BoardCopy BoardCopy::capture() {
    return {_turn,       _arypospeace, _aryposqiz, _arypeacepos, _bitpeace, _arybitfile,
            _arybitrank, _redvl,       _blackvl,   _zobcurrent,  _mvcc,     _aryhispath};
}

void BoardCopy::restore() const {
    _turn = turn;
    _arypospeace = pospeace;
    _aryposqiz = posqiz;
    _arypeacepos = peacepos;
    _bitpeace = bitpeace;
    _arybitfile = bitfile;
    _arybitrank = bitrank;
    _redvl = redvl;
    _blackvl = blackvl;
    _zobcurrent = zob;
    _mvcc = mvcc;
    _aryhispath = hispath;
}

PositionCopy PositionCopy::capture() {
    return {BoardCopy::capture(),
            _eval,
            threat_hollow,
            threat_central,
            threat_bottom_red,
            threat_bottom_black,
            threat_advisor_red,
            threat_advisor_black,
            _advanced};
}

void PositionCopy::restore() const {
    board.restore();
    _eval = eval;
    threat_hollow = hollow;
    threat_central = central;
    threat_bottom_red = bottomred;
    threat_bottom_black = bottomblack;
    threat_advisor_red = advisorred;
    threat_advisor_black = advisorblack;
    _advanced = advanced;
}

// Needs room for five characters and squares on the board: 170 (row 10, column 10) to 167 is
// written as h2e2.
void move_uccimove(EngineMove m, char* out) {
    const EngineSquare from = last_(m);
    const EngineSquare to = on_(m);
    out[0] = static_cast<char>('a' + col_(from) - 3);
    out[1] = static_cast<char>('0' + 12 - row_(from));
    out[2] = static_cast<char>('a' + col_(to) - 3);
    out[3] = static_cast<char>('0' + 12 - row_(to));
    out[4] = '\0';
}

std::string move_text(EngineMove m) {
    char text[5];
    move_uccimove(m, text);
    return text;
}

// Checks only the form of the text, not whether a piece can make the move. 0 can signal failure
// because the lowest board square is 51.
EngineMove uccimove_move(std::string_view text) {
    if (text.size() != 4) return 0;
    auto square = [](char file, char rank) -> EngineSquare {
        if (file < 'a' || file > 'i' || rank < '0' || rank > '9') return 0;
        return (12 - (rank - '0')) * 16 + 3 + (file - 'a');
    };
    const EngineSquare from = square(text[0], text[1]);
    const EngineSquare to = square(text[2], text[3]);
    if (from == 0 || to == 0) return 0;
    return make_move_word(from, to);
}

}  // namespace engine
