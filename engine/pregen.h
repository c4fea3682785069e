#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Move and attack tables computed once per process: where each stepping piece can go from
// each square, and for sliding pieces what they reach for every occupancy of a row (9 bits)
// or a column (10 bits). Search-time move knowledge is a lookup into these.
namespace engine {

extern const std::array<int, 4> _aryk;
extern const std::array<int, 4> _arya;
extern const std::array<int, 4> _aryb;
extern const std::array<int, 4> _arybt;
extern const std::array<int, 8> _aryn;
extern const std::array<int, 4> _arynt;
extern const std::array<int, 4> _aryr;
extern const std::array<int, 4> _aryc;
extern const std::array<int, 4> _aryp;

// Indexed by (destination - origin) + 256.
extern const std::array<int, 512> _aryspan;
extern const std::array<int, 512> _aryspannt;
inline int span_(int from, int to) {
    return _aryspan[to - from + 256];
}
inline int spannt_(int from, int to) {
    return _aryspannt[to - from + 256];
}

// Stepper destinations, each list ending with 0.
extern std::array<std::array<std::uint8_t, 5>, 256> _aryprek;
extern std::array<std::array<std::uint8_t, 5>, 256> _aryprea;
extern std::array<std::array<std::uint8_t, 5>, 256> _arypreb;
extern std::array<std::array<std::uint8_t, 4>, 256> _aryprebt;
extern std::array<std::array<std::uint8_t, 9>, 256> _arypren;
extern std::array<std::array<std::uint8_t, 8>, 256> _aryprent;
// Black's 256 lists, then red's: index [side][square].
extern std::array<std::array<std::array<std::uint8_t, 5>, 256>, 2> _aryprep;
// Squares from which an enemy pawn attacks the square.
extern std::array<std::array<std::uint8_t, 5>, 256> _aryprepk;

// Sliding tables: [square][occupancy] -> {left, right} along the row or {up, down} along the
// column. Squares are 0 when there is none.
using RowPair = std::array<std::array<std::array<std::uint8_t, 2>, 512>, 256>;
using ColPair = std::array<std::array<std::array<std::uint8_t, 2>, 1024>, 256>;
using RowMask = std::array<std::array<std::uint16_t, 512>, 256>;
using ColMask = std::array<std::array<std::uint16_t, 1024>, 256>;
using RowCount = std::array<std::array<std::uint8_t, 512>, 256>;
using ColCount = std::array<std::array<std::uint8_t, 1024>, 256>;

extern RowPair _aryprerf;  // nearest occupied square
extern ColPair _aryprerr;
extern RowMask _aryprerfmsk;  // rook reach: empty squares and the first occupied one
extern ColMask _aryprerrmsk;
extern RowCount _aryrfnocapcount;  // empty squares a rook reaches
extern ColCount _aryrrnocapcount;
extern RowPair _aryprecf;  // cannon capture target (first piece beyond the screen)
extern ColPair _aryprecr;
extern RowMask _aryprecfmsk;  // cannon moves: empty squares before the screen and the target
extern ColMask _aryprecrmsk;
extern RowMask _aryprescfmsk;  // empty squares before the screen and the piece behind the target
extern ColMask _aryprescrmsk;

// Builds every table above on the first call; later calls return at once.
void pregen_all();

// Bytes held by the pregenerated tables.
std::size_t pregen_bytes();

}  // namespace engine
