#pragma once

#include <cstdint>

// Numbering shared by every part of the engine: squares of a 16 x 16 grid, piece kinds,
// piece numbers, sides and move words. All helpers are one-line table reads or bit tricks.
namespace engine {

// A square 0..255 of the 16 x 16 grid; the board is rows 3..12, columns 3..11.
using EngineSquare = int;
// Origin square in the high byte, destination in the low byte; 0 is no move. Move lists may
// carry a sort score in the upper 16 bits.
using EngineMove = int;

inline constexpr int RED = 1;
inline constexpr int BLACK = 0;

// Piece kinds: type in bits 0..2, colour in bit 3 (set for red).
inline constexpr int KING = 1;
inline constexpr int ADVISOR = 2;
inline constexpr int BISHOP = 3;
inline constexpr int KNIGHT = 4;
inline constexpr int ROOK = 5;
inline constexpr int CANNON = 6;
inline constexpr int PAWN = 7;
inline constexpr int RED_BIT = 8;

// Palace and home squares of the generals.
inline constexpr EngineSquare BLACK_KING_HOME = 55;
inline constexpr EngineSquare RED_KING_HOME = 199;
inline constexpr EngineSquare BLACK_FORT_CENTRE = 71;
inline constexpr EngineSquare RED_FORT_CENTRE = 183;
// Piece numbers of the two generals.
inline constexpr int BLACK_KING_PEACE = 16;
inline constexpr int RED_KING_PEACE = 32;

// Score constants: no score is worse than -INFINITYA; scores beyond WIN_VALUE are mates, the
// band up to BAN_VALUE holds repetition rulings.
inline constexpr int INFINITYA = 10000;
inline constexpr int BAN_VALUE = 9900;
inline constexpr int WIN_VALUE = 9800;

// One-side masks of piece groups by slot (black's bits; shift by 16 for red).
inline constexpr std::uint32_t _bitr = 0x0003;
inline constexpr std::uint32_t _bitn = 0x000C;
inline constexpr std::uint32_t _bitc = 0x0030;
inline constexpr std::uint32_t _bitp = 0x07C0;
inline constexpr std::uint32_t _bita = 0x1800;
inline constexpr std::uint32_t _bitb = 0x6000;
inline constexpr std::uint32_t _bitk = 0x8000;
// Rooks, knights, cannons and pawns: the pieces that can cross the river.
inline constexpr std::uint32_t _bitattack = 0x07FF;

constexpr int row_(EngineSquare sq) {
    return sq >> 4;
}
constexpr int col_(EngineSquare sq) {
    return sq & 15;
}
constexpr EngineSquare on_(EngineMove m) {
    return m & 255;
}
constexpr EngineSquare last_(EngineMove m) {
    return (m >> 8) & 255;
}
constexpr int move_getval(EngineMove m) {
    return m >> 16;
}
constexpr EngineMove move_getmove(EngineMove m) {
    return m & 0xFFFF;
}
constexpr EngineMove make_move_word(EngineSquare from, EngineSquare to) {
    return to | from << 8;
}

constexpr EngineSquare reversal_pos(EngineSquare sq) {
    return 254 - sq;
}
constexpr EngineSquare mirror_pos(EngineSquare sq) {
    return (sq & 0xF0) + (14 - col_(sq));
}

constexpr int get_color2(int kind) {
    return (kind >> 3) & 1;
}
constexpr int type_of(int kind) {
    return kind & 7;
}
constexpr int side_tag(int side) {
    return 16 * side;
}
constexpr int side_tag_opp(int side) {
    return 16 - side_tag(side);
}
constexpr std::uint32_t peace_bit(int n) {
    return std::uint32_t{1} << (n - 1);
}
constexpr std::uint32_t bit_both(std::uint32_t mask) {
    return mask * 65537u;
}
constexpr std::uint32_t bit_red(std::uint32_t set) {
    return set >> 16;
}
constexpr std::uint32_t bit_black(std::uint32_t set) {
    return set & 0xFFFF;
}

// Occupancy bit of a square inside its row word and inside its column word.
constexpr std::uint32_t file_bit(EngineSquare sq) {
    return 1u << (11 - col_(sq));
}
constexpr std::uint32_t rank_bit(EngineSquare sq) {
    return 1u << (12 - row_(sq));
}

}  // namespace engine
