#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/evaluate.h"
#include "engine/types.h"
#include "engine/zobrist.h"

// The engine's position. Each thread has its own set of these tables (they are thread_local),
// so that the threads of one search each walk their own copy of the root; a thread that has
// not set a position sees an empty board. Every change of a square goes through del_qiz and
// add_qiz, which keep the square tables, the occupancy words, the piece set, the running
// evaluation sums and the Zobrist key in step.
namespace engine {

// One ply of the move history.
struct tagHISTORY {
    EngineMove move = 0;    // 0 for the sentinel and for a null move
    int captured = 0;       // piece number taken, 0 if none
    int status = 0;         // 1 in check after the move, else -slot of a chased piece, or 0
    std::uint32_t key = 0;  // word 0 of the Zobrist key before the move
    // Entries up to and including this one since the last capture or pass: how far back a
    // repetition can lie.
    int reversible = 0;
};

// Status of a quiet move without check whose chase has not been looked at. The search stores
// this and the repetition walk works the chase out when a cycle needs it: chases matter only
// in repeated positions, which few nodes reach.
inline constexpr int STATUS_CHASE_UNKNOWN = -1000;

inline constexpr int HISTORY_SIZE = 1024;
// Room the search needs on top of the played moves (its deepest line).
inline constexpr int SEARCH_PLIES = 64;
// Longest move list a position text may carry: the sentinel and a full search line must fit.
inline constexpr int MAX_FEN_MOVES = HISTORY_SIZE - 1 - SEARCH_PLIES;

extern const std::array<int, 256> _aryin;
extern const std::array<int, 256> _aryinfort;
// Kind of each piece number 0..32.
extern const std::array<int, 33> _arypq;

extern thread_local constinit int _turn;
extern thread_local constinit std::array<int, 256> _arypospeace;
extern thread_local constinit std::array<int, 256> _aryposqiz;
extern thread_local constinit std::array<int, 33> _arypeacepos;
extern thread_local constinit std::uint32_t _bitpeace;
// Row and column occupancy words, indexed by row 3..12 and column 3..11; sized 16 so that any
// square's row or column is a valid index.
extern thread_local constinit std::array<std::uint16_t, 16> _arybitfile;
extern thread_local constinit std::array<std::uint16_t, 16> _arybitrank;
extern thread_local constinit int _redvl;
extern thread_local constinit int _blackvl;
extern thread_local constinit tagZOBRIST _zobcurrent;
extern thread_local constinit int _mvcc;
extern thread_local constinit std::array<tagHISTORY, HISTORY_SIZE> _aryhispath;

extern const char* const _startfen;

inline int in_board(EngineSquare sq) {
    return _aryin[sq & 255];
}
inline int in_fort(EngineSquare sq) {
    return _aryinfort[sq & 255];
}
inline int get_turn() {
    return _turn;
}
inline int get_peace(EngineSquare sq) {
    return _arypospeace[sq];
}
inline void set_peace(EngineSquare sq, int n) {
    _arypospeace[sq] = n;
}
inline int get_qiz(EngineSquare sq) {
    return _aryposqiz[sq];
}
inline void set_qiz(EngineSquare sq, int kind) {
    _aryposqiz[sq] = kind;
}

// Records a move just made (0 for a pass); key is word 0 of the key before it.
inline void push_history(EngineMove m, int captured, int status, std::uint32_t key) {
    const int reversible = m == 0 || captured != 0 ? 0 : _aryhispath[_mvcc - 1].reversible + 1;
    _aryhispath[_mvcc++] = tagHISTORY{m, captured, status, key, reversible};
}

// Takes the piece off a square; returns its number, 0 if the square was empty.
int del_qiz(EngineSquare sq);
// Puts piece number n on an empty square; n = 0 does nothing.
void add_qiz(EngineSquare sq, int n);
// Passes the move to the other side and updates the key.
void change_side();

namespace detail {
// The running sum a piece of this kind counts in.
inline int& side_sum(int kind) {
    return get_color2(kind) ? _redvl : _blackvl;
}
// Toggles a square in the row and column occupancy words.
inline void toggle_occupancy(EngineSquare sq) {
    _arybitfile[row_(sq)] ^= static_cast<std::uint16_t>(file_bit(sq));
    _arybitrank[col_(sq)] ^= static_cast<std::uint16_t>(rank_bit(sq));
}
// The self-inverse half of a move: the occupancy words, the piece set, the key and the side
// to move change by the same XOR whether the move is made or taken back.
inline void toggle_move(EngineSquare from, EngineSquare to, int k, int captured, int ck) {
    toggle_occupancy(from);
    tagZOBRIST delta = zob_piece(k, from);
    zob_xor(delta, zob_piece(k, to));
    if (ck != 0) {
        _bitpeace ^= peace_bit(captured);
        zob_xor(delta, zob_piece(ck, to));
    } else {
        toggle_occupancy(to);
    }
    zob_xor2(_zobcurrent, delta, _zobplayer);
    _turn = 1 - _turn;
}
}  // namespace detail

// Make and unmake of a piece's move, the search's innermost step: the same changes as
// del_qiz / add_qiz / change_side done one by one, with the square tables touched once.
// Returns the captured piece's number, 0 if none.
inline int make_move(EngineMove m) {
    const EngineSquare from = last_(m);
    const EngineSquare to = on_(m);
    const int n = _arypospeace[from];
    const int k = _aryposqiz[from];
    const int captured = _arypospeace[to];
    if (k == 0 || from == to) {  // not a move of a piece: keep the one-by-one meaning
        const int taken = del_qiz(to);
        add_qiz(to, del_qiz(from));
        change_side();
        return taken;
    }
    const int ck = _aryposqiz[to];
    detail::toggle_move(from, to, k, captured, ck);
    if (ck != 0) {
        detail::side_sum(ck) -= piece_value(ck, to);
        _arypeacepos[captured] = 0;
    }
    detail::side_sum(k) += piece_value(k, to) - piece_value(k, from);
    _arypospeace[to] = n;
    _aryposqiz[to] = k;
    _arypeacepos[n] = to;
    _arypospeace[from] = 0;
    _aryposqiz[from] = 0;
    return ck != 0 ? captured : 0;
}

inline void unmake_move(EngineMove m, int captured) {
    const EngineSquare from = last_(m);
    const EngineSquare to = on_(m);
    const int n = _arypospeace[to];
    const int k = _aryposqiz[to];
    const int ck = _arypq[captured];
    if (k == 0 || from == to || _aryposqiz[from] != 0) {
        add_qiz(from, del_qiz(to));
        add_qiz(to, captured);
        change_side();
        return;
    }
    detail::toggle_move(from, to, k, captured, ck);
    if (ck != 0) {
        detail::side_sum(ck) += piece_value(ck, to);
        _arypeacepos[captured] = to;
    }
    detail::side_sum(k) += piece_value(k, from) - piece_value(k, to);
    _arypospeace[from] = n;
    _aryposqiz[from] = k;
    _arypeacepos[n] = from;
    _arypospeace[to] = captured;
    _aryposqiz[to] = ck;
}

// Word 0 of the key after move m, without making it (kind 0 has zero keys, so an empty
// destination needs no test).
inline std::uint32_t key0_after(EngineMove m) {
    const EngineSquare from = last_(m);
    const EngineSquare to = on_(m);
    const int k = _aryposqiz[from];
    return _zobcurrent.key0 ^ _zobplayer.key0 ^ zob_piece(k, from).key0 ^ zob_piece(k, to).key0 ^
           zob_piece(_aryposqiz[to], to).key0;
}

// The calling thread's board and history, for rolling a refused change back.
struct BoardCopy {
    int turn = 0;
    std::array<int, 256> pospeace{};
    std::array<int, 256> posqiz{};
    std::array<int, 33> peacepos{};
    std::uint32_t bitpeace = 0;
    std::array<std::uint16_t, 16> bitfile{};
    std::array<std::uint16_t, 16> bitrank{};
    int redvl = 0;
    int blackvl = 0;
    tagZOBRIST zob;
    int mvcc = 1;
    std::array<tagHISTORY, HISTORY_SIZE> hispath{};

    static BoardCopy capture();
    void restore() const;
};

// The calling thread's whole position: the board, the history and the evaluation's working
// tables. Restored on another thread, it lets that thread search exactly the same position
// (the working tables belong to the material of the text last read, so rebuilding them from
// the board could differ).
struct PositionCopy {
    BoardCopy board;
    std::array<SquareTable, 17> eval{};
    std::array<int, 16> hollow{}, central{}, bottomred{}, bottomblack{};
    int advisorred = 0;
    int advisorblack = 0;
    int advanced = 0;

    static PositionCopy capture();
    void restore() const;
};

// Sets the position from FEN text with an optional " moves m1 m2 ..." list. Returns 1, or 0
// for text that does not describe a real position (the position is then left unchanged and
// the reason goes to *error when given).
int from_fen(std::string_view text, std::string* error = nullptr);

// Tells positions apart: every from_fen that succeeds on any thread gives the calling thread's
// new position a number no other position of the process gets.
std::uint64_t position_serial();

// Four characters of move text and a NUL into out (room for 5).
void move_uccimove(EngineMove m, char* out);
std::string move_text(EngineMove m);
// Reads four characters of move text; returns 0 when they are not two board squares.
EngineMove uccimove_move(std::string_view text);

}  // namespace engine
