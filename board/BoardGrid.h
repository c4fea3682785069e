#pragma once

#include <array>
#include <compare>

#include "board/PieceCode.h"

namespace board {

inline constexpr int kRows = 10;
inline constexpr int kCols = 9;

// 10 rows of 9 cells, addressed grid[row][column]. Row 0 is black's back rank;
// red always occupies rows 5 to 9. Operations take (column, row), column first.
using BoardGrid = std::array<std::array<PieceCode, kCols>, kRows>;

constexpr bool onBoard(int col, int row) {
    return col >= 0 && col < kCols && row >= 0 && row < kRows;
}

// The palace of a side: columns 3..5 of rows 7..9 (red) or 0..2 (black).
constexpr bool inPalace(int side, int col, int row) {
    if (col < 3 || col > 5) return false;
    return side == kRed ? (row >= 7 && row <= 9) : (row >= 0 && row <= 2);
}

// One move on the grid, from (fromCol, fromRow) to (toCol, toRow).
struct Move {
    int fromCol = 0;
    int fromRow = 0;
    int toCol = 0;
    int toRow = 0;
    auto operator<=>(const Move&) const = default;
};

constexpr bool onBoard(const Move& m) {
    return onBoard(m.fromCol, m.fromRow) && onBoard(m.toCol, m.toRow);
}

// True when every cell holds a code in 0..14.
constexpr bool hasValidCodes(const BoardGrid& grid) {
    for (const auto& row : grid)
        for (PieceCode code : row)
            if (!isValidCode(code)) return false;
    return true;
}

// The standard opening position.
constexpr BoardGrid startGrid() {
    return BoardGrid{{{8, 9, 10, 11, 12, 11, 10, 9, 8},
                      {0, 0, 0, 0, 0, 0, 0, 0, 0},
                      {0, 13, 0, 0, 0, 0, 0, 13, 0},
                      {14, 0, 14, 0, 14, 0, 14, 0, 14},
                      {0, 0, 0, 0, 0, 0, 0, 0, 0},
                      {0, 0, 0, 0, 0, 0, 0, 0, 0},
                      {7, 0, 7, 0, 7, 0, 7, 0, 7},
                      {0, 6, 0, 0, 0, 0, 0, 6, 0},
                      {0, 0, 0, 0, 0, 0, 0, 0, 0},
                      {1, 2, 3, 4, 5, 4, 3, 2, 1}}};
}

}  // namespace board
