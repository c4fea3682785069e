/*
 * Turns a grid into position and move text by pure computation, with no shared state. Row 0 is
 * written first, and letters come from one table indexed by piece code minus one.
 */
#include "board/CGameConfig.h"

#include <array>

namespace board {

namespace {
constexpr std::array<char, 14> kLetters = {'R', 'N', 'B', 'A', 'K', 'C', 'P',
                                           'r', 'n', 'b', 'a', 'k', 'c', 'p'};
}

char fenLetter(PieceCode code) {
    return isPiece(code) ? kLetters[code - 1] : '\0';
}

std::string CGameConfig::MapToFan(const BoardGrid& grid, int, int) {
    std::string text;
    // Longest possible result: 90 cells of one character each plus 9 slashes.
    text.reserve(99);
    for (int row = 0; row < kRows; ++row) {
        int empty = 0;
        for (int col = 0; col < kCols; ++col) {
            const char letter = fenLetter(grid[row][col]);
            if (letter == '\0') {
                ++empty;
                continue;
            }
            // A run of blanks is written before the piece that ends it, so row 2 of the opening
            // gives "1c5c1". A run is at most 9, so one digit is enough.
            if (empty > 0) text += static_cast<char>('0' + empty);
            empty = 0;
            text += letter;
        }
        if (empty > 0) text += static_cast<char>('0' + empty);
        if (row < kRows - 1) text += '/';
    }
    return text;
}

std::string CGameConfig::CalcFanSuffix(int blackToMove, int) {
    return blackToMove != 0 ? "b - - 0 1" : "w - - 0 1";
}

std::string CGameConfig::ConvertMove(int fromCol, int fromRow, int toCol, int toRow) {
    if (!onBoard(fromCol, fromRow) || !onBoard(toCol, toRow)) return {};
    return {static_cast<char>('a' + fromCol), static_cast<char>('9' - fromRow),
            static_cast<char>('a' + toCol), static_cast<char>('9' - toRow)};
}

}  // namespace board
