#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/types.h"
#include "engine/zobrist.h"

// The engine's one position, held in process-wide tables. Every change of a square goes
// through del_qiz and add_qiz, which keep the square tables, the occupancy words, the piece
// set, the running evaluation sums and the Zobrist key in step.
namespace engine {

// One ply of the move history.
struct tagHISTORY {
    EngineMove move = 0;    // 0 for the sentinel and for a null move
    int captured = 0;       // piece number taken, 0 if none
    int status = 0;         // 1 in check after the move, else -slot of a chased piece, or 0
    std::uint32_t key = 0;  // word 0 of the Zobrist key before the move
};

inline constexpr int HISTORY_SIZE = 1024;
// Room the search needs on top of the played moves (its deepest line).
inline constexpr int SEARCH_PLIES = 64;
// Longest move list a position text may carry: the sentinel and a full search line must fit.
inline constexpr int MAX_FEN_MOVES = HISTORY_SIZE - 1 - SEARCH_PLIES;

extern const std::array<int, 256> _aryin;
extern const std::array<int, 256> _aryinfort;
// Kind of each piece number 0..32.
extern const std::array<int, 33> _arypq;

extern int _turn;
extern std::array<int, 256> _arypospeace;
extern std::array<int, 256> _aryposqiz;
extern std::array<int, 33> _arypeacepos;
extern std::uint32_t _bitpeace;
// Row and column occupancy words, indexed by row 3..12 and column 3..11; sized 16 so that any
// square's row or column is a valid index.
extern std::array<std::uint16_t, 16> _arybitfile;
extern std::array<std::uint16_t, 16> _arybitrank;
extern int _redvl;
extern int _blackvl;
extern tagZOBRIST _zobcurrent;
extern int _mvcc;
extern std::array<tagHISTORY, HISTORY_SIZE> _aryhispath;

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

// Takes the piece off a square; returns its number, 0 if the square was empty.
int del_qiz(EngineSquare sq);
// Puts piece number n on an empty square; n = 0 does nothing.
void add_qiz(EngineSquare sq, int n);
// Passes the move to the other side and updates the key.
void change_side();

// Make and unmake in the one order every caller uses; make returns the captured number.
inline int make_move(EngineMove m) {
    const int captured = del_qiz(on_(m));
    add_qiz(on_(m), del_qiz(last_(m)));
    change_side();
    return captured;
}
inline void unmake_move(EngineMove m, int captured) {
    add_qiz(last_(m), del_qiz(on_(m)));
    add_qiz(on_(m), captured);
    change_side();
}

// Sets the position from FEN text with an optional " moves m1 m2 ..." list. Returns 1, or 0
// for text that does not describe a real position (the position is then left unchanged and
// the reason goes to *error when given).
int from_fen(std::string_view text, std::string* error = nullptr);

// Four characters of move text and a NUL into out (room for 5).
void move_uccimove(EngineMove m, char* out);
std::string move_text(EngineMove m);
// Reads four characters of move text; returns 0 when they are not two board squares.
EngineMove uccimove_move(std::string_view text);

}  // namespace engine
