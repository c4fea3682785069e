#pragma once

#include <string>

#include "board/BoardGrid.h"

namespace board {

// Turns the scenes' board into the text the search engine reads: the FEN board field, the
// side-to-move suffix and four-character coordinate moves.
class CGameConfig {
  public:
    // The FEN board field. The two ints are not read (kept for the callers' signature).
    static std::string MapToFan(const BoardGrid& grid, int unused1 = 0, int unused2 = 0);
    // "b - - 0 1" when blackToMove is non-zero, else "w - - 0 1". The second int is not read.
    static std::string CalcFanSuffix(int blackToMove, int unused = 0);
    // Four characters: file 'a' + column and rank '9' - row, origin then destination.
    // Coordinates off the board give an empty text.
    static std::string ConvertMove(int fromCol, int fromRow, int toCol, int toRow);
};

// FEN letter of a piece code (R N B A K C P / r n b a k c p), '\0' for anything else.
char fenLetter(PieceCode code);

}  // namespace board
